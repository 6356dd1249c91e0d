// One 64-bit hash of a text for the whole process, so that a walker can
// compute what the result store looks up with.
#pragma once

#include <cstdint>
#include <cstring>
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

inline std::uint64_t HashText(std::string_view text)
{
    std::uint64_t hash = 0x9E3779B97F4A7C15ULL ^ (static_cast<std::uint64_t>(text.size()) * 0xC2B2AE3D27D4EB4FULL);
    const char *data = text.data();
    std::size_t left = text.size();
    while (left >= 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, data, 8);
        hash = MixBits(hash ^ word) + 0x165667B19E3779F9ULL;
        data += 8;
        left -= 8;
    }
    std::uint64_t tail = 0;
    std::memcpy(&tail, data, left);
    return MixBits(hash ^ tail ^ (static_cast<std::uint64_t>(left) << 59));
}

} // namespace skiffmark
