#include "core/crawl/RobotsPattern.h"

#include <gtest/gtest.h>

#include <string>

using namespace skiffmark;

namespace {

struct TNormalFormCase {
    const char *text;
    const char *normal;
};

TEST(RobotsPatternTest, NormalFormOfPathsAndPatterns)
{
    const TNormalFormCase kCases[] = {
        {"/foo/bar?baz=quz", "/foo/bar?baz=quz"},         // RFC 9309 2.2.2: unchanged
        {"/foo/bar/\xE3\x83\x84", "/foo/bar/%E3%83%84"},  // RFC 9309 2.2.2: UTF-8 encoded
        {"/foo/bar/%E3%83%84", "/foo/bar/%E3%83%84"},     // RFC 9309 2.2.2
        {"/foo/bar/%e3%83%84", "/foo/bar/%E3%83%84"},     // hex digits upper-case
        {"/foo/bar/%62%61%7A", "/foo/bar/baz"},           // RFC 9309 2.2.2: unreserved decoded
        {"/%7Euser/%2d%2E%5f", "/~user/-._"},
        {"/a%2fb?c=%3d", "/a%2Fb?c=%3D"},  // reserved escapes stay escaped
        {"\xC3\xA1", "%C3%A1"},            // suite: escaping of a pattern
        {"%aa", "%AA"},                    // suite: escaping of a pattern
        {"/caf\xE9", "/caf%C3%A9"},        // not UTF-8: code page 1252
        {"/100%", "/100%25"},              // a "%" that starts no escape
        {"/%zz%4", "/%25zz%254"},
        {"/a b\t\"<>", "/a%20b%09%22%3C%3E"},              // not allowed as they are in a URL
        {"/file-with-a-*.html", "/file-with-a-%2A.html"},  // a literal "*" of a path
        {"/foo-$", "/foo-%24"},                            // a literal "$" of a path
        {"/foo/bar?qux=taz&baz=http://foo.bar?tar&par", "/foo/bar?qux=taz&baz=http://foo.bar?tar&par"},
        {"", ""},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(RobotsNormalForm(c.text), c.normal);
        EXPECT_EQ(RobotsNormalForm(c.normal), c.normal);  // applying it again changes nothing
    }
}

struct TPatternCase {
    const char *pattern;
    const char *path;  // as sent; put in normal form before matching
    bool matches;
};

TEST(RobotsPatternTest, WildcardsAnchorAndEscapes)
{
    const TPatternCase kCases[] = {
        // RFC 9309 2.2.3, special characters
        {"/this/path/exactly$", "/this/path/exactly", true},
        {"/this/path/exactly$", "/this/path/exactly/", false},
        {"/this/*/exactly", "/this/a/b/exactly", true},
        {"/this/*/exactly", "/this/exactly", false},
        {"/path/file-with-a-%2A.html", "/path/file-with-a-*.html", true},
        {"/path/file-with-a-%2A.html", "/path/file-with-a-%2A.html", true},
        {"/path/file-with-a-%2A.html", "/path/file-with-a-x.html", false},
        {"/path/foo-%24", "/path/foo-$", true},
        {"/path/foo-%24", "/path/foo-x", false},
        // RFC 9309 2.2.2, percent-encoding
        {"/foo/bar/\xE3\x83\x84", "/foo/bar/%E3%83%84", true},
        {"/foo/bar/%E3%83%84", "/foo/bar/\xE3\x83\x84", true},
        {"/foo/bar/%62%61%7A", "/foo/bar/baz", true},
        {"/foo/bar/baz", "/foo/bar/%62%61%7a", true},
        {"/a%2Fb", "/a/b", false},  // an escaped "/" is no path separator
        // prefix matching, case-sensitive
        {"/fish", "/fish.html?id=anything", true},
        {"/fish", "/Fish.asp", false},
        {"/fish", "/catfish", false},
        {"/fish*", "/fishheads/yummy.html", true},
        {"/*.php$", "/folder/filename.php", true},
        {"/*.php$", "/filename.php?parameters", false},
        {"/*.php$", "/filename.php5", false},
        {"/*.php", "/index?f=filename.php/", true},
        {"/fish*.php", "/fishheads/catfish.php?parameters", true},
        {"*", "/anything", true},
        {"*.gif$", "/images/a.gif", true},
        {"*.gif$", "/images/a.gif?size=2", false},
        {"/a$b", "/a$b", true},  // "$" before the end is an ordinary character
        {"/a$b", "/a", false},
        {"/a**b", "/ab", true},
        {"/$", "/", true},
        {"/$", "/page.html", false},
        {"/*a*b$", "/xaybzb", true},
        {"/*a*b$", "/xaybzbc", false},
        // many "*" against long paths: answered without retrying every split
        {"/*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b",
         "/aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
        {"/*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b",
         "/aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", true},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(testing::Message() << c.pattern << " ~ " << c.path);
        EXPECT_EQ(TRobotsPattern(c.pattern).Matches(RobotsNormalForm(c.path)), c.matches);
    }
}

TEST(RobotsPatternTest, HostilePatternOnLongPath)
{
    std::string pattern = "/";
    for (int i = 0; i < 2000; ++i)
        pattern += "*a";
    const std::string path = "/" + std::string(50000, 'a');
    EXPECT_TRUE(TRobotsPattern(pattern).Matches(path));
    EXPECT_FALSE(TRobotsPattern(pattern + "*b").Matches(path));
    EXPECT_FALSE(TRobotsPattern(pattern + "$x$").Matches(path));
}

struct TLengthCase {
    const char *pattern;
    std::size_t length;
};

TEST(RobotsPatternTest, LengthIsTheNormalFormWithItsWildcards)
{
    const TLengthCase kCases[] = {
        {"/fish", 5},
        {"/*.php$", 7},
        {"/%62%61%7A", 4},      // counted as "/baz"
        {"/\xE3\x83\x84", 10},  // counted as "/%E3%83%84"
        {"*", 1},
        {"", 0},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(TRobotsPattern(c.pattern).Length(), c.length);
    }
    EXPECT_TRUE(TRobotsPattern("").Empty());
    EXPECT_FALSE(TRobotsPattern("").Matches("/"));
}

}  // namespace
