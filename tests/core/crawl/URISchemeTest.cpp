/*
 * Checks TURIScheme and the host-cell functions used in exports. TURIScheme takes a list of
 * accepted protocols, a flag, a "page|link" text and a list of accepted types, and exposes the
 * resolved link and a category. A category of -1 marks a link that the protocol or type list
 * refuses. Each case builds a fresh scheme against the rule lists and file-type catalogue that the
 * fixture's harness builds.
 */
#include "core/crawl/URIScheme.h"
#include "support/WalkHarness.h"

#include <gtest/gtest.h>

using namespace skiffmark;
using namespace skiffmark::test;

namespace {

// One table row: the constructor's four inputs, then the link and category it must yield.
struct TClassifyCase {
    const char *text;  // page URL "|" raw link
    // Either "all" or protocol names joined by "|".
    const char *protocols;
    // Either "all" or file-type names joined by "|", including "dir" and "unknown".
    const char *types;
    const char *link;
    int category;
};

class URISchemeTest : public testing::Test {
protected:
    TWalkHarness harness;  // builds the rule lists and the file-type catalogue
};

TEST_F(URISchemeTest, ClassifiesByProtocolThenFileType)
{
    // Rows come in pairs that differ in one list. Mailto is refused once only http and https are
    // accepted, and sub/ is refused once the types leave out dir. A javascript: link keeps
    // category 0 under either protocol list, and blanks around both halves are trimmed.
    const TClassifyCase kCases[] = {
        {"http://s.example/d/p.html|img/a.jpg#x", "all", "all", "http://s.example/d/img/a.jpg#x", 35},
        {"https://s.example/|pic.jpg", "all", "all", "https://s.example/pic.jpg", 36},
        {"http://s.example/|mailto:me@s.example", "all", "all", "mailto:me@s.example", 9},
        {"http://s.example/|mailto:me@s.example", "http|https", "all", "mailto:me@s.example", -1},
        {"http://s.example/|javascript:void(0)", "all", "all", "javascript:void(0)", 0},
        {"http://s.example/|javascript:void(0)", "http|unknown", "all", "javascript:void(0)", 0},
        {"http://s.example/|sub/", "all", "all", "http://s.example/sub/", 1},
        {"http://s.example/|sub/", "all", "bitmap", "http://s.example/sub/", -1},
        {"http://s.example/|sub/", "all", "bitmap|dir", "http://s.example/sub/", 1},
        {"http://s.example/|a.qqqzz", "all", "bitmap|unknown", "http://s.example/a.qqqzz", 1},
        {"http://s.example/|ftp://f.example/x.zip", "all", "all", "ftp://f.example/x.zip", 55},
        {"http://s.example/|xmpp:me@jabber.example", "all", "all", "xmpp:me@jabber.example", 20},
        {"  http://s.example/  |  page.html  ", "all", "all", "http://s.example/page.html", 73},
        {"http://s.example/", "all", "all", "http://s.example/", 1},  // no link: the page's folder
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.text);
        // Passing true asks for absolute links to be normalised and unwrapped; the next test shows
        // the difference when it is false.
        TURIScheme scheme(c.protocols, true, c.text, c.types);
        EXPECT_EQ(scheme.GetLink(), c.link);
        EXPECT_EQ(scheme.GetCategory(), c.category);
    }
}

TEST_F(URISchemeTest, AbsoluteLinkWithQueryIsNormalisedAndUnwrapped)
{
    // With the flag set, a query parameter that holds a URL is followed, so both the link and Host
    // become the target's.
    TURIScheme scheme("all", true, "http://s.example/|http://s.example/r?url=http://t.example/x.html", "all");
    EXPECT_TRUE(scheme.ScriptedRedirect);
    EXPECT_EQ(scheme.GetLink(), "http://t.example/x.html");
    EXPECT_EQ(scheme.Host, "t.example");
    // With the flag cleared, the same text keeps its link exactly as written.
    TURIScheme asWritten("all", false, "http://s.example/|http://s.example/r?url=http://t.example/x.html", "all");
    EXPECT_EQ(asWritten.GetLink(), "http://s.example/r?url=http://t.example/x.html");
}

TEST_F(URISchemeTest, ExportCells)
{
    // A host with two labels gives "-" as the host cell, and a host without a dot gives "-" in all
    // three cells. From three labels up, the domain is the host less its first label, as in
    // "a.b.c.d" giving "b.c.d".
    const std::pair<const char *, std::array<const char *, 3>> kHosts[] = {
        {"www.orvendel.example", {"www.orvendel.example", "orvendel.example", "example"}},
        {"orvendel.example", {"-", "orvendel.example", "example"}},
        {"localhost", {"-", "-", "-"}},
        {"a.b.c.d", {"a.b.c.d", "b.c.d", "d"}},
    };
    for (const auto &[host, cells] : kHosts) {
        EXPECT_EQ(HostNameCell(host), cells[0]) << host;
        EXPECT_EQ(DomainNameCell(host), cells[1]) << host;
        EXPECT_EQ(TopLevelDomainCell(host), cells[2]) << host;
    }
    // This is the index of the pdf file's type within the harness catalogue.
    TURIScheme scheme("all", true, "http://s.example/|doc.pdf", "all");
    EXPECT_EQ(scheme.FileTypeIndex(), 2);
}

}  // namespace
