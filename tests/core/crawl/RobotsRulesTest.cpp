#include "core/crawl/RobotsRules.h"

#include <gtest/gtest.h>

#include <string>

using namespace skiffmark;

namespace {

// The example file of RFC 9309, section 5.1.
constexpr const char *kRfcSimple = "User-Agent: *\n"
                                   "Disallow: *.gif$\n"
                                   "Disallow: /example/\n"
                                   "Allow: /publications/\n"
                                   "\n"
                                   "User-Agent: foobot\n"
                                   "Disallow:/\n"
                                   "Allow:/example/page.html\n"
                                   "Allow:/example/allowed.gif\n"
                                   "\n"
                                   "User-Agent: barbot\n"
                                   "User-Agent: bazbot\n"
                                   "Disallow: /example/page.html\n"
                                   "\n"
                                   "User-Agent: quxbot\n"
                                   "\n"
                                   "EOF\n";

// RFC 9309, section 5.2.
constexpr const char *kRfcLongestMatch = "User-Agent: foobot\n"
                                         "Allow: /example/page/\n"
                                         "Disallow: /example/page/disallowed.gif\n";

// Suite: groups, rules outside groups, merging of groups naming one agent.
constexpr const char *kGroups = "allow: /foo/bar/\n"
                                "\n"
                                "user-agent: FooBot\n"
                                "disallow: /\n"
                                "allow: /x/\n"
                                "user-agent: BarBot\n"
                                "disallow: /\n"
                                "allow: /y/\n"
                                "\n"
                                "\n"
                                "allow: /w/\n"
                                "user-agent: BazBot\n"
                                "\n"
                                "user-agent: FooBot\n"
                                "allow: /z/\n"
                                "disallow: /\n";

constexpr const char *kGlobalFirst = "user-agent: *\nallow: /\nuser-agent: FooBot\ndisallow: /\n";
constexpr const char *kOnlySpecific = "user-agent: FooBot\nallow: /\nuser-agent: BarBot\ndisallow: /\n"
                                      "user-agent: BazBot\ndisallow: /\n";
constexpr const char *kFish = "user-agent: FooBot\ndisallow: /\nallow: /fish\n";
constexpr const char *kFishStar = "user-agent: FooBot\ndisallow: /\nallow: /fish*\n";
constexpr const char *kFishSlash = "user-agent: FooBot\ndisallow: /\nallow: /fish/\n";
constexpr const char *kPhp = "user-agent: FooBot\ndisallow: /\nallow: /*.php\n";
constexpr const char *kPhpEnd = "user-agent: FooBot\ndisallow: /\nallow: /*.php$\n";
constexpr const char *kFishPhp = "user-agent: FooBot\ndisallow: /\nallow: /fish*.php\n";

struct TRobotsCase {
    const char *source;  // where the case comes from
    const char *robots;
    const char *token;
    const char *path;
    bool allowed;
};

const TRobotsCase kVerdictCases[] = {
    // RFC 9309, 5.1: each agent's group, the "*" group for the others.
    {"rfc 5.1 foobot", kRfcSimple, "foobot", "/", false},
    {"rfc 5.1 foobot", kRfcSimple, "foobot", "/example/page.html", true},
    {"rfc 5.1 foobot", kRfcSimple, "foobot", "/example/allowed.gif", true},
    {"rfc 5.1 foobot", kRfcSimple, "foobot", "/example/other.gif", false},
    {"rfc 5.1 foobot", kRfcSimple, "foobot", "/publications/", false},
    {"rfc 5.1 barbot", kRfcSimple, "barbot", "/example/page.html", false},
    {"rfc 5.1 barbot", kRfcSimple, "barbot", "/example/other.html", true},
    {"rfc 5.1 barbot", kRfcSimple, "barbot", "/a.gif", true},
    {"rfc 5.1 bazbot", kRfcSimple, "BazBot", "/example/page.html", false},
    {"rfc 5.1 quxbot", kRfcSimple, "quxbot", "/example/page.html", true},
    {"rfc 5.1 quxbot", kRfcSimple, "quxbot", "/a.gif", true},
    {"rfc 5.1 other", kRfcSimple, "otherbot", "/a.gif", false},
    {"rfc 5.1 other", kRfcSimple, "otherbot", "/a.gif?x=1", true},
    {"rfc 5.1 other", kRfcSimple, "otherbot", "/example/page.html", false},
    {"rfc 5.1 other", kRfcSimple, "otherbot", "/publications/paper.html", true},
    {"rfc 5.1 other", kRfcSimple, "otherbot", "/publications/figure.gif", true},  // 14 octets beat 6
    {"rfc 5.1 other", kRfcSimple, "Skiffmark/4.2 (+https://skiffmark.example/bot)", "/example/x", false},
    // RFC 9309, 5.2: the longest match.
    {"rfc 5.2", kRfcLongestMatch, "foobot", "/example/page/", true},
    {"rfc 5.2", kRfcLongestMatch, "foobot", "/example/page/disallowed.gif", false},
    {"rfc 5.2", kRfcLongestMatch, "foobot", "/example/page/allowed.gif", true},
    // RFC 9309, 2.2.1: the product token, without case; "FooBot/1.2" names FooBot.
    {"rfc 2.2.1 token", "User-agent: FooBot/1.2\nDisallow: /\n", "foobot", "/a", false},
    {"rfc 2.2.1 token", "User-agent: foobot\nDisallow: /\n", "FOOBOT", "/a", false},
    {"rfc 2.2.1 token", "User-agent: foobotter\nDisallow: /\n", "foobot", "/a", true},
    {"rfc 2.2.1 token", "User-agent: foo\nDisallow: /\n", "foobot", "/a", true},
    {"rfc 2.2.1 no group", "User-agent: foo\nDisallow: /\n", "", "/a", true},
    {"rfc 2.2.1 star only", "User-agent: foo\nAllow: /\nUser-agent: *\nDisallow: /\n", "", "/a", false},
    // RFC 9309, 2.2.2: an empty value and ties.
    {"rfc 2.2.2 empty disallow", "User-agent: *\nDisallow:\n", "foobot", "/anything", true},
    {"rfc 2.2.2 empty disallow", "User-agent: *\nDisallow: # nothing\n", "foobot", "/anything", true},
    // Suite: line syntax.
    {"suite line", "user-agent: FooBot\ndisallow: /\n", "FooBot", "/x/y", false},
    {"suite line", "foo: FooBot\nbar: /\n", "FooBot", "/x/y", true},
    {"suite line without colon", "user-agent FooBot\ndisallow /\n", "FooBot", "/x/y", false},
    // Suite: groups.
    {"suite groups", kGroups, "FooBot", "/x/b", true},
    {"suite groups", kGroups, "FooBot", "/z/d", true},
    {"suite groups", kGroups, "FooBot", "/y/c", false},
    {"suite groups", kGroups, "BarBot", "/y/c", true},
    {"suite groups", kGroups, "BarBot", "/w/a", true},
    {"suite groups", kGroups, "BarBot", "/z/d", false},
    {"suite groups", kGroups, "BazBot", "/z/d", true},
    {"suite groups outside", kGroups, "FooBot", "/foo/bar/", false},
    {"suite groups outside", kGroups, "BarBot", "/foo/bar/", false},
    {"suite groups outside", kGroups, "BazBot", "/foo/bar/", false},
    // Suite: field names and user-agent values without case.
    {"suite field case", "USER-AGENT: FooBot\nALLOW: /x/\nDISALLOW: /\n", "FooBot", "/x/y", true},
    {"suite field case", "USER-AGENT: FooBot\nALLOW: /x/\nDISALLOW: /\n", "FooBot", "/a/b", false},
    {"suite field case", "uSeR-aGeNt: FooBot\nAlLoW: /x/\ndIsAlLoW: /\n", "FooBot", "/x/y", true},
    {"suite field case", "uSeR-aGeNt: FooBot\nAlLoW: /x/\ndIsAlLoW: /\n", "FooBot", "/a/b", false},
    {"suite agent case", "User-Agent: FOO BAR\nAllow: /x/\nDisallow: /\n", "Foo", "/x/y", true},
    {"suite agent case", "User-Agent: FOO BAR\nAllow: /x/\nDisallow: /\n", "Foo", "/a/b", false},
    {"suite agent case", "User-Agent: FoO bAr\nAllow: /x/\nDisallow: /\n", "foo", "/x/y", true},
    {"suite agent case", "User-Agent: foo bar\nAllow: /x/\nDisallow: /\n", "foo", "/a/b", false},
    {"suite agent up to space", "User-Agent: *\nDisallow: /\nUser-Agent: Foo Bar\nAllow: /x/\nDisallow: /\n", "Foo",
     "/x/y", true},
    // Suite: the "*" group only when no group names the agent.
    {"suite global", "", "FooBot", "/x/y", true},
    {"suite global", kGlobalFirst, "FooBot", "/x/y", false},
    {"suite global", kGlobalFirst, "BarBot", "/x/y", true},
    {"suite global", kOnlySpecific, "QuxBot", "/x/y", true},
    {"suite specific group", "User-agent: *\nDisallow: /x/\nUser-agent: FooBot\nDisallow: /y/\n", "FooBot", "/x/page",
     true},
    {"suite specific group", "User-agent: *\nDisallow: /x/\nUser-agent: FooBot\nDisallow: /y/\n", "FooBot", "/y/page",
     false},
    {"merged star groups",
     "User-agent: *\nDisallow: /a/\nUser-agent: other\nDisallow: /\nUser-agent: *\n"
     "Disallow: /b/\n",
     "FooBot", "/b/x", false},
    // Suite: values are case-sensitive.
    {"suite value case", "user-agent: FooBot\ndisallow: /x/\n", "FooBot", "/x/y", false},
    {"suite value case", "user-agent: FooBot\ndisallow: /X/\n", "FooBot", "/x/y", true},
    // Suite: the longest match, allow on a tie.
    {"suite longest", "user-agent: FooBot\ndisallow: /x/page.html\nallow: /x/\n", "FooBot", "/x/page.html", false},
    {"suite longest", "user-agent: FooBot\nallow: /x/page.html\ndisallow: /x/\n", "FooBot", "/x/page.html", true},
    {"suite longest", "user-agent: FooBot\nallow: /x/page.html\ndisallow: /x/\n", "FooBot", "/x/", false},
    {"suite tie empty", "user-agent: FooBot\ndisallow: \nallow: \n", "FooBot", "/x/page.html", true},
    {"suite tie", "user-agent: FooBot\ndisallow: /\nallow: /\n", "FooBot", "/x/page.html", true},
    {"suite tie", "user-agent: FooBot\ndisallow: /x/page.html\nallow: /x/page.html\n", "FooBot", "/x/page.html", true},
    {"suite longest", "user-agent: FooBot\ndisallow: /x\nallow: /x/\n", "FooBot", "/x", false},
    {"suite longest", "user-agent: FooBot\ndisallow: /x\nallow: /x/\n", "FooBot", "/x/", true},
    {"suite longest", "user-agent: FooBot\nallow: /page\ndisallow: /*.html\n", "FooBot", "/page.html", false},
    {"suite longest", "user-agent: FooBot\nallow: /page\ndisallow: /*.html\n", "FooBot", "/page", true},
    {"suite longest", "user-agent: FooBot\nallow: /x/page.\ndisallow: /*.html\n", "FooBot", "/x/page.html", true},
    {"suite longest", "user-agent: FooBot\nallow: /x/page.\ndisallow: /*.html\n", "FooBot", "/x/y.html", false},
    {"suite precedence", "user-agent: FooBot\nallow: /p\ndisallow: /\n", "FooBot", "/page", true},
    {"suite precedence", "user-agent: FooBot\nallow: /folder\ndisallow: /folder\n", "FooBot", "/folder/page", true},
    {"suite precedence", "user-agent: FooBot\nallow: /page\ndisallow: /*.htm\n", "FooBot", "/page.htm", false},
    {"suite precedence", "user-agent: FooBot\nallow: /$\ndisallow: /\n", "FooBot", "/", true},
    {"suite precedence", "user-agent: FooBot\nallow: /$\ndisallow: /\n", "FooBot", "/page.html", false},
    // Suite and RFC 9309 2.2.2: encodings compared in one form. Where the suite's
    // parser compares the raw texts, RFC 9309's own table holds.
    {"suite encoding", "User-agent: FooBot\nDisallow: /\nAllow: /foo/bar?qux=taz&baz=http://foo.bar?tar&par\n",
     "FooBot", "/foo/bar?qux=taz&baz=http://foo.bar?tar&par", true},
    {"suite encoding", "User-agent: FooBot\nDisallow: /\nAllow: /foo/bar/\xE3\x83\x84\n", "FooBot",
     "/foo/bar/%E3%83%84", true},
    {"rfc 2.2.2 encoding", "User-agent: FooBot\nDisallow: /\nAllow: /foo/bar/\xE3\x83\x84\n", "FooBot",
     "/foo/bar/\xE3\x83\x84", true},
    {"suite encoding", "User-agent: FooBot\nDisallow: /\nAllow: /foo/bar/%E3%83%84\n", "FooBot", "/foo/bar/%E3%83%84",
     true},
    {"suite encoding", "User-agent: FooBot\nDisallow: /\nAllow: /foo/bar/%62%61%7A\n", "FooBot", "/foo/bar/%62%61%7A",
     true},
    {"rfc 2.2.2 encoding", "User-agent: FooBot\nDisallow: /\nAllow: /foo/bar/%62%61%7A\n", "FooBot", "/foo/bar/baz",
     true},
    {"rfc 2.2.3 escaped star", "User-agent: *\nDisallow: /path/file-with-a-%2A.html\n", "FooBot",
     "/path/file-with-a-*.html", false},
    {"rfc 2.2.3 escaped dollar", "User-agent: *\nDisallow: /path/foo-%24\n", "FooBot", "/path/foo-$", false},
    // Suite: special characters.
    {"suite specials", "User-agent: FooBot\nDisallow: /foo/bar/quz\nAllow: /foo/*/qux\n", "FooBot", "/foo/bar/quz",
     false},
    {"suite specials", "User-agent: FooBot\nDisallow: /foo/bar/quz\nAllow: /foo/*/qux\n", "FooBot", "/foo/quz", true},
    {"suite specials", "User-agent: FooBot\nDisallow: /foo/bar/quz\nAllow: /foo/*/qux\n", "FooBot", "/foo//quz", true},
    {"suite specials", "User-agent: FooBot\nDisallow: /foo/bar/quz\nAllow: /foo/*/qux\n", "FooBot", "/foo/bax/quz",
     true},
    {"suite specials", "User-agent: FooBot\nDisallow: /foo/bar$\nAllow: /foo/bar/qux\n", "FooBot", "/foo/bar", false},
    {"suite specials", "User-agent: FooBot\nDisallow: /foo/bar$\nAllow: /foo/bar/qux\n", "FooBot", "/foo/bar/qux",
     true},
    {"suite specials", "User-agent: FooBot\nDisallow: /foo/bar$\nAllow: /foo/bar/qux\n", "FooBot", "/foo/bar/", true},
    {"suite specials", "User-agent: FooBot\nDisallow: /foo/bar$\nAllow: /foo/bar/qux\n", "FooBot", "/foo/bar/baz",
     true},
    {"suite comments", "User-agent: FooBot\n# Disallow: /\nDisallow: /foo/quz#qux\nAllow: /\n", "FooBot", "/foo/bar",
     true},
    {"suite comments", "User-agent: FooBot\n# Disallow: /\nDisallow: /foo/quz#qux\nAllow: /\n", "FooBot", "/foo/quz",
     false},
    // Suite: path values of the documentation.
    {"suite fish", kFish, "FooBot", "/bar", false},
    {"suite fish", kFish, "FooBot", "/fish", true},
    {"suite fish", kFish, "FooBot", "/fish.html", true},
    {"suite fish", kFish, "FooBot", "/fish/salmon.html", true},
    {"suite fish", kFish, "FooBot", "/fishheads", true},
    {"suite fish", kFish, "FooBot", "/fishheads/yummy.html", true},
    {"suite fish", kFish, "FooBot", "/fish.html?id=anything", true},
    {"suite fish", kFish, "FooBot", "/Fish.asp", false},
    {"suite fish", kFish, "FooBot", "/catfish", false},
    {"suite fish", kFish, "FooBot", "/?id=fish", false},
    {"suite fish*", kFishStar, "FooBot", "/fish", true},
    {"suite fish*", kFishStar, "FooBot", "/fishheads/yummy.html", true},
    {"suite fish*", kFishStar, "FooBot", "/Fish.bar", false},
    {"suite fish*", kFishStar, "FooBot", "/catfish", false},
    {"suite fish/", kFishSlash, "FooBot", "/fish/", true},
    {"suite fish/", kFishSlash, "FooBot", "/fish/?salmon", true},
    {"suite fish/", kFishSlash, "FooBot", "/fish", false},
    {"suite fish/", kFishSlash, "FooBot", "/fish.html", false},
    {"suite fish/", kFishSlash, "FooBot", "/Fish/Salmon.html", false},
    {"suite php", kPhp, "FooBot", "/filename.php", true},
    {"suite php", kPhp, "FooBot", "/folder/filename.php?parameters", true},
    {"suite php", kPhp, "FooBot", "//folder/any.php.file.html", true},
    {"suite php", kPhp, "FooBot", "/filename.php/", true},
    {"suite php", kPhp, "FooBot", "/index?f=filename.php/", true},
    {"suite php", kPhp, "FooBot", "/php/", false},
    {"suite php", kPhp, "FooBot", "/index?php", false},
    {"suite php", kPhp, "FooBot", "/windows.PHP", false},
    {"suite php$", kPhpEnd, "FooBot", "/filename.php", true},
    {"suite php$", kPhpEnd, "FooBot", "/folder/filename.php", true},
    {"suite php$", kPhpEnd, "FooBot", "/filename.php?parameters", false},
    {"suite php$", kPhpEnd, "FooBot", "/filename.php/", false},
    {"suite php$", kPhpEnd, "FooBot", "/filename.php5", false},
    {"suite php$", kPhpEnd, "FooBot", "/filename?php", false},
    {"suite php$", kPhpEnd, "FooBot", "/aaaphpaaa", false},
    {"suite php$", kPhpEnd, "FooBot", "//windows.PHP", false},
    {"suite fish*.php", kFishPhp, "FooBot", "/fish.php", true},
    {"suite fish*.php", kFishPhp, "FooBot", "/fishheads/catfish.php?parameters", true},
    {"suite fish*.php", kFishPhp, "FooBot", "/Fish.PHP", false},
    // The file itself is never refused.
    {"robots.txt itself", "User-agent: *\nDisallow: /\n", "FooBot", "/robots.txt", true},
    {"robots.txt itself", "User-agent: *\nDisallow: /robots.txt\n", "FooBot", "/robots.txt", true},
    {"robots.txt itself", "User-agent: *\nDisallow: /\n", "FooBot", "/robots.txt.bak", false},
    {"empty path", "User-agent: *\nDisallow: /$\n", "FooBot", "", false},
};

TEST(RobotsRulesTest, CasesFromTheStandardAndAPublicSuite)
{
    for (const auto &c : kVerdictCases) {
        SCOPED_TRACE(testing::Message() << c.source << ": token \"" << c.token << "\", path \"" << c.path << "\"");
        const TRobotsRules rules = TRobotsRules::For(ParseRobotsFile(c.robots), c.token);
        EXPECT_EQ(rules.Verdict(c.path).allowed, c.allowed);
    }
}

struct TVerdictCase {
    const char *path;
    bool allowed;
    TRobotsReason reason;
    std::size_t line;
    const char *text;
};

TEST(RobotsRulesTest, VerdictNamesTheDecidingRule)
{
    const TRobotsRules rules = TRobotsRules::For(ParseRobotsFile("User-agent: *\r\n"
                                                                 "# private area\r\n"
                                                                 "Disallow: /private/   # keep out\r\n"
                                                                 "Allow: /private/open\r\n"
                                                                 "Disallow: /tie\r\n"
                                                                 "Allow: /tie\r\n"
                                                                 "Disallow: /\r\n"),
                                                 "Skiffmark");
    const TVerdictCase kCases[] = {
        {"/private/secret", false, TRobotsReason::Rule, 3, "Disallow: /private/"},
        {"/private/open/door", true, TRobotsReason::Rule, 4, "Allow: /private/open"},
        {"/tie", true, TRobotsReason::Rule, 6, "Allow: /tie"},
        {"/other", false, TRobotsReason::Rule, 7, "Disallow: /"},
        {"/robots.txt", true, TRobotsReason::RobotsFileItself, 0, ""},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.path);
        const TRobotsVerdict verdict = rules.Verdict(c.path);
        EXPECT_EQ(verdict.allowed, c.allowed);
        EXPECT_EQ(verdict.reason, c.reason);
        EXPECT_EQ(verdict.ruleLine, c.line);
        EXPECT_EQ(verdict.ruleText, c.text);
    }
    const TRobotsVerdict none = TRobotsRules::For(ParseRobotsFile("User-agent: *\nDisallow: /x\n"), "a").Verdict("/y");
    EXPECT_TRUE(none.allowed);
    EXPECT_EQ(none.reason, TRobotsReason::NoRule);
    EXPECT_EQ(none.ruleLine, 0u);
}

