/*
 * Checks that AsciiHostName turns host names given as UTF-8 or Latin-1 bytes into their xn-- form
 * and refuses labels it cannot convert. It also checks that WithAsciiHost rewrites only the host
 * of an address and that SameHostName compares the converted forms. The last test follows one host
 * through the frontier, link resolution and SiteRootOf, which must all treat the Unicode and xn--
 * spellings as one address.
 */
#include "core/crawl/Frontier.h"
#include "core/crawl/HostName.h"
#include "core/crawl/SiteItem.h"
#include "core/crawl/URI.h"

#include <gtest/gtest.h>

using namespace skiffmark;

namespace {

struct THostCase {
    const char *host;
    const char *ascii;  // empty: cannot be converted
};

TEST(HostNameTest, AsciiFormOfHostNames)
{
    // Mixed-case non-ASCII input expects a lowercase result, while an all-ASCII host keeps its
    // case; a Latin-1 byte and its UTF-8 spelling must give the same label.
    const THostCase kCases[] = {
        {"www.example.org", "www.example.org"},
        {"Mixed.Case.Example", "Mixed.Case.Example"},  // ASCII stays as written
        {"xn--bcher-kva.test", "xn--bcher-kva.test"},
        {"bücher.test", "xn--bcher-kva.test"},
        {"Bücher.TEST", "xn--bcher-kva.test"},
        {"b\xFC"
         "cher.test",
         "xn--bcher-kva.test"},  // a page written in Latin-1
        {"faß.de", "xn--fa-hia.de"},
        {"☃.test", "xn--n3h.test"},  // allowed by the older rules only
        {"-bü.test", ""},            // a label may not begin with a hyphen
        {"ü\xEF\xBF\xBF.test", ""},  // a code point that is no character
        {"üüüüüüüüüüüüüüüüüüüüüüüüüüüüüüüüüüüüüüüüüüüüüüüüüüüüüüüüüüüüüüüü.test", ""},  // too long
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.host);
        const TAsciiHost ascii = AsciiHostName(c.host);
        // An empty expected string marks a refusal, which must come with a non-empty error message
        // rather than a silent empty host.
        if (*c.ascii == '\0') {
            EXPECT_FALSE(ascii.Converted());
            EXPECT_FALSE(ascii.error.empty());
        } else {
            EXPECT_TRUE(ascii.Converted()) << ascii.error;
            EXPECT_EQ(ascii.host, c.ascii);
        }
    }
}

TEST(HostNameTest, OnlyTheHostOfAnAddressIsConverted)
{
    // User, password, port, path, query and fragment keep their non-ASCII bytes; only the host
    // between the at sign and the port changes.
    EXPECT_EQ(WithAsciiHost("http://user:pw@bücher.test:8080/päth/?q=ü#ä"),
              "http://user:pw@xn--bcher-kva.test:8080/päth/?q=ü#ä");
    EXPECT_EQ(WithAsciiHost("https://bücher.test"), "https://xn--bcher-kva.test");
    EXPECT_EQ(WithAsciiHost("http://www.example.org/päth"), "http://www.example.org/päth");
    EXPECT_EQ(WithAsciiHost("http://[::1]:81/ü"), "http://[::1]:81/ü");
    std::string error;
    // On a refusal the address comes back unchanged and the reason goes to the optional error
    // string.
    EXPECT_EQ(WithAsciiHost("http://-bü.test/", &error), "http://-bü.test/");
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(SameHostName("bücher.test", "xn--bcher-kva.test"));
    EXPECT_TRUE(SameHostName("b\xFC"
                             "cher.test",
                             "bücher.test"));
    EXPECT_FALSE(SameHostName("bücher.test", "buecher.test"));
    EXPECT_FALSE(SameHostName("a.test", "A.test"));  // ASCII hosts compare as written
}

TEST(HostNameTest, BothSpellingsAreOneAddressOneSiteOneFrontierEntry)
{
    TFrontier frontier;
    // The frontier knows pages by their converted address, so the second spelling of a known page
    // is refused and Knows answers for it.
    EXPECT_TRUE(frontier.AppendIfUnknown("http://bücher.test/a.html"));
    EXPECT_FALSE(frontier.AppendIfUnknown("http://xn--bcher-kva.test/a.html"));
    EXPECT_TRUE(frontier.Knows("http://xn--bcher-kva.test/a.html"));
    EXPECT_TRUE(frontier.AppendIfUnknown("http://xn--bcher-kva.test/b.html"));
    EXPECT_FALSE(frontier.AppendIfUnknown("http://bücher.test/b.html"));
    std::string url;
    ASSERT_TRUE(frontier.PopNextPage(url));
    EXPECT_EQ(url, "http://bücher.test/a.html");  // kept as written

    const TURI page = ParseURI("http://bücher.test/dir/page.html");
    // A link written in xn-- form on a page whose address is in Unicode still counts as the same
    // site, and its full form is the ASCII one.
    const TURI link = ResolveLink("http://xn--bcher-kva.test/other.html", false, page);
    EXPECT_TRUE(link.SameSite);
    EXPECT_EQ(link.FullForm(true, true), "http://xn--bcher-kva.test/other.html");
    EXPECT_FALSE(ResolveLink("http://buecher.test/", false, page).SameSite);
    EXPECT_EQ(SiteRootOf(ParseURI("http://bücher.test/dir/")), SiteRootOf(ParseURI("http://xn--bcher-kva.test/dir/x")));
}

}  // namespace
