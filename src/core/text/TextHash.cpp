/*
 * Hashes text with seeded XXH3. The seed is drawn once per process from std::random_device: the
 * first draw is shifted into the high 32 bits and XORed with the second.
 */
#include "core/text/TextHash.h"

#include <random>

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace skiffmark {

std::uint64_t ProcessHashSeed()
{
    static const std::uint64_t seed = [] {
        std::random_device device;
        return (static_cast<std::uint64_t>(device()) << 32) ^ device();
    }();
    return seed;
}

std::uint64_t HashText(std::string_view text)
{
    static const std::uint64_t seed = ProcessHashSeed();
    return XXH3_64bits_withSeed(text.data(), text.size(), seed);
}

}  // namespace skiffmark