struct TDelayCase {
    const char *robots;
    const char *token;
    std::optional<double> seconds;
};

TEST(RobotsRulesTest, CrawlDelayOfTheChosenGroups)
{
    const TDelayCase kCases[] = {
        {"User-agent: *\nCrawl-delay: 3\n", "Skiffmark", 3.0},
        {"User-agent: *\nCrawl-delay: 3\nUser-agent: Skiffmark\nDisallow: /x\n", "Skiffmark", std::nullopt},
        {"User-agent: skiffmark\nCrawl-delay: 0.5\nUser-agent: *\nCrawl-delay: 9\n", "Skiffmark", 0.5},
        {"User-agent: Skiffmark\nCrawl-delay: 2\nUser-agent: other\nCrawl-delay: 8\nUser-agent: Skiffmark\n"
         "Crawl-delay: 5\n",
         "Skiffmark", 5.0},  // merged groups: the largest
        {"User-agent: Skiffmark\nCrawl-delay: soon\n", "Skiffmark", std::nullopt},
        {"Crawl-delay: 4\nUser-agent: *\nDisallow: /\n", "Skiffmark", std::nullopt},  // outside every group
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.robots);
        EXPECT_EQ(TRobotsRules::For(ParseRobotsFile(c.robots), c.token).CrawlDelay(), c.seconds);
    }
}

struct TPathCase {
    const char *url;
    const char *path;
};

TEST(RobotsRulesTest, PathOfAnAddress)
{
    const TPathCase kCases[] = {
        {"http://www.example.com", "/"},
        {"http://www.example.com/", "/"},
        {"http://www.example.com/a", "/a"},
        {"http://www.example.com/a/", "/a/"},
        {"http://www.example.com/a/b?c=http://d.e/", "/a/b?c=http://d.e/"},
        {"http://www.example.com/a/b?c=d&e=f#fragment", "/a/b?c=d&e=f"},
        {"https://user:pw@www.example.com:8080/a;b#c", "/a;b"},
        {"http://example.com?a", "/?a"},
        {"/a", "/a"},
        {"", "/"},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(RobotsPathOf(c.url), c.path);
    }
}

}  // namespace
