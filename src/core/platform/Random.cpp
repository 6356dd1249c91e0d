/*
 * A single shared 64-bit Mersenne Twister, seeded from the clock on first use, serves every caller
 * under one mutex.
 */
#include "core/platform/Random.h"

#include <chrono>
#include <mutex>
#include <random>

namespace skiffmark {

namespace {

struct TGenerator {
    std::mutex lock;
    std::mt19937_64 engine{static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count())};
};

TGenerator &Generator()
{
    static TGenerator generator;
    return generator;
}

}  // namespace

int Random(int range)
{
    // A range of 0 or below gives 0. Otherwise the result lies in 0..range-1, so a range of 6
    // gives 0 to 5.
    if (range <= 0)
        return 0;
    TGenerator &generator = Generator();
    std::lock_guard guard(generator.lock);
    return static_cast<int>(std::uniform_int_distribution<int>(0, range - 1)(generator.engine));
}

void SeedRandom(std::uint64_t seed)
{
    TGenerator &generator = Generator();
    std::lock_guard guard(generator.lock);
    generator.engine.seed(seed);
}

}  // namespace skiffmark
