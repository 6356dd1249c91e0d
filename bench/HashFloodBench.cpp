// A page whose links were chosen to collide under the fixed text hash the
// result store and the frontier used before it was seeded: with the seeded
// hash it costs what any other page of as many links costs; with the fixed
// one every insert walks the whole pile.
//   bench_hash_flood [links]     (default 100000)
#include "core/crawl/Frontier.h"
#include "core/results/FoundItems.h"
#include "core/results/ResultStore.h"
#include "core/text/TextHash.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace skiffmark;

namespace {

using TClock = std::chrono::steady_clock;

constexpr std::uint64_t kStep = 0x165667B19E3779F9ULL;

// The text hash before seeding, kept here only to build the flood.
std::uint64_t FixedHash(std::string_view text)
{
    std::uint64_t hash = 0x9E3779B97F4A7C15ULL ^ (static_cast<std::uint64_t>(text.size()) * 0xC2B2AE3D27D4EB4FULL);
    const char *data = text.data();
    std::size_t left = text.size();
    while (left >= 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, data, 8);
        hash = MixBits(hash ^ word) + kStep;
        data += 8;
        left -= 8;
    }
    std::uint64_t tail = 0;
    std::memcpy(&tail, data, left);
    return MixBits(hash ^ tail ^ (static_cast<std::uint64_t>(left) << 59));
}

std::uint64_t InverseOdd(std::uint64_t a)
{
    std::uint64_t x = a;  // Newton: each step doubles the bits that are right
    for (int i = 0; i < 6; ++i)
        x *= 2 - a * x;
    return x;
}

std::uint64_t UndoShift(std::uint64_t value, int shift)
{
    std::uint64_t result = value;
    for (int s = shift; s < 64; s += shift)
        result ^= value >> s;
    return result;
}

std::uint64_t UnmixBits(std::uint64_t value)
{
    value = UndoShift(value, 33);
    value *= InverseOdd(0x81DADEF4BC2DD44DULL);
    value = UndoShift(value, 27);
    value *= InverseOdd(0x7FB5D329728EA185ULL);
    return UndoShift(value, 31);
}

// The links' fixed part: a whole number of eight-byte words, the path's start.
const std::string kPrefix = "http://a.test/p/";

// Links of the prefix and eight more bytes whose fixed hashes share their high
// half, so that they all start at one slot of the store's table.
std::vector<std::string> CollidingLinks(std::size_t count)
{
    const std::size_t length = kPrefix.size() + 8;
    std::uint64_t state = 0x9E3779B97F4A7C15ULL ^ (length * 0xC2B2AE3D27D4EB4FULL);
    for (std::size_t at = 0; at < kPrefix.size(); at += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, kPrefix.data() + at, 8);
        state = MixBits(state ^ word) + kStep;
    }
    std::vector<std::string> links;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t wanted = (0xC0FFEEULL << 32) | i;
        const std::uint64_t word = UnmixBits(UnmixBits(wanted) - kStep) ^ state;
        std::string link = kPrefix;
        link.append(reinterpret_cast<const char *>(&word), 8);
        links.push_back(std::move(link));
    }
    return links;
}

// Links of the same shape with random last bytes.
std::vector<std::string> OrdinaryLinks(std::size_t count)
{
    std::mt19937_64 random(7);
    std::vector<std::string> links;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t word = random();
        std::string link = kPrefix;
        link.append(reinterpret_cast<const char *>(&word), 8);
        links.push_back(std::move(link));
    }
    return links;
}

double StoreSeconds(const std::vector<std::string> &links, const std::function<std::uint64_t(std::string_view)> &hash)
{
    TResultStore store;
    TFoundItems found;
    found.pageURL = "http://a/flood.html";
    found.pageHash = hash(found.pageURL);
    for (const auto &link : links)
        found.items.push_back({link, hash(link), 1});
    std::vector<std::uint32_t> rows;
    const auto begin = TClock::now();
    store.AddFoundItems(found, rows);
    const double seconds = std::chrono::duration<double>(TClock::now() - begin).count();
    if (store.Count() != links.size())
        std::fprintf(stderr, "store kept %zu of %zu links\n", store.Count(), links.size());
    return seconds;
}

double FrontierSeconds(const std::vector<std::string> &links)
{
    TFrontier frontier;
    const auto begin = TClock::now();
    for (const auto &link : links)
        frontier.AppendIfUnknown(link);
    return std::chrono::duration<double>(TClock::now() - begin).count();
}

bool AllShareTheirHighHalf(const std::vector<std::string> &links)
{
    for (const auto &link : links) {
        if (FixedHash(link) >> 32 != 0xC0FFEEULL)
            return false;
    }
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    const std::size_t count = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100000;
    const auto flood = CollidingLinks(count);
    const auto ordinary = OrdinaryLinks(count);
    if (!AllShareTheirHighHalf(flood)) {
        std::fprintf(stderr, "the flood does not collide under the fixed hash\n");
        return 1;
    }
    const double seededFlood = StoreSeconds(flood, HashText);
    const double seededOrdinary = StoreSeconds(ordinary, HashText);
    std::printf("result store, seeded hash: %zu colliding links %.4f s, %zu ordinary links %.4f s (ratio %.2f)\n",
                count, seededFlood, count, seededOrdinary, seededFlood / seededOrdinary);
    const double frontierFlood = FrontierSeconds(flood);
    const double frontierOrdinary = FrontierSeconds(ordinary);
    std::printf("frontier, seeded hash:     %zu colliding links %.4f s, %zu ordinary links %.4f s (ratio %.2f)\n",
                count, frontierFlood, count, frontierOrdinary, frontierFlood / frontierOrdinary);
    // The fixed hash grows with the square of the pile: a fifth of the page is enough to show it.
    const std::size_t part = count / 5;
    const std::vector<std::string> floodPart(flood.begin(), flood.begin() + static_cast<std::ptrdiff_t>(part));
    const std::vector<std::string> ordinaryPart(ordinary.begin(), ordinary.begin() + static_cast<std::ptrdiff_t>(part));
    const double fixedFlood = StoreSeconds(floodPart, FixedHash);
    const double fixedOrdinary = StoreSeconds(ordinaryPart, FixedHash);
    std::printf("result store, fixed hash:  %zu colliding links %.4f s, %zu ordinary links %.4f s (ratio %.0f)\n", part,
                fixedFlood, part, fixedOrdinary, fixedFlood / fixedOrdinary);
    return 0;
}
