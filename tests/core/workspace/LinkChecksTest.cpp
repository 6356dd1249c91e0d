// The collected links' statuses in whole runs against sites on 127.0.0.1:
// the walkers' own pages, the checks of the other links, "Check again" and a
// stop during the checks.
#include "core/crawl/SiteStatus.h"
#include "support/TestSite.h"
#include "support/WorkspaceHarness.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <optional>

using namespace skiffmark;
using namespace skiffmark::test;

namespace {

// No server listens on port 1 of this machine: a connection there is refused.
const std::string kClosedPort = "http://127.0.0.1:1/nothing.html";

// Pages of 200, 404 and 500 that the walker fetches, images it does not, two
// mail addresses and a link to a closed port.
void BrokenLinksSite(TTestSite &site)
{
    // ok.png is shown both here and on ok.html, so two walked pages carry the same image; the
    // request counts below depend on that.
    site.Html("/", "<a href=\"ok.html\">ok</a><a href=\"gone.html\">gone</a><a href=\"error.html\">error</a>"
                   "<img src=\"ok.png\"><img src=\"missing.png\"><img src=\"broken.png\">"
                   "<a href=\"mailto:someone@mail.example\">mail</a><a href=\"mailto:not..an@address\">bad</a>"
                   "<a href=\"" +
                       kClosedPort + "\">closed</a><a href=\"moved.html\">moved</a>");
    site.Html("/ok.html", "<img src=\"ok.png\">");
    site.Page("/gone.html", {404, "gone"});
    // A 301 to target.html, so the moved.html row expects the answer found at the end of the
    // redirect, not the 301 itself.
    site.Redirect("/moved.html", "/target.html", 301);
    site.Html("/target.html", "moved here");
    site.Page("/error.html", {500, "error"});
    site.Page("/ok.png", {200, "png", "image/png"});
    site.Page("/missing.png", {404, "missing", "text/html"});
    site.Page("/broken.png", {500, "broken", "text/html"});
    // Pages are registered before Start, but Page can still replace an answer while the site runs,
    // as the "Check again" test does.
    site.Start();
}

// Linear search by item text; nullopt when no row holds it. Callers that dereference with * rely
// on the item having been collected.
std::optional<std::size_t> RowOf(const TResultStore &results, const std::string &item)
{
    for (std::size_t row = 0; row < results.Count(); ++row) {
        if (results.Item(row) == item)
            return row;
    }
    return std::nullopt;
}

// Adds both methods, so an expected value of 1 means one request in all, whichever method the
// check chose.
int Requests(const TTestSite &site, const std::string &path)
{
    return site.CountRequests("HEAD", path) + site.CountRequests("GET", path);
}

}  // namespace

