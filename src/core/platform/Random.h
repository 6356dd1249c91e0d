// The one pseudo-random generator of the process: furtive identities and
// pauses draw from it. Seeded from the clock at start-up; tests seed it.
#pragma once

#include <cstdint>

namespace skiffmark {

// A uniformly distributed integer in 0..range-1 (0 when range <= 0).
int Random(int range);
void SeedRandom(std::uint64_t seed);

}  // namespace skiffmark
