/*
 * Tests TURI parsing and its derived string forms, resolution of references and links against a
 * page, unwrapping of scripted redirect links, and TFrontier's page queue. TURI::Parse splits text
 * into fields and fills in no defaults, while ParseURI supplies http and a host where they are
 * absent. ResolveReference works on plain strings, and ResolveLink returns a TURI that carries
 * SameSite and ScriptedRedirect. The scripted-link test calls BuildBuiltInRules first, because the
 * unwrapping relies on those rules.
 */
#include "core/crawl/Frontier.h"
#include "core/crawl/URI.h"
#include "core/rules/RuleLists.h"

#include <gtest/gtest.h>

using namespace skiffmark;

namespace {

// One parse row: the input text, every expected field, and the expected depth.
struct TParseCase {
    const char *text;
    const char *protocol, *user, *password, *host, *port, *path, *document, *params, *bookmark;
    int depth;
};

TEST(URITest, ParseSplitsTheComponents)
{
    // Without a leading scheme the whole text is path, so "example.com" is never taken as a host.
    // A leading digit keeps "1http" from being a scheme, while "svn+ssh.v-2" shows that "+", "."
    // and "-" may follow the first character. A bare host gets "/" as its path, and an IPv6 host
    // keeps its brackets.
    constexpr TParseCase kCases[] = {
        {"http://u:p@host.example:8080/a/b/c.html?x=1#frag", "http", "u", "p", "host.example", "8080", "/a/b/",
         "c.html", "x=1", "frag", 2},
        {"https://host/", "https", "", "", "host", "", "/", "", "", "", 0},
        {"http://host", "http", "", "", "host", "", "/", "", "", "", 0},
        {"http://host/dir/?q#b?c", "http", "", "", "host", "", "/dir/", "", "q", "b?c", 1},
        // The bookmark begins at the first "#", whatever follows it.
        {"http://host/page#a?b", "http", "", "", "host", "", "/", "page", "", "a?b", 0},
        {"docs/readme.txt", "", "", "", "", "", "docs/", "readme.txt", "", "", 0},
        {"http://[::1]:81/x", "http", "", "", "[::1]", "81", "/", "x", "", "", 0},
        // Only a scheme at the start counts: a "://" further on is part of the path or query.
        {"example.com/go?to=http://other.org/", "", "", "", "", "", "example.com/", "go", "to=http://other.org/", "",
         0},
        {"a/b://c/d", "", "", "", "", "", "a/b://c/", "d", "", "", 3},
        {"1http://x/", "", "", "", "", "", "1http://x/", "", "", "", 2},
        {"svn+ssh.v-2://host/r", "svn+ssh.v-2", "", "", "host", "", "/", "r", "", "", 0},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.text);
        // Parse leaves absent parts empty: no default port, user or document is supplied.
        const TURI uri = TURI::Parse(c.text);
        EXPECT_EQ(uri.Protocol, c.protocol);
        EXPECT_EQ(uri.Username, c.user);
        EXPECT_EQ(uri.Password, c.password);
        EXPECT_EQ(uri.Host, c.host);
        EXPECT_EQ(uri.Port, c.port);
        EXPECT_EQ(uri.Path, c.path);
        EXPECT_EQ(uri.Document, c.document);
        EXPECT_EQ(uri.Params, c.params);
        EXPECT_EQ(uri.Bookmark, c.bookmark);
        EXPECT_EQ(uri.Depth, c.depth);
    }
}

TEST(URITest, DerivedForms)
{
    // Base stops before the path, BasePath adds the directory, BaseDocument adds the file and
    // QueryForm adds the query. Only FullForm can drop the credentials or add the bookmark; with
    // both flags false it does neither. Extension takes only the text after the last dot.
    const TURI uri = ParseURI("http://u:p@Host.example:81/a/b/page.tar.gz?q=1#top");
    EXPECT_EQ(uri.Base(), "http://u:p@Host.example:81");
    EXPECT_EQ(uri.BasePath(), "http://u:p@Host.example:81/a/b/");
    EXPECT_EQ(uri.BaseDocument(), "http://u:p@Host.example:81/a/b/page.tar.gz");
    EXPECT_EQ(uri.QueryForm(), "http://u:p@Host.example:81/a/b/page.tar.gz?q=1");
    EXPECT_EQ(uri.FullForm(false, false), "http://Host.example:81/a/b/page.tar.gz?q=1");
    EXPECT_EQ(uri.FullForm(true, true), "http://u:p@Host.example:81/a/b/page.tar.gz?q=1#top");
    EXPECT_EQ(uri.Extension(), "gz");
    EXPECT_TRUE(uri.HostHasDot());
    EXPECT_FALSE(ParseURI("http://localhost/").HostHasDot());
    EXPECT_EQ(ParseURI("http://h/noext").Extension(), "");
}

