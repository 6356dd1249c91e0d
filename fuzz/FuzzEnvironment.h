// What every fuzz target shares: an option store on an in-memory hive with the
// rule lists and catalogues loaded, built once per process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace skiffmark {
class TOptions;
}

namespace skiffmark::fuzz {

TOptions &SharedOptions();

// The input cut at each separator byte, at most maxParts parts (the last keeps the rest).
std::vector<std::string_view> SplitInput(const std::uint8_t *data, std::size_t size, char separator,
                                         std::size_t maxParts);

// Stops the process so that the fuzzer keeps the input: a broken promise of the code under test.
[[noreturn]] void Fail(const char *what);

}  // namespace skiffmark::fuzz
