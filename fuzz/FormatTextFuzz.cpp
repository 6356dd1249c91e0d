// Placeholder filling must accept any pattern text.
#include "core/text/Format.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// The whole input is the pattern, filled with one string and one integer; only a crash or a
// sanitizer report counts as a failure.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view pattern(reinterpret_cast<const char *>(data), size);
    skiffmark::FormatText(pattern, {std::string_view("x"), std::int64_t{42}});
    return 0;
}