TEST(LinkChecksTest, EveryCollectedLinkGetsItsStatusAndWalkedPagesAreNotCheckedAgain)
{
    TWorkspaceHarness harness;
    // The checks are off unless this option is set, as the next test shows.
    harness.Set("CheckCollectedLinks", true);
    TTestSite site;
    BrokenLinksSite(site);
    ASSERT_TRUE(harness.Add(site.URL("/")));
    ASSERT_TRUE(harness.RunToEnd());
    const TResultStore &results = harness.Workspace().Results();

    struct TExpected {
        std::string item;
        TLinkStatusClass kind;
        int code;
        // True when the status comes from the walker's own fetch of the page rather than from a
        // separate check of the link.
        bool walked;
    };
    const TExpected kCases[] = {
        {site.URL("/ok.html"), TLinkStatusClass::Success, 200, true},
        {site.URL("/gone.html"), TLinkStatusClass::ClientError, 404, true},
        {site.URL("/error.html"), TLinkStatusClass::ServerError, 500, true},
        {site.URL("/moved.html"), TLinkStatusClass::Success, 200, true},  // the redirect followed
        {site.URL("/ok.png"), TLinkStatusClass::Success, 200, false},
        {site.URL("/missing.png"), TLinkStatusClass::ClientError, 404, false},
        {site.URL("/broken.png"), TLinkStatusClass::ServerError, 500, false},
        {"mailto:someone@mail.example", TLinkStatusClass::Success, 0, false},
        {"mailto:not..an@address", TLinkStatusClass::Failure, 0, false},
        {kClosedPort, TLinkStatusClass::Failure, 0, false},
    };
    // SCOPED_TRACE puts the item into every failure message, and ASSERT_TRUE ends the test at the
    // first item that has no row.
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.item);
        const auto row = RowOf(results, c.item);
        ASSERT_TRUE(row.has_value());
        const TLinkStatus status = results.LinkStatusOf(*row);
        EXPECT_EQ(status.state, TLinkCheckState::Checked);
        EXPECT_EQ(ClassOf(status), c.kind);
        EXPECT_EQ(status.code, c.code);
        EXPECT_EQ(status.walked, c.walked);
    }
    // A walked page keeps the content type of the walker's own fetch.
    EXPECT_EQ(results.LinkStatusOf(*RowOf(results, site.URL("/ok.html"))).contentType, "text/html");
    // Where the redirect led, in one hop.
    const TLinkStatus moved = results.LinkStatusOf(*RowOf(results, site.URL("/moved.html")));
    EXPECT_EQ(moved.finalURL, site.URL("/target.html"));
    EXPECT_EQ(moved.hops, 1);
    EXPECT_EQ(results.LinkStatusOf(*RowOf(results, "mailto:not..an@address")).failure, TLinkFailure::BadMailAddress);
    // kClosedPort is refused at connection time, so it fails with no HTTP code.
    EXPECT_EQ(results.LinkStatusOf(*RowOf(results, kClosedPort)).failure, TLinkFailure::Refused);
    // The walker's own requests, and one check for each image however many pages show it.
    EXPECT_EQ(site.CountRequests("HEAD", "/ok.html"), 1);
    // One HEAD and one GET, both from the walker; a separate check of the walked page would push
    // one of these to 2.
    EXPECT_EQ(site.CountRequests("GET", "/ok.html"), 1);
    EXPECT_EQ(site.CountRequests("HEAD", "/gone.html"), 1);
    // Shown on two pages, checked once.
    EXPECT_EQ(Requests(site, "/ok.png"), 1);
    EXPECT_EQ(Requests(site, "/missing.png"), 1);
    // Items, not rows: the statistics and the status bar say it when the run ended.
    const TStatistics &statistics = harness.Workspace().Status().Statistics();
    // The 10 cases above plus target.html make 11.
    EXPECT_EQ(statistics.Stat(kLinksChecked).Value(), 11);  // the redirect's target is a link too
    // Broken: gone.html, error.html, missing.png, broken.png, the bad mail address and the closed
    // port, 6 in all.
    EXPECT_EQ(statistics.Stat(kLinksBroken).Value(), 6);
    EXPECT_EQ(statistics.Stat(kLinksPending).Value(), 0);
    EXPECT_EQ(harness.Workspace().Status().StatusBar().state, "terminated");
    // Nothing is left in the queue once the run is over.
    EXPECT_EQ(harness.Workspace().LinkChecksWaiting(), 0u);
}

TEST(LinkChecksTest, WithTheOptionOffNothingIsCheckedNorAsked)
{
    // No "CheckCollectedLinks" here, so the harness's default leaves the checks off.
    TWorkspaceHarness harness;
    TTestSite site;
    BrokenLinksSite(site);
    ASSERT_TRUE(harness.Add(site.URL("/")));
    ASSERT_TRUE(harness.RunToEnd());
    const TResultStore &results = harness.Workspace().Results();
    // At least the 10 collected items must be there, so the loop below is not empty.
    ASSERT_GE(results.Count(), 10u);
    for (std::size_t row = 0; row < results.Count(); ++row) {
        SCOPED_TRACE(results.Item(row));
        // Each status stays equal to a default-built TLinkStatus.
        EXPECT_EQ(results.LinkStatusOf(row), TLinkStatus());
    }
    EXPECT_EQ(Requests(site, "/ok.png"), 0);
    EXPECT_EQ(Requests(site, "/missing.png"), 0);
    EXPECT_EQ(results.CheckedItems(), 0u);
}

