// One 64-bit hash of a text for the whole process, so that a walker can
// compute what the result store looks up with. It is seeded at random once
// per process: a page cannot choose links that pile into one place of a table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace skiffmark {

inline std::uint64_t MixBits(std::uint64_t value)
{
    value ^= value >> 31;
    value *= 0x7FB5D329728EA185ULL;
    value ^= value >> 27;
    value *= 0x81DADEF4BC2DD44DULL;
    value ^= value >> 33;
    return value;
}

// Drawn once per process; never written anywhere.
std::uint64_t ProcessHashSeed();

std::uint64_t HashText(std::string_view text);

// For the standard containers keyed by text.
struct TSeededTextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return static_cast<std::size_t>(HashText(text)); }
    std::size_t operator()(const std::string &text) const { return static_cast<std::size_t>(HashText(text)); }
};

}  // namespace skiffmark
