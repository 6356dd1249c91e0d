#include "crawl/RobotsPolicy.h"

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
    const TRobotsPolicy policy = RobotsPolicyFor(200, "User-agent: *\nDisallow: /\n\nUser-agent: skiffmark\n"
                                                      "Disallow: /admin/\nCrawl-delay: 1.5\n",
                                                 "Skiffmark");
    EXPECT_TRUE(policy.Verdict("/page").allowed);
    EXPECT_FALSE(policy.Verdict("/admin/users").allowed);
    EXPECT_EQ(policy.Verdict("/admin/users").ruleLine, 5u);
    EXPECT_EQ(policy.CrawlDelay(), 1.5);
    EXPECT_TRUE(RobotsPolicyFor(200, "", "Skiffmark").Verdict("/anything").allowed);
}

} // namespace
