/*
 * Builds the shared option store on first use and keeps it for the whole process, splits fuzz
 * inputs into views over the caller's bytes, and aborts on a failed check. The views point into
 * the input, so they must not outlive it.
 */
#include "FuzzEnvironment.h"

#include "core/config/Options.h"
#include "core/config/StartupLists.h"
#include "core/i18n/Messages.h"
#include "core/platform/Hive.h"
#include "core/platform/SecretStore.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace skiffmark::fuzz {

TOptions &SharedOptions()
{
    static std::unique_ptr<THive> hive = THive::OpenInMemory();
    static TMemorySecretStore secrets;
    static TOptions options(*hive, secrets, TOptionEnvironment(), StandardListHooks(*hive));
    // The comma expression runs SetLanguage once, when the statics are first built, and before any
    // options are returned.
    static const bool english = (SetLanguage(kLanguageEnglish), true);
    (void)english;
    return options;
}

std::vector<std::string_view> SplitInput(const std::uint8_t *data, std::size_t size, char separator,
                                         std::size_t maxParts)
{
    const std::string_view input(reinterpret_cast<const char *>(data), size);
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // The last part keeps the rest: with maxParts 3, "a\nb\nc\nd" gives "a", "b" and "c\nd"; an
    // input with no separator, including an empty one, gives a single part.
    while (parts.size() + 1 < maxParts) {
        const std::size_t end = input.find(separator, start);
        if (end == std::string_view::npos)
            break;
        parts.push_back(input.substr(start, end - start));
        start = end + 1;
    }
    parts.push_back(input.substr(start));
    return parts;
}

void Fail(const char *what)
{
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

}  // namespace skiffmark::fuzz
