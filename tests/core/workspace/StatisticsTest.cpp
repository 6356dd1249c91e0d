/*
 * Checks TStatistics and TSessionLog. A TStatisticsInput carries pointers to site items plus
 * counters for results, time, threads, pressure and link checks. Compute turns them into stats
 * read by index as a number, formatted text or display text, and ViewRows lays them out as
 * labelled rows in the current language. The session log is checked as an append-only list read
 * back by number.
 */
#include "core/crawl/SiteItem.h"
#include "core/crawl/SiteStatus.h"
#include "core/i18n/Messages.h"
#include "core/workspace/SessionLog.h"
#include "core/workspace/Statistics.h"

#include <gtest/gtest.h>

using namespace skiffmark;

namespace {

TEST(StatisticsTest, FormulasOverSitesResultsAndTime)
{
    // Eight sites, one per status, with equal counters so each expected total is a plain product:
    // 8 sites times 4 visited gives 32 scanned, 7 sites times 10 queued give 70 pages, and 70
    // minus 32 leaves 38 queued.
    std::vector<TSiteItem> sites(8);
    const std::uint8_t statuses[] = {kStatusTerminated, kStatusRedirected, kStatusTerminated, kStatusRootMedia,
                                     kStatusWalking,    kStatusPaused,     kStatusNoResponse, kStatusRecycling};
    TStatisticsInput input;
    for (std::size_t i = 0; i < sites.size(); ++i) {
        sites[i].Status = statuses[i];
        sites[i].PagesQueued = i == 0 ? -1 : 10;
        sites[i].PagesVisited = 4;
        // One refused page per site; the 32 scanned and 8 refused make the 40 pages behind the
        // page selectivity.
        sites[i].PagesRefused = 1;
        sites[i].PagesRobotsRefused = static_cast<std::int32_t>(i);
        sites[i].LinksIgnored = 2;
        input.sites.push_back(&sites[i]);
    }
    input.resultRows = 48;
    // 26 hours 5 minutes, so rates divide by about 26.08 hours.
    input.hoursSinceRunStart = 26.0 + 5.0 / 60;
    input.processThreads = 9;
    // Passed through to the limiter stat, shown as a whole percentage: 12%.
    input.pressure = 12;
    TStatistics statistics;
    statistics.Compute(input);
    auto value = [&](TStatIndex index) { return statistics.Stat(index).Value(); };
    EXPECT_EQ(value(kSitesTotal), 8);
    EXPECT_EQ(value(kSitesTerminated), 3);
    EXPECT_EQ(value(kSitesWalking), 2);
    EXPECT_EQ(value(kSitesRefused), 1);
    EXPECT_EQ(value(kSitesInaccessible), 1);
    EXPECT_EQ(value(kPagesTotal), 70);  // the -1 of a site never walked is left out
    EXPECT_EQ(value(kPagesScanned), 32);
    EXPECT_EQ(value(kPagesQueued), 38);
    // Matches eight sites times two ignored links; with the 48 result rows this makes the 64
    // items, and 100 - 48 * 100 / 64 gives the 25% item selectivity.
    EXPECT_EQ(value(kItemsRejected), 16);
    EXPECT_EQ(value(kPagesRefusedByRobots), 28);  // 0 + 1 + ... + 7
    EXPECT_EQ(value(kItemsTotal), 64);
    EXPECT_EQ(value(kPagesPerHour), 1);                              // 32 / 26.08, truncated
    EXPECT_EQ(statistics.Stat(kSelectivitySites).Text(), "25.00%");  // 100 - 3 * 100 / (3 + 0 + 1)
    EXPECT_EQ(statistics.Stat(kSelectivityPages).Text(), "20.00%");  // 100 - 32 * 100 / 40
    EXPECT_EQ(statistics.Stat(kSelectivityItems).Text(), "25.00%");
    EXPECT_EQ(statistics.Stat(kSystemLimiter).Text(), "12%");
    EXPECT_EQ(value(kSystemThreads), 9);
    // Display text adds a trailing space after the number, as the view-row values do.
    EXPECT_EQ(statistics.Stat(kSystemMemory).DisplayText(), "0 ");
}

// With no sites, rows or hours, the ratios and rates still come out as zero.
TEST(StatisticsTest, NothingWalkedGivesZeroesAndZeroPercents)
{
    TStatistics statistics;
    statistics.Compute(TStatisticsInput());
    for (TStatIndex index : {kSelectivitySites, kSelectivityPages, kSelectivityItems})
        EXPECT_EQ(statistics.Stat(index).Text(), "0.00%");
    EXPECT_EQ(statistics.Stat(kSitesPerHour).Value(), 0);
    // ViewRows takes labels in the current language when it builds them, so the language is set
    // first.
    SetLanguage(kLanguageEnglish);
    const auto rows = statistics.ViewRows();
    // 42 rows even with nothing computed: headings such as Sites, sub-rows indented by three
    // spaces, values ending in a space, and blank rows between groups such as row 27.
    ASSERT_EQ(rows.size(), 42u);
    EXPECT_EQ(rows[1].label, "Sites :");
    EXPECT_TRUE(rows[1].heading);
    EXPECT_EQ(rows[2].label, "   total");
    EXPECT_EQ(rows[2].value, "0 ");
    EXPECT_EQ(rows[17].label, "   rejected (URLs searching)");
    EXPECT_EQ(rows[18].label, "   refused by robots.txt");
    // The links' checks, under the collected items.
    EXPECT_EQ(rows[24].label, "   checked");
    EXPECT_EQ(rows[25].label, "   broken");
    EXPECT_EQ(rows[26].label, "   pending");
    EXPECT_TRUE(rows[27].label.empty());
}

TEST(StatisticsTest, CheckedBrokenAndPendingLinksAreCounted)
{
    TStatisticsInput input;
    input.resultRows = 12;
    // Link-check counters are passed through unchanged to their stats.
    input.checkedItems = 7;
    input.brokenItems = 3;
    input.pendingItems = 4;
    TStatistics statistics;
    statistics.Compute(input);
    EXPECT_EQ(statistics.Stat(kLinksChecked).Value(), 7);
    EXPECT_EQ(statistics.Stat(kLinksBroken).Value(), 3);
    EXPECT_EQ(statistics.Stat(kLinksPending).Value(), 4);
    SetLanguage(kLanguageFrench);
    const auto rows = statistics.ViewRows();
    EXPECT_EQ(rows[25].label, "   brisées");
    EXPECT_EQ(rows[25].value, "3 ");
    // The language setting persists, so English is restored for the tests that follow.
    SetLanguage(kLanguageEnglish);
}

TEST(SessionLogTest, LinesAreKeptAndReadBackByNumber)
{
    TSessionLog log;
    // A hundred thousand lines check that counting and reading by number hold at size.
    for (int i = 0; i < 100000; ++i)
        log.Append("line " + std::to_string(i));
    EXPECT_EQ(log.Count(), 100000u);
    EXPECT_EQ(log.Line(0), "line 0");
    EXPECT_EQ(log.Line(99999), "line 99999");
    // The selected line follows the last one appended.
    EXPECT_EQ(log.SelectedLine(), 99999u);
    // A number past the end reads as an empty string, not a failure.
    EXPECT_EQ(log.Line(100000), "");
    log.Clear();
    EXPECT_EQ(log.Count(), 0u);
}

}  // namespace