TEST(URITest, ParseWithDefaults)
{
    // ParseURI adds http when no scheme is given and reads the first segment as the host.
    EXPECT_EQ(ParseURI("www.example.org/a").FullForm(true, true), "http://www.example.org/a");
    // An ftp address comes out with http in its full form, while the next line shows that HTTPS
    // keeps its own spelling in Protocol.
    EXPECT_EQ(ParseURI("ftp://files.example/pub/").FullForm(true, true), "http://files.example/pub/");
    EXPECT_EQ(ParseURI("HTTPS://Example/").Protocol, "HTTPS");
    // For a mailto link, the host is the part after the "@".
    EXPECT_EQ(ParseURI("mailto:me@host.example").Host, "host.example");
    // The "://" inside the query does not capture the host.
    const TURI typed = ParseURI("example.com/go?to=http://other.org/");
    EXPECT_EQ(typed.Host, "example.com");
    EXPECT_EQ(typed.Params, "to=http://other.org/");
    EXPECT_EQ(typed.FullForm(true, true), "http://example.com/go?to=http://other.org/");
}

// RFC 3986, section 5.4: every example, normal and abnormal.
struct TReferenceCase {
    const char *reference;
    const char *target;
};

TEST(URITest, ResolveReferenceGivesTheTargetsOfTheStandard)
{
    // A scheme equal to the base's, in any case, makes "http:g" relative. An explicit authority
    // keeps the reference's own spelling of the scheme, and its dot segments are still removed.
    constexpr TReferenceCase kCases[] = {
        // 5.4.1 Normal examples
        {"g:h", "g:h"},
        {"g", "http://a/b/c/g"},
        {"./g", "http://a/b/c/g"},
        {"g/", "http://a/b/c/g/"},
        {"/g", "http://a/g"},
        {"//g", "http://g"},
        {"?y", "http://a/b/c/d;p?y"},
        {"g?y", "http://a/b/c/g?y"},
        {"#s", "http://a/b/c/d;p?q#s"},
        {"g#s", "http://a/b/c/g#s"},
        {"g?y#s", "http://a/b/c/g?y#s"},
        {";x", "http://a/b/c/;x"},
        {"g;x", "http://a/b/c/g;x"},
        {"g;x?y#s", "http://a/b/c/g;x?y#s"},
        {"", "http://a/b/c/d;p?q"},
        {".", "http://a/b/c/"},
        {"./", "http://a/b/c/"},
        {"..", "http://a/b/"},
        {"../", "http://a/b/"},
        {"../g", "http://a/b/g"},
        {"../..", "http://a/"},
        {"../../", "http://a/"},
        {"../../g", "http://a/g"},
        // 5.4.2 Abnormal examples
        {"../../../g", "http://a/g"},
        {"../../../../g", "http://a/g"},
        {"/./g", "http://a/g"},
        {"/../g", "http://a/g"},
        {"g.", "http://a/b/c/g."},
        {".g", "http://a/b/c/.g"},
        {"g..", "http://a/b/c/g.."},
        {"..g", "http://a/b/c/..g"},
        {"./../g", "http://a/b/g"},
        {"./g/.", "http://a/b/c/g/"},
        {"g/./h", "http://a/b/c/g/h"},
        {"g/../h", "http://a/b/c/h"},
        {"g;x=1/./y", "http://a/b/c/g;x=1/y"},
        {"g;x=1/../y", "http://a/b/c/y"},
        {"g?y/./x", "http://a/b/c/g?y/./x"},
        {"g?y/../x", "http://a/b/c/g?y/../x"},
        {"g#s/./x", "http://a/b/c/g#s/./x"},
        {"g#s/../x", "http://a/b/c/g#s/../x"},
        // The reading browsers share (the standard's "for backward compatibility").
        {"http:g", "http://a/b/c/g"},
        // Scheme names in any case.
        {"HTTP:g", "http://a/b/c/g"},
        {"HTTP://Other.example/x/../y", "HTTP://Other.example/y"},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.reference);
        EXPECT_EQ(ResolveReference(c.reference, "http://a/b/c/d;p?q"), c.target);
    }
}

