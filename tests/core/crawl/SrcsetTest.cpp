// The addresses of srcset attributes, read as browsers read the candidate list.
#include "core/crawl/Srcset.h"

#include <gtest/gtest.h>

using namespace skiffmark;

namespace {

// One row of the table: a name shown on failure, the raw srcset text, and the addresses
// ParseSrcset must return, in page order; an empty list means no candidate survives.
struct TSrcsetCase {
    const char *name;
    std::string value;
    std::vector<std::string> addresses;
};

TEST(SrcsetTest, ReadsTheCandidateListAsBrowsersDo)
{
    // The rows fix these rules: an address runs to the first blank, so a comma inside it stays
    // ("img?w=1,2", the data: address). A bare address with no blank after its comma swallows the
    // next one, so "a.png,b.png" is one address. A descriptor that is unknown, doubled, zero,
    // negative, malformed or unterminated drops only its own candidate, and the ones after it
    // still count.
    const std::vector<TSrcsetCase> cases = {
        {"empty", "", {}},
        {"blanks and commas only", " , ,\t\n,", {}},
        {"one address, no descriptor", "a.png", {"a.png"}},
        {"densities", "a.png 1x, b.png 2x", {"a.png", "b.png"}},
        {"widths", "small.jpg 480w,large.jpg 1080w", {"small.jpg", "large.jpg"}},
        {"width and height", "a.jpg 300w 200h", {"a.jpg"}},
        {"fractional density", "a.png 1.5x, b.png .5x, c.png 1e1x", {"a.png", "b.png", "c.png"}},
        {"blanks everywhere", "\n  a.png   2x  ,\t b.png\n", {"a.png", "b.png"}},
        {"comma inside a query stays in the address", "img?w=1,2 1x, b.png 2x", {"img?w=1,2", "b.png"}},
        {"data: address with its comma",
         "data:image/png;base64,iVBORw0K 1x, b.png 2x",
         {"data:image/png;base64,iVBORw0K", "b.png"}},
        {"trailing commas end a candidate", "a.png,, b.png 2x", {"a.png", "b.png"}},
        {"no blank after the comma of a bare address", "a.png,b.png", {"a.png,b.png"}},
        {"descriptor with parentheses and comma", "a.png foo(1,2), b.png 2x", {"b.png"}},
        {"unknown descriptor drops the candidate", "a.png 2q, b.png 1x", {"b.png"}},
        {"two densities drop it", "a.png 1x 2x, b.png", {"b.png"}},
        {"width and density drop it", "a.png 100w 2x, b.png", {"b.png"}},
        {"zero width drops it", "a.png 0w, b.png 10w", {"b.png"}},
        {"negative density drops it", "a.png -1x, b.png", {"b.png"}},
        {"height without width drops it", "a.png 100h, b.png", {"b.png"}},
        {"malformed number drops it", "a.png 1.x, b.png 1e+x, c.png", {"c.png"}},
        {"absolute and protocol-relative",
         "https://cdn.example/a.png 1x, //cdn.example/b.png 2x",
         {"https://cdn.example/a.png", "//cdn.example/b.png"}},
        {"address with entity text kept as written", "a.png?x=1&amp;y=2 2x", {"a.png?x=1&amp;y=2"}},
        {"unterminated descriptor at the end", "a.png 2", {}},
    };
    for (const auto &row : cases) {
        // The row's name goes into any failure message, so a mismatch names its case instead of
        // the loop.
        SCOPED_TRACE(row.name);
        // Whole vectors are compared, so the count and the order of the addresses both matter, not
        // just which ones appear.
        EXPECT_EQ(ParseSrcset(row.value), row.addresses);
    }
}

}  // namespace
