#include "core/crawl/RobotsFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace skiffmark;

namespace {

std::vector<std::size_t> RuleLines(const TRobotsFile &file)
{
    std::vector<std::size_t> lines;
    for (const auto &group : file.groups) {
        for (const auto &rule : group.rules)
            lines.push_back(rule.line);
    }
    return lines;
}

struct TLineEndCase {
    const char *name;
    const char *body;
};

// Suite: lines are counted alike whatever ends them.
TEST(RobotsFileTest, LineEndsAndLineNumbers)
{
    const TLineEndCase kCases[] = {
        {"LF", "User-Agent: foo\nAllow: /some/path\nUser-Agent: bar\n\n\nDisallow: /\n"},
        {"CR LF", "User-Agent: foo\r\nAllow: /some/path\r\nUser-Agent: bar\r\n\r\n\r\nDisallow: /\r\n"},
        {"CR", "User-Agent: foo\rAllow: /some/path\rUser-Agent: bar\r\r\rDisallow: /\r"},
        {"no final line end", "User-Agent: foo\nAllow: /some/path\nUser-Agent: bar\n\n\nDisallow: /"},
        {"mixed", "User-Agent: foo\nAllow: /some/path\r\nUser-Agent: bar\n\r\n\nDisallow: /"},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        const TRobotsFile file = ParseRobotsFile(c.body);
        ASSERT_EQ(file.groups.size(), 2u);
        EXPECT_EQ(file.groups[0].agents, std::vector<std::string>{"foo"});
        EXPECT_EQ(file.groups[1].agents, std::vector<std::string>{"bar"});
        EXPECT_EQ(RuleLines(file), (std::vector<std::size_t>{2, 6}));
        EXPECT_EQ(file.groups[1].rules[0].text, "Disallow: /");
    }
}

struct TByteOrderMarkCase {
    const char *name;
    const char *body;
    std::size_t groups;
    std::size_t rules;  // of the first group
};

// Suite: a byte order mark, whole or cut short, is skipped at the start only.
TEST(RobotsFileTest, ByteOrderMark)
{
    const TByteOrderMarkCase kCases[] = {
        {"whole", "\xEF\xBB\xBFUser-Agent: foo\nAllow: /AnyValue\n", 1, 1},
        {"two bytes", "\xEF\xBBUser-Agent: foo\nAllow: /AnyValue\n", 1, 1},
        {"one byte", "\xEFUser-Agent: foo\nAllow: /AnyValue\n", 1, 1},
        {"broken: the first line is garbage", "\xEF\x11\xBFUser-Agent: foo\nAllow: /AnyValue\n", 0, 0},
        {"in the middle",
         "User-Agent: foo\n\xEF\xBB\xBF"
         "Allow: /AnyValue\n",
         1, 0},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        const TRobotsFile file = ParseRobotsFile(c.body);
        ASSERT_EQ(file.groups.size(), c.groups);
        if (c.groups > 0) {
            EXPECT_EQ(file.groups[0].agents, std::vector<std::string>{"foo"});
            EXPECT_EQ(file.groups[0].rules.size(), c.rules);
        }
    }
}

TEST(RobotsFileTest, CommentsBlanksAndForgottenColons)
{
    const TRobotsFile file = ParseRobotsFile("# a file\n"
                                             "  User-agent :  FooBot  # us\n"
                                             "\tdisallow\t/private/   # not for you\n"
                                             "allow /private/open\n"
                                             "nonsense without colon\n"
                                             "Unknown-Field: /x\n"
                                             "disallow:\n"
                                             "disallow: *.gif$\n"
                                             "disallow: relative/\n");
    ASSERT_EQ(file.groups.size(), 1u);
    EXPECT_EQ(file.groups[0].agents, std::vector<std::string>{"FooBot"});
    const auto &rules = file.groups[0].rules;
    ASSERT_EQ(rules.size(), 4u);  // the empty disallow is no rule
    EXPECT_FALSE(rules[0].allow);
    EXPECT_EQ(rules[0].line, 3u);
    EXPECT_EQ(rules[0].text, "disallow\t/private/");
    EXPECT_TRUE(rules[1].pattern.Matches("/private/open"));
    EXPECT_TRUE(rules[1].allow);
    EXPECT_EQ(rules[2].line, 8u);
    EXPECT_TRUE(rules[2].pattern.Matches("/a/b.gif"));
    EXPECT_TRUE(rules[3].pattern.Matches("/relative/x"));  // taken from the root
}

TEST(RobotsFileTest, UserAgentLinesFormGroups)
{
    // RFC 9309 2.2.1 and 2.2.4: consecutive user-agent lines name one group; rules
    // before the first are ignored; other records do not end a group's agents.
    const TRobotsFile file = ParseRobotsFile("Disallow: /orphan\n"
                                             "User-agent: barbot\n"
                                             "Sitemap: https://example.com/sitemap.xml\n"
                                             "Unknown: value\n"
                                             "User-agent: BazBot/2.1 (+https://example.com/bot)\n"
                                             "Disallow: /example/page.html\n"
                                             "User-agent: *\n"
                                             "Crawl-delay: 4\n"
                                             "User-agent: quxbot\n"
                                             "User-agent: \xE3\x83\x84\n");
    ASSERT_EQ(file.groups.size(), 3u);
    EXPECT_EQ(file.groups[0].agents, (std::vector<std::string>{"barbot", "BazBot"}));
    EXPECT_EQ(file.groups[0].rules.size(), 1u);
    EXPECT_EQ(file.groups[1].agents, std::vector<std::string>{"*"});
    EXPECT_EQ(file.groups[1].crawlDelay, 4.0);  // a group member: the next user-agent starts a group
    EXPECT_EQ(file.groups[2].agents, std::vector<std::string>{"quxbot"});  // no token in the last
}

TEST(RobotsFileTest, SitemapsAnywhereInOrderEachOnce)
{
    // Suite: a sitemap line may stand anywhere in the file.
    const TRobotsFile file = ParseRobotsFile("Sitemap: http://foo.bar/sitemap.xml\n"
                                             "User-Agent: foo\n"
                                             "Allow: /some/path\n"
                                             "SITEMAP:http://foo.bar/news.xml # news\n"
                                             "User-Agent: bar\n\n\n"
                                             "Sitemap: http://foo.bar/sitemap.xml\n"
                                             "sitemap:\n");
    EXPECT_EQ(file.sitemaps, (std::vector<std::string>{"http://foo.bar/sitemap.xml", "http://foo.bar/news.xml"}));
}

struct TCrawlDelayCase {
    const char *value;
    std::optional<double> seconds;
};

TEST(RobotsFileTest, CrawlDelayValues)
{
    const TCrawlDelayCase kCases[] = {
        {"10", 10.0},
        {"0.5", 0.5},
        {"0", 0.0},
        {".25", 0.25},
        {"3.", 3.0},
        {"007", 7.0},
        {"", std::nullopt},
        {"-1", std::nullopt},
        {"+1", std::nullopt},
        {"1e3", std::nullopt},
        {"1,5", std::nullopt},
        {"5 seconds", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {".", std::nullopt},
        {"1.2.3", std::nullopt},
        {"0x10", std::nullopt},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(ParseCrawlDelay(c.value), c.seconds);
        const TRobotsFile file = ParseRobotsFile(std::string("User-agent: *\nCrawl-delay: ") + c.value + "\n");
        ASSERT_EQ(file.groups.size(), 1u);
        EXPECT_EQ(file.groups[0].crawlDelay, c.seconds);
    }
    // The largest of a group's values.
    EXPECT_EQ(ParseRobotsFile("User-agent: *\nCrawl-delay: 2\nCrawl-delay: 7.5\nCrawl-delay: 1\n").groups[0].crawlDelay,
              7.5);
    EXPECT_EQ(ParseCrawlDelay(std::string(400, '9')), std::nullopt);  // beyond what a double holds
}

struct TTokenCase {
    const char *value;
    const char *token;
};

TEST(RobotsFileTest, ProductTokenOfUserAgentValues)
{
    const TTokenCase kCases[] = {
        {"Foobot", "Foobot"}, {"Foobot-Bar", "Foobot-Bar"}, {"Foo_Bar", "Foo_Bar"}, {"Foobot/2.1", "Foobot"},
        {"Foo Bar", "Foo"},   {"Foobot*", "Foobot"},        {"\xE3\x83\x84", ""},   {"", ""},
        {"/2.1", ""},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(RobotsProductToken(c.value), c.token);
    }
}

// Appends comment lines until the text is exactly size bytes long.
void FillTo(std::string &text, std::size_t size)
{
    while (text.size() + 100 < size)
        text += "# " + std::string(97, 'f') + "\n";
    text += std::string(size - text.size() - 1, '#') + "\n";
}

TEST(RobotsFileTest, OnlyTheFirst500KiBAreRead)
{
    std::string body = "User-agent: *\nDisallow: /early\n";
    FillTo(body, RobotsFileReadLimit - 15);
    body += "Disallow: /strange-and-cut\n";  // the limit falls inside this line
    body += "Disallow: /late\n";
    FillTo(body, 600 * 1024);
    ASSERT_GT(body.size(), RobotsFileReadLimit);

    const TRobotsFile file = ParseRobotsFile(body);
    ASSERT_EQ(file.groups.size(), 1u);
    ASSERT_EQ(file.groups[0].rules.size(), 1u);
    EXPECT_EQ(file.groups[0].rules[0].text, "Disallow: /early");

    // A line that ends right at the limit is read whole.
    std::string exact = "User-agent: *\n";
    FillTo(exact, RobotsFileReadLimit - 12);
    exact += "Disallow: /x";
    ASSERT_EQ(exact.size(), RobotsFileReadLimit);
    exact += "\nDisallow: /late\n";
    const TRobotsFile exactFile = ParseRobotsFile(exact);
    ASSERT_EQ(exactFile.groups[0].rules.size(), 1u);
    EXPECT_EQ(exactFile.groups[0].rules[0].text, "Disallow: /x");
}

}  // namespace