// The sameSite field is the value ResolveLink must give the result's SameSite.
struct TResolveCase {
    const char *base;
    const char *link;
    const char *expected;
    bool sameSite;
};

TEST(URITest, ResolveLinkHandlesRelativeForms)
{
    // The same host and port means the same site, even when the scheme is written in capitals or
    // reached protocol-relatively. A different port makes another site. Credentials in the page's
    // address carry over to links to the same host. Mailto and javascript links come back as
    // written and count as on-site.
    constexpr TResolveCase kCases[] = {
        {"http://x.example/a/b/page.html", "../c.html", "http://x.example/a/c.html", true},
        {"http://x.example/a/b/page.html", "../../../c.html", "http://x.example/c.html", true},
        {"http://x.example/a/b/page.html", "./x/", "http://x.example/a/b/x/", true},
        {"http://x.example/a/b/page.html", "/z", "http://x.example/z", true},
        {"http://x.example/a/b/page.html", "?q=1", "http://x.example/a/b/page.html?q=1", true},
        {"http://x.example/a/b/page.html", "#top", "http://x.example/a/b/page.html#top", true},
        {"http://x.example/a/b/page.html", "", "http://x.example/a/b/page.html", true},
        {"http://x.example/a/b/page.html", "c/../d/./e.html", "http://x.example/a/b/d/e.html", true},
        {"http://x.example/a/b/page.html", "HTTP://y.example/", "HTTP://y.example/", false},
        {"http://x.example/a/b/page.html", "HTTP://x.example/p", "HTTP://x.example/p", true},
        // Protocol-relative: the page's scheme, the link's host.
        {"https://x.example/a/", "//cdn.example/lib.js", "https://cdn.example/lib.js", false},
        {"https://x.example/a/", "//x.example/b/", "https://x.example/b/", true},
        {"http://x.example/a/", "http://y.example/p", "http://y.example/p", false},
        {"http://x.example/a/", "http://x.example/p", "http://x.example/p", true},
        {"http://x.example/a/", "http://x.example:81/p", "http://x.example:81/p", false},
        {"http://u:p@x.example/a/", "http://x.example/p", "http://u:p@x.example/p", true},
        {"http://u:p@x.example/a/", "b.html", "http://u:p@x.example/a/b.html", true},
        // Not a web address: it stays on the page, for the frontier to refuse.
        {"http://x.example/a/", "mailto:me@x.example", "mailto:me@x.example", true},
        {"http://x.example/a/", "javascript:void(0)", "javascript:void(0)", true},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(testing::Message() << c.base << " + " << c.link);
        // Passing false means no scripted link is unwrapped here.
        const TURI resolved = ResolveLink(c.link, false, ParseURI(c.base));
        EXPECT_EQ(resolved.FullForm(true, true), c.expected);
        EXPECT_EQ(resolved.SameSite, c.sameSite);
        // IsWebAddress holds exactly when the result starts with http in lower or upper case, so
        // mailto and javascript links are not web addresses.
        EXPECT_EQ(resolved.IsWebAddress(), std::string_view(c.expected).rfind("http", 0) == 0 ||
                                               std::string_view(c.expected).rfind("HTTP", 0) == 0);
    }
    // ParentPath drops the last directory, and the root is its own parent.
    EXPECT_EQ(ParentPath("/a/b/"), "/a/");
    EXPECT_EQ(ParentPath("/"), "/");
}

