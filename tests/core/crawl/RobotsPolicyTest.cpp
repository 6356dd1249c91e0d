#include "core/crawl/RobotsPolicy.h"

#include <gtest/gtest.h>

using namespace skiffmark;

namespace {

constexpr const char *kBody = "User-agent: *\nDisallow: /page\nSitemap: http://example.com/sitemap.xml\n";

struct TStatusCase {
    int status;
    TRobotsAnswer answer;
    bool pageAllowed;
    TRobotsReason pageReason;
};

TEST(RobotsPolicyTest, StatusOfTheAnswerChoosesThePolicy)
{
    const TStatusCase kCases[] = {
        {200, TRobotsAnswer::Rules, false, TRobotsReason::Rule},
        {203, TRobotsAnswer::Rules, false, TRobotsReason::Rule},
        {301, TRobotsAnswer::NoRules, true, TRobotsReason::NoRule},  // redirects without end
        {400, TRobotsAnswer::NoRules, true, TRobotsReason::NoRule},
        {401, TRobotsAnswer::NoRules, true, TRobotsReason::NoRule},
        {403, TRobotsAnswer::NoRules, true, TRobotsReason::NoRule},
        {404, TRobotsAnswer::NoRules, true, TRobotsReason::NoRule},
        {410, TRobotsAnswer::NoRules, true, TRobotsReason::NoRule},
        {429, TRobotsAnswer::Unreachable, false, TRobotsReason::Unreachable},  // asks us to wait
        {500, TRobotsAnswer::Unreachable, false, TRobotsReason::Unreachable},
        {503, TRobotsAnswer::Unreachable, false, TRobotsReason::Unreachable},
        {599, TRobotsAnswer::Unreachable, false, TRobotsReason::Unreachable},
        {0, TRobotsAnswer::Unreachable, false, TRobotsReason::Unreachable},  // no answer
        {102, TRobotsAnswer::Unreachable, false, TRobotsReason::Unreachable},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.status);
        const TRobotsPolicy policy = RobotsPolicyFor(c.status, kBody, "Skiffmark");
        EXPECT_EQ(policy.answer, c.answer);
        EXPECT_EQ(policy.status, c.status);
        const TRobotsVerdict page = policy.Verdict("/page");
        EXPECT_EQ(page.allowed, c.pageAllowed);
        EXPECT_EQ(page.reason, c.pageReason);
        EXPECT_EQ(policy.Verdict("/other").allowed, c.answer != TRobotsAnswer::Unreachable);
        const TRobotsVerdict file = policy.Verdict("/robots.txt");
        EXPECT_TRUE(file.allowed);
        EXPECT_EQ(file.reason, TRobotsReason::RobotsFileItself);
        EXPECT_EQ(policy.sitemaps.size(), c.answer == TRobotsAnswer::Rules ? 1u : 0u);
    }
}

TEST(RobotsPolicyTest, RulesOfTheAnswerChosenByToken)
{
    const TRobotsPolicy policy = RobotsPolicyFor(200,
                                                 "User-agent: *\nDisallow: /\n\nUser-agent: skiffmark\n"
                                                 "Disallow: /admin/\nCrawl-delay: 1.5\n",
                                                 "Skiffmark");
    EXPECT_TRUE(policy.Verdict("/page").allowed);
    EXPECT_FALSE(policy.Verdict("/admin/users").allowed);
    EXPECT_EQ(policy.Verdict("/admin/users").ruleLine, 5u);
    EXPECT_EQ(policy.CrawlDelay(), 1.5);
    EXPECT_TRUE(RobotsPolicyFor(200, "", "Skiffmark").Verdict("/anything").allowed);
}

TEST(RobotsPolicyTest, EachOriginHasOneFileAddress)
{
    struct TCase {
        const char *url;
        const char *robots;
    };
    const TCase kCases[] = {
        {"http://Example.ORG/a/b.html?x=1#top", "http://example.org/robots.txt"},
        {"http://example.org:80/", "http://example.org/robots.txt"},  // the scheme's own port
        {"https://example.org:443/a", "https://example.org/robots.txt"},
        {"http://example.org:8080/a", "http://example.org:8080/robots.txt"},
        {"https://example.org:80/a", "https://example.org:80/robots.txt"},
        {"HTTPS://user:secret@example.org/a", "https://example.org/robots.txt"},  // no user sent
        {"mailto:me@example.org", ""},
        {"ftp://example.org/file", ""},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(RobotsFileURLOf(c.url), c.robots);
    }
}

TEST(RobotsPolicyTest, CrawlDelayOnlyLengthensThePauseAndIsCapped)
{
    struct TCase {
        const char *name;
        std::int64_t pacing;
        std::optional<double> delay;
        std::int64_t pause;
    };
    const TCase kCases[] = {
        {"no delay", 1500, std::nullopt, 1500},
        {"shorter delay", 1500, 1.0, 1500},
        {"longer delay", 1500, 2.0, 2000},
        {"fraction", 0, 0.25, 250},
        {"zero", 700, 0.0, 700},
        {"capped", 0, 3600.0, kRobotsCrawlDelayCapMs},
        {"pacing beyond the cap stays", 90'000, 3600.0, 90'000},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PauseWithCrawlDelay(c.pacing, c.delay), c.pause);
    }
    EXPECT_EQ(kRobotsCrawlDelayCapMs, 60'000);
}

}  // namespace
