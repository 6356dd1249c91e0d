/*
 * Tests how a site record turns into the cells of its list row, how it resets when queued again,
 * and how a change of status reaches either its attached walker or its row. They also test the
 * text for each status code and how walker capabilities and proxy settings are read from an
 * options store. The two fakes below stand in for the row and the walker and count the calls each
 * one receives.
 */
#include "core/config/Options.h"
#include "core/crawl/SiteItem.h"
#include "core/crawl/SiteStatus.h"
#include "core/crawl/SiteWalkerCapabilities.h"
#include "core/crawl/SiteWalkerProxyOptions.h"
#include "core/i18n/Messages.h"
#include "core/platform/SecretStore.h"
#include "support/TempHive.h"

#include <gtest/gtest.h>

using namespace skiffmark;
using namespace skiffmark::test;

namespace {

// A fake row that keeps the last cells and image index it was shown, and counts its ShowSite
// calls, so a test can see what the item wrote to it.
class TRecordingRow : public TSiteRowView {
public:
    void ShowSite(const TSiteRowCells &cells, int imageIndex) override
    {
        lastCells = cells;
        lastImage = imageIndex;
        ++shows;
    }
    TSiteRowCells lastCells;
    int lastImage = -1;
    int shows = 0;
};

// A fake walker that counts only PublishState calls. Its other overrides do nothing, and QueuePage
// always refuses.
class TCountingWalker : public TSiteWalkerLink {
public:
    void PublishState() override { ++publications; }
    void ForceStop() override {}
    void Detach() override {}
    bool QueuePage(const TURI &, std::string_view, std::string_view) override { return false; }
    int publications = 0;
};

TEST(SiteItemTest, NeverWalkedCountersShowQuestionMarksAndTimesDashes)
{
    SetLanguage(kLanguageEnglish);
    TSiteItem site;
    site.URL = "http://site.example/";
    site.Level = 3;
    // A count of -1 means "never counted" and shows as "?". In the pages cell that gives "0 / ?",
    // with the visited count still at zero.
    site.SitesDetected = site.PagesQueued = site.ItemsFound = -1;
    // kNoMinTime and -1 show as "-". The page cell is also "-" here, even though a current page is
    // passed, because the site is queued rather than walking.
    site.MinTime = TSiteItem::kNoMinTime;
    site.MaxTime = site.AvgTime = -1;
    const TSiteRowCells cells = SiteRowCells(site, "http://site.example/page", true);
    const TSiteRowCells expected = {"http://site.example/", "3", "?", "0 / ?", "?", "-", "-", "-", "-", "queued"};
    EXPECT_EQ(cells, expected);
}

TEST(SiteItemTest, WalkingRowShowsCurrentPageAndTheErrorDetailOnlyWhenInaccessible)
{
    SetLanguage(kLanguageEnglish);
    TSiteItem site;
    site.Status = kStatusWalking;
    site.MinTime = 12;
    site.AvgTime = 40;
    site.MaxTime = 95;
    // The leading space is needed because the detail is appended straight after the status text,
    // as the expected text below shows.
    site.StatusText = " (Timeout was reached)";
    TSiteRowCells cells = SiteRowCells(site, "http://site.example/a.html", true);
    EXPECT_EQ(cells[5], "12ms");
    EXPECT_EQ(cells[6], "40ms");
    EXPECT_EQ(cells[7], "95ms");
    EXPECT_EQ(cells[8], "http://site.example/a.html");
    EXPECT_EQ(cells[9], "walking");

    site.Status = kStatusNoResponse;
    cells = SiteRowCells(site, "http://site.example/a.html", true);
    EXPECT_EQ(cells[8], "-");
    EXPECT_EQ(cells[9], "inaccessible : no response (Timeout was reached)");
    // With false as the last argument, the detail is left off the status text.
    EXPECT_EQ(SiteRowCells(site, "", false)[9], "inaccessible : no response");
}

TEST(SiteItemTest, RequeuingResetsTheRecordAndRewritesTheRow)
{
    SetLanguage(kLanguageEnglish);
    TRecordingRow row;
    TSiteItem site;
    site.ListItem = &row;
    site.Status = kStatusNoResponse;
    site.StatusText = " (refused)";
    site.PagesVisited = site.PagesQueued = 5;
    site.LinksIgnored = site.SpareCount = 2;
    site.MinTime = site.AvgTime = site.MaxTime = 10;

    // Queuing the site again clears the counters, times and detail, then redraws the row once with
    // image 0. Every cell is rebuilt from the reset record, including the empty URL.
    site.SetStatus(kStatusQueued);
    EXPECT_EQ(site.StatusText, "");
    EXPECT_EQ(site.LinksIgnored, 0);
    EXPECT_EQ(row.shows, 1);
    EXPECT_EQ(row.lastImage, 0);
    const TSiteRowCells expected = {"", "0", "0", "0 / 0", "0", "-", "-", "-", "-", "queued"};
    EXPECT_EQ(row.lastCells, expected);
}

TEST(SiteItemTest, AttachedWalkerPublishesInsteadOfTheRow)
{
    TRecordingRow row;
    TSiteItem site;
    site.ListItem = &row;
    auto walker = std::make_shared<TCountingWalker>();
    site.SetWalker(walker);
    // While a walker is attached, a change of status is published through that walker and the row
    // is not touched.
    site.SetStatus(kStatusCanceled);
    EXPECT_EQ(walker->publications, 1);
    EXPECT_EQ(row.shows, 0);
    // ClearWalker detaches only when given the walker that is attached; any other pointer leaves
    // it in place.
    site.ClearWalker(nullptr);  // not the attached walker: kept
    EXPECT_EQ(site.Walker(), walker);
    site.ClearWalker(walker.get());
    site.SetStatus(kStatusCanceled);
    EXPECT_EQ(row.shows, 1);
}

TEST(SiteStatusTest, EveryCodeHasItsText)
{
    SetLanguage(kLanguageEnglish);
    // Codes 13 and 14 share one text, and any code from 15 upwards reads "unknown".
    const std::pair<int, const char *> kCases[] = {
        {0, "queued"},
        {2, "terminated"},
        {9, "forbidden"},
        {10, "refused : option(s) on root media"},
        {12, "inaccessible header"},
        {13, "recycling"},
        {14, "recycling"},
        {15, "unknown"},
        {200, "unknown"},
    };
    for (const auto &[code, text] : kCases)
        EXPECT_EQ(SiteStatusText(code), text) << code;
}

class CapabilitiesTest : public testing::Test {
protected:
    // m_options is built from the hive and the secret store, so those two members must be declared
    // before it.
    CapabilitiesTest() : m_options(m_temp.Hive(), m_secrets, TOptionEnvironment()) {}
    TTempHive m_temp;
    TMemorySecretStore m_secrets;
    TOptions m_options;
};

TEST_F(CapabilitiesTest, FilledFromTheStoreWithBothTimeOutsFromOneOption)
{
    // The single read time-out option fills both the read and the connect time-outs.
    m_options.SetParameter(Opt::AgentReadTimeOut, std::int32_t{7000});
    m_options.SetParameter(Opt::AcceptedTypes, "bitmap|dir");
    const auto capabilities = TSiteWalkerCapabilities::Create(m_options);
    EXPECT_EQ(capabilities.TimeOutRead, 7000);
    EXPECT_EQ(capabilities.TimeOutConnect, 7000);
    EXPECT_EQ(capabilities.WalkerDefaultMaxPage, 20);
    EXPECT_EQ(capabilities.AgentMaxRedirects, 20);
    EXPECT_TRUE(capabilities.AgentHandleSSL);
    EXPECT_EQ(capabilities.AcceptedTypes, "bitmap|dir");
    EXPECT_EQ(capabilities.Clone(), capabilities);
}

TEST_F(CapabilitiesTest, RefreshTakesSessionGroupChangesButKeepsThePerSiteGroup)
{
    auto capabilities = TSiteWalkerCapabilities::Create(m_options);
    m_options.SetParameter(Opt::AgentFurtiveMode, true);
    m_options.SetParameter(Opt::SiteSlow, false);
    m_options.SetParameter(Opt::WalkerDefaultMaxPage, std::int32_t{80});
    m_options.SetParameter(Opt::AgentHandleSSL, false);
    // A refresh picks up AgentFurtiveMode and SiteSlow but keeps the existing WalkerDefaultMaxPage
    // and AgentHandleSSL. A fresh Create, by contrast, sees the new 80.
    capabilities.RefreshAgentSettings(m_options);
    EXPECT_TRUE(capabilities.AgentFurtiveMode);
    EXPECT_FALSE(capabilities.SiteSlow);
    EXPECT_EQ(capabilities.WalkerDefaultMaxPage, 20);
    EXPECT_TRUE(capabilities.AgentHandleSSL);
    EXPECT_EQ(TSiteWalkerCapabilities::Create(m_options).WalkerDefaultMaxPage, 80);
}

TEST_F(CapabilitiesTest, RedirectLimitKeepsTheLowEightBits)
{
    m_options.SetParameter(Opt::AgentMaxRedirects, std::int32_t{300});
    // The limit keeps only the low eight bits: 300 - 256 = 44.
    EXPECT_EQ(TSiteWalkerCapabilities::Create(m_options).AgentMaxRedirects, 44);
}

TEST_F(CapabilitiesTest, ProxyOptionsComeFromTheStore)
{
    m_options.SetParameter(Opt::ProxyUse, true);
    m_options.SetParameter(Opt::ProxyServer, "proxy.example");
    m_options.SetParameter(Opt::ProxyPassword, "pw");
    const auto proxy = TSiteWalkerProxyOptions::Create(m_options);
    EXPECT_TRUE(proxy.ProxyUse);
    EXPECT_EQ(proxy.ProxyServer, "proxy.example");
    EXPECT_EQ(proxy.ProxyPassword, "pw");
    // No port was set, so the default of 8080 applies.
    EXPECT_EQ(proxy.ProxyPort, 8080);
}

}  // namespace