TEST(URITest, DocumentBaseResolvesAndThePageDecidesTheSite)
{
    // The document base, passed as the fifth argument, replaces the page for resolution, but
    // SameSite is still judged against the page. A relative link carried to cdn.example is
    // off-site, while an absolute link to the page's own host stays on it.
    const TURI page = ParseURI("http://x.example/a/b/page.html");
    struct TCase {
        const char *documentBase;
        const char *link;
        const char *expected;
        bool sameSite;
    };
    constexpr TCase kCases[] = {
        {"http://x.example/other/dir/", "c.html", "http://x.example/other/dir/c.html", true},
        {"http://x.example/other/dir/index.html", "?p=2", "http://x.example/other/dir/index.html?p=2", true},
        {"http://x.example/other/dir/", "/root.html", "http://x.example/root.html", true},
        // Relative links sent to another host by the base are that host's pages.
        {"https://cdn.example/assets/", "img/logo.png", "https://cdn.example/assets/img/logo.png", false},
        {"https://cdn.example/assets/", "http://x.example/abs.html", "http://x.example/abs.html", true},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(testing::Message() << c.documentBase << " + " << c.link);
        const TURI documentBase = ParseURI(c.documentBase);
        const TURI resolved = ResolveLink(c.link, false, page, {}, &documentBase);
        EXPECT_EQ(resolved.FullForm(true, true), c.expected);
        EXPECT_EQ(resolved.SameSite, c.sameSite);
    }
}

TEST(URITest, ScriptedLinksAreUnwrappedWithTheBuiltInRules)
{
    // Unwrapping depends on the built-in rule lists, so they are built before any link is
    // resolved.
    BuildBuiltInRules();
    const TURI base = ParseURI("http://x.example/dir/page.html");
    // Asked to unwrap, ResolveLink replaces the link by the URL in its url parameter, even though
    // other parameters come first.
    const TURI unwrapped = ResolveLink("/out.php?id=3&url=http://y.example/land.html", true, base);
    EXPECT_TRUE(unwrapped.ScriptedRedirect);
    EXPECT_TRUE(unwrapped.SameSite);  // relative as written
    EXPECT_EQ(unwrapped.FullForm(true, true), "http://y.example/land.html");
    // A target without a scheme, here carried by a link parameter, gets http added.
    const TURI bare = ResolveLink("http://x.example/go?link=y.example/p", true, base);
    EXPECT_EQ(bare.FullForm(true, true), "http://y.example/p");
    // A query with no URL-bearing parameter leaves the link as it was and does not set
    // ScriptedRedirect.
    const TURI plain = ResolveLink("/out.php?id=3", true, base);
    EXPECT_FALSE(plain.ScriptedRedirect);
    // Without the flag nothing is unwrapped, even though a target is present.
    const TURI notAsked = ResolveLink("/out.php?url=http://y.example/", false, base);
    EXPECT_FALSE(notAsked.ScriptedRedirect);
}

TEST(FrontierTest, KnowsExactURLsAndWalksInQueueOrder)
{
    TFrontier frontier;
    EXPECT_TRUE(frontier.AppendIfUnknown("http://h/a/b.html"));
    // A directory above a known page is not mistaken for it.
    EXPECT_TRUE(frontier.AppendIfUnknown("http://h/a/"));
    EXPECT_FALSE(frontier.AppendIfUnknown("http://h/a/b.html"));
    std::string url;
    // PopNextPage hands out pages in the order they were appended and marks each one visited.
    // Entries still lists all of them afterwards.
    ASSERT_TRUE(frontier.PopNextPage(url));
    EXPECT_EQ(url, "http://h/a/b.html");
    EXPECT_FALSE(frontier.AppendIfUnknown("http://h/a/b.html"));  // visited is known too
    EXPECT_TRUE(frontier.AppendIfUnknown("http://h/c.html"));
    ASSERT_TRUE(frontier.PopNextPage(url));
    EXPECT_EQ(url, "http://h/a/");
    ASSERT_TRUE(frontier.PopNextPage(url));
    EXPECT_EQ(url, "http://h/c.html");
    EXPECT_FALSE(frontier.HasPendingPage());
    EXPECT_FALSE(frontier.PopNextPage(url));
    const auto entries = frontier.Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_TRUE(entries[0].visited && entries[1].visited && entries[2].visited);
}

TEST(FrontierTest, ManyPagesStayCheap)
{
    TFrontier frontier;
    // Nothing here measures time. The test checks that each of the 50000 distinct URLs is popped
    // exactly once and still counted afterwards.
    for (int i = 0; i < 50000; ++i)
        frontier.AppendIfUnknown("http://h/p" + std::to_string(i));
    std::string url;
    int popped = 0;
    while (frontier.PopNextPage(url))
        ++popped;
    EXPECT_EQ(popped, 50000);
    EXPECT_EQ(frontier.Count(), 50000u);
    // Once pages exist, RandomURL returns one of them rather than an empty string.
    EXPECT_FALSE(frontier.RandomURL().empty());
}

}  // namespace