TEST(LinkChecksTest, CheckAgainAsksOnceMoreAndTakesTheNewAnswer)
{
    TWorkspaceHarness harness;
    harness.Set("CheckCollectedLinks", true);
    TTestSite site;
    BrokenLinksSite(site);
    ASSERT_TRUE(harness.Add(site.URL("/")));
    ASSERT_TRUE(harness.RunToEnd());
    TWorkspace &workspace = harness.Workspace();
    const TResultStore &results = workspace.Results();
    // Rows are taken before the check and reused after it, so checking again must leave each item
    // in its row.
    const std::size_t missing = *RowOf(results, site.URL("/missing.png"));
    const std::size_t mail = *RowOf(results, "mailto:someone@mail.example");
    ASSERT_EQ(results.LinkStatusOf(missing).code, 404);

    // The image came back; a run is over, the check runs all the same.
    site.Page("/missing.png", {200, "png", "image/png"});
    std::vector<std::size_t> rows{missing, mail};
    if (const auto page = RowOf(results, site.URL("/ok.html")))
        rows.push_back(*page);
    // All 3 rows are accepted.
    EXPECT_EQ(workspace.CheckResultsAgain(rows), 3u);
    EXPECT_EQ(results.LinkStatusOf(missing).state, TLinkCheckState::Pending);
    // 2 pending: missing.png and ok.html; the mail row is not counted.
    EXPECT_EQ(workspace.Status().Statistics().Stat(kLinksPending).Value(), 2);
    EXPECT_EQ(workspace.Status().StatusBar().state, "checking links... 2 pending");
    EXPECT_EQ(results.LinkStatusOf(mail).state, TLinkCheckState::Checked);  // syntax only: at once
    // The run is over, so nothing else ticks the run controller; the test ticks it on each round
    // until no check waits.
    harness.Loop().RunUntil([&] { return workspace.LinkChecksWaiting() == 0; }, std::chrono::milliseconds(250),
                            [&] { workspace.RunController().ThreadManagerTick(); });
    const TLinkStatus answered = results.LinkStatusOf(missing);
    EXPECT_EQ(answered.state, TLinkCheckState::Checked);
    EXPECT_EQ(answered.code, 200);
    EXPECT_FALSE(answered.walked);
    // One check in the first run and one now.
    EXPECT_EQ(Requests(site, "/missing.png"), 2);
    EXPECT_EQ(workspace.Status().Statistics().Stat(kLinksPending).Value(), 0);
    EXPECT_EQ(workspace.Status().StatusBar().state, "terminated");
    // A walked page checked again is checked as any link.
    EXPECT_FALSE(results.LinkStatusOf(*RowOf(results, site.URL("/ok.html"))).walked);
    // Items that cannot be checked are not asked.
    EXPECT_FALSE(TWorkspace::IsCheckableLink("ftp://files.example/a.zip"));
    // The scheme is matched without regard to case; ftp is not checkable.
    EXPECT_TRUE(TWorkspace::IsCheckableLink("HTTPS://files.example/a.zip"));
}

TEST(LinkChecksTest, StoppingTheRunEndsTheChecksStillWaiting)
{
    TWorkspaceHarness harness;
    harness.Set("CheckCollectedLinks", true);
    TTestSite site;
    TGate gate;
    site.Html("/", "<img src=\"slow.png\"><img src=\"ok.png\">");
    site.Page("/ok.png", {200, "png", "image/png"});
    // The handler blocks until the gate opens, so slow.png cannot be answered during the test.
    site.Handler("/slow.png", [wait = gate.Waiter()](const httplib::Request &, httplib::Response &response) {
        wait();
        response.status = 200;
    });
    site.Start();
    ASSERT_TRUE(harness.Add(site.URL("/")));
    TWorkspace &workspace = harness.Workspace();
    // ExecuteRun instead of RunToEnd: the test drives the ticks itself and stops the run by hand.
    ASSERT_TRUE(workspace.RunController().ExecuteRun());
    const TResultStore &results = workspace.Results();
    // The walk is over, the slow image is still being checked: the run goes on.
    harness.Loop().RunUntil(
        [&] {
            const auto ok = RowOf(results, site.URL("/ok.png"));
            // Waits until no site is active and ok.png has its 200, so only slow.png can still be
            // waiting.
            return workspace.RunController().CountActiveSites() == 0 && ok && results.LinkStatusOf(*ok).code == 200;
        },
        std::chrono::milliseconds(50), [&] { workspace.RunController().ThreadManagerTick(); });
    // One more tick after the walk is over: the run still counts as running because a check waits.
    workspace.RunController().ThreadManagerTick();
    EXPECT_TRUE(workspace.Flags().Running);
    const std::size_t slow = *RowOf(results, site.URL("/slow.png"));
    EXPECT_EQ(results.LinkStatusOf(slow).state, TLinkCheckState::Pending);
    EXPECT_EQ(workspace.LinkChecksWaiting(), 1u);

    workspace.RunController().StopRun(false, false);
    EXPECT_FALSE(workspace.Flags().Running);
    EXPECT_TRUE(workspace.Flags().RunEnded);
    // The pending status goes back to a default TLinkStatus rather than staying Pending.
    EXPECT_EQ(results.LinkStatusOf(slow), TLinkStatus());
    EXPECT_EQ(workspace.LinkChecksWaiting(), 0u);
    EXPECT_EQ(results.PendingItems(), 0u);
    // Lets the blocked handler return so the site can shut down.
    gate.Open();
}
