/*
 * Checks how the status of a walk's first page is chosen from the findings recorded on a page
 * attempt, which flags each kind of restart clears, and how the site counters keep the page times.
 * TPageAttempt carries the flags; BeginAttempt, BeginHeaderAttempt and BeginPage each reset their
 * own subset of them.
 */
#include "core/crawl/PageAttempt.h"
#include "core/crawl/SiteCounters.h"
#include "core/crawl/SiteStatus.h"

#include <gtest/gtest.h>

#include <functional>

using namespace skiffmark;

TEST(PageAttemptTest, FirstPageStatusTakesTheLastFindingThatHolds)
{
    struct TCase {
        const char *name;
        std::function<void(TPageAttempt &)> setUp;
        bool sourceEmpty;
        std::uint8_t expected;
    };
    // Ordered from weakest to strongest finding; each later case sets an earlier one's flag too
    // and expects the later status.
    const TCase cases[] = {
        {"a page taken", [](TPageAttempt &) {}, false, kStatusTerminated},
        {"nothing kept", [](TPageAttempt &) {}, true, kStatusUnknown},
        {"no answer", [](TPageAttempt &page) { page.failed = true; }, true, kStatusNoResponse},
        {"4xx over no answer", [](TPageAttempt &page) { page.failed = page.got4xx = true; }, true, kStatusHeaderError},
        {"redirected", [](TPageAttempt &page) { page.redirected = true; }, true, kStatusRedirected},
        {"refused media over a redirect", [](TPageAttempt &page) { page.redirected = page.refused = true; }, true,
         kStatusRootMedia},
        {"walker rules", [](TPageAttempt &page) { page.accepted = false; }, false, kStatusWalkerRules},
        {"black list over walker rules",
         [](TPageAttempt &page) {
             page.accepted = false;
             page.blacklisted = true;
         },
         true, kStatusBlackListed},
        {"robots.txt over everything",
         [](TPageAttempt &page) {
             // Every other finding is set as well, so a robots.txt refusal must win over all of
             // them.
             page.failed = page.got4xx = page.redirected = page.refused = page.blacklisted = true;
             page.accepted = false;
             page.robotsRefused = true;
         },
         true, kStatusForbidden},
    };
    for (const TCase &row : cases) {
        SCOPED_TRACE(row.name);
        TPageAttempt page;
        row.setUp(page);
        EXPECT_EQ(FirstPageStatus(page, row.sourceEmpty), row.expected);
    }
}

TEST(PageAttemptTest, ANewPageAndANewAttemptClearOnlyWhatIsTheirs)
{
    TPageAttempt page;
    page.failed = page.got4xx = page.redirected = page.refused = page.slow = true;
    page.retry = page.uncounted = true;
    page.accepted = false;
    page.redirectTarget = "http://127.0.0.1/b";
    page.hostPauses = 2;

    // A new attempt clears only retry and uncounted; got4xx survives until the header attempt.
    EXPECT_TRUE(page.BeginAttempt(true));
    EXPECT_FALSE(page.retry);
    EXPECT_FALSE(page.uncounted);
    EXPECT_TRUE(page.got4xx);

    page.BeginHeaderAttempt();
    // A header attempt clears these four but leaves failed set; only a new page clears it.
    EXPECT_FALSE(page.got4xx || page.redirected || page.refused || page.slow);
    EXPECT_TRUE(page.failed);

    // A new page also drops the redirect target and the host pauses, and marks lastAttempt.
    page.BeginPage(TClock::TTimePoint{});
    EXPECT_FALSE(page.failed);
    EXPECT_TRUE(page.redirectTarget.empty());
    EXPECT_EQ(page.hostPauses, 0);
    EXPECT_FALSE(page.accepted);  // the next page's analysis starts from it
    EXPECT_TRUE(page.lastAttempt);
}

TEST(SiteCountersTest, PageTimesGiveMinimumMaximumAndRunningAverage)
{
    TSiteCounters counters = TSiteCounters::OfNewWalk();
    // The second argument is the number of times already counted: the average after 10 is (10 + 30
    // × 1) / 2 = 20.
    counters.AddPageTime(30, 0);
    EXPECT_EQ(counters.MinTime, 30);
    EXPECT_EQ(counters.MaxTime, 30);
    EXPECT_EQ(counters.AvgTime, 30);
    counters.AddPageTime(10, 1);
    counters.AddPageTime(51, 2);
    EXPECT_EQ(counters.MinTime, 10);
    EXPECT_EQ(counters.MaxTime, 51);
    EXPECT_EQ(counters.AvgTime, 30);  // (51 + 20 * 2) / 3, cut
}
