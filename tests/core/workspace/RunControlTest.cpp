// Whole runs of a session against sites served on 127.0.0.1.
#include "core/crawl/SiteStatus.h"
#include "core/crawl/SiteWalker.h"
#include "core/workspace/ThreadWait.h"
#include "support/TestClocks.h"
#include "support/TestSite.h"
#include "support/WorkspaceHarness.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <memory>
#include <thread>

using namespace skiffmark;
using namespace skiffmark::test;

namespace {

// Three pages per site, the home page and name1/name2.html, plus an image and a mail link;
// outsideLink is appended to the home page.
void SmallSite(TTestSite &site, const std::string &name, const std::string &outsideLink = "")
{
    site.Html("/", "<a href=\"" + name + "1.html\">1</a><a href=\"" + name + "2.html\">2</a>" + outsideLink);
    site.Html("/" + name + "1.html", "<img src=\"" + name + ".png\">");
    site.Html("/" + name + "2.html", "<a href=\"mailto:" + name + "@mail.example\">mail</a>");
    site.Start();
}

// A pump that counts how often the waiting thread let pending calls run.
class TCountingPump final : public TMessagePump {
public:
    // Counts each call and ignores the duration.
    void LetPendingRun(std::chrono::milliseconds) override { ++served; }
    int served = 0;
};

TEST(RunControlTest, WaitForThreadsToEndServesThePumpUntilNoThreadRuns)
{
    TCountingPump pump;
    int running = 3;
    WaitForThreadsToEnd(
        pump, [&] { return running-- > 0; }, std::chrono::milliseconds(20));
    EXPECT_EQ(pump.served, 3);

    TCountingPump idle;
    WaitForThreadsToEnd(
        idle, [] { return false; }, std::chrono::milliseconds(20), std::chrono::hours(1));
    EXPECT_EQ(idle.served, 0);
}

TEST(RunControlTest, SeveralSitesWalkedAtOnceWithReportedSitesAppended)
{
    TWorkspaceHarness harness;
    // With site depth 1, d, linked only from a's home page, is appended as the fourth row at level
    // 1 and walked too.
    harness.Set("WalkerDefaultDepthSite", std::int32_t{1});
    TTestSite a, b, c, d;
    // d is started first because its URL goes into a's home page.
    SmallSite(d, "d");
    SmallSite(a, "a", "<a href=\"" + d.URL("/") + "\">elsewhere</a>");
    SmallSite(b, "b");
    SmallSite(c, "c");
    // Only a, b and c are added by hand.
    for (TTestSite *site : {&a, &b, &c})
        ASSERT_TRUE(harness.Add(site->URL("/")));

    ASSERT_TRUE(harness.RunToEnd());
    TWorkspace &workspace = harness.Workspace();
    ASSERT_EQ(workspace.SiteList().RowCount(), 4u);
    EXPECT_EQ(workspace.SiteList().Row(3).cells[0], d.URL("/"));
    EXPECT_EQ(workspace.SiteList().Row(3).site->Level, 1);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(workspace.SiteList().Row(i).site->Status, kStatusTerminated) << i;
        // Column 9 of each row shows the status text.
        EXPECT_EQ(workspace.SiteList().Row(i).cells[9], "terminated");
        // Three pages per site, so 4 sites give the 12 pages of the end dialog.
        EXPECT_EQ(workspace.SiteList().Row(i).site->PagesVisited, 3);
    }
    EXPECT_EQ(d.CountRequests("GET", "/d2.html"), 1);  // the reported site was walked too
    EXPECT_TRUE(workspace.Flags().RunEnded);
    EXPECT_FALSE(workspace.Status().Commands().Execute);
    // Both commands are off once the run has ended.
    EXPECT_FALSE(workspace.Status().Commands().AddSite);
    // Banners frame the run's lines in the log.
    const TSessionLog &log = workspace.Log();
    ASSERT_GE(log.Count(), 6u);
    // The banners are expected on the second line and on the second-to-last one.
    EXPECT_EQ(log.Line(1), "** EXECUTION BEGIN");
    EXPECT_EQ(log.Line(log.Count() - 2), "** EXECUTION END");
    // The end dialog counts sites, pages and results.
    const TTaskDialog &end = harness.UI().dialogs.back();
    EXPECT_EQ(end.instruction, "Operation completed");
    // "\\n" puts a backslash and an n into the expected text, so the dialog's content must hold
    // these two characters, not a line break.
    EXPECT_EQ(end.content, "Skiffmark has walked trought 4 sites and 12 pages has been scanned.\\n\\nThe total number "
                           "of collected URLs is : " +
                               std::to_string(workspace.Results().Count()) + ".");
    EXPECT_EQ(workspace.Status().Statistics().Stat(kSitesTerminated).Value(), 4);
    EXPECT_EQ(workspace.Status().StatusBar().state, "terminated");
}

TEST(RunControlTest, SessionOfFinishedSitesEndsAtTheFirstTick)
{
    TWorkspaceHarness harness;
    harness.Add("http://done.example/");
    // const_cast marks the only site terminated before the run, leaving nothing to walk.
    const_cast<TSiteRow &>(harness.Workspace().SiteList().Row(0)).site->Status = kStatusTerminated;
    ASSERT_TRUE(harness.RunToEnd(std::chrono::seconds(10)));
    EXPECT_EQ(harness.UI().dialogs.back().instruction, "Operation completed");
    // Exactly 6 log lines, none for any walk.
    EXPECT_EQ(harness.Workspace().Log().Count(), 6u);
}

TEST(RunControlTest, DispatchStaysWithinTheThreadBudget)
{
    TWorkspaceHarness harness;
    harness.Set("ThreadsMax", std::int32_t{10});
    // 3 threads already counted against a budget of 10 leave room for 10 - 3 = 7 walkers out of
    // the 12 sites.
    harness.Workspace().RunController().SetThreadCounter([] { return 3; });
    TTestSite slow;
    TGate gate;  // the walkers stay busy for as long as the test looks
    slow.Handler("/", [wait = gate.Waiter()](const httplib::Request &, httplib::Response &response) {
        wait();
        response.set_content("slow", "text/html");
    });
    slow.Start();
    for (int i = 0; i < 12; ++i)
        harness.Add("http://127.0.0.1:" + std::to_string(slow.Port()) + "/s" + std::to_string(i) + "/");
    ASSERT_TRUE(harness.Workspace().RunController().ExecuteRun());
    harness.Workspace().RunController().DispatchWalkers();
    int started = 0;
    for (std::size_t i = 0; i < harness.Workspace().SiteList().RowCount(); ++i)
        started += harness.Workspace().SiteList().Row(i).site->Status == kStatusWalking ? 1 : 0;
    EXPECT_EQ(started, 7);
    // StopRun(true) asks for confirmation; the queued Yes answers it.
    harness.UI().answers.push_back({kAnswerYes, false});
    harness.Workspace().RunController().StopRun(true);
    EXPECT_TRUE(harness.Workspace().Flags().RunEnded);
}

TEST(RunControlTest, SitesAndWalkersAreFreedWhenTheWorkspaceGoesDuringAWalk)
{
    TTestSite slow;
    TGate gate;
    // Shared and atomic because the handler runs on the server's thread while the test polls it.
    auto entered = std::make_shared<std::atomic<bool>>(false);
    slow.Handler("/", [wait = gate.Waiter(), entered](const httplib::Request &, httplib::Response &response) {
        *entered = true;
        wait();
        response.set_content("slow", "text/html");
    });
    slow.Start();
    // A weak_ptr, so the test's own reference does not keep the site alive.
    std::weak_ptr<TSiteItem> site;
    {
        auto harness = std::make_unique<TWorkspaceHarness>();
        harness->Add("http://127.0.0.1:" + std::to_string(slow.Port()) + "/");
        ASSERT_TRUE(harness->Workspace().RunController().ExecuteRun());
        harness->Workspace().RunController().DispatchWalkers();
        site = harness->Workspace().SiteList().Row(0).site;
        // The walker is inside its first request when the workspace goes.
        while (!*entered)
            harness->Loop().LetPendingRun(std::chrono::milliseconds(5));
        // The workspace is destroyed while the walker is still waiting on the page.
        harness.reset();
    }
    // The walker can only finish once the gate opens; WaitForAllThreads bounds the wait.
    gate.Open();
    ASSERT_TRUE(TSiteWalker::WaitForAllThreads(std::chrono::minutes(5)));
    EXPECT_TRUE(site.expired()) << "the site and its walker kept each other alive";
}

class RunStopTest : public testing::TestWithParam<bool> {};

TEST_P(RunStopTest, StopCancelsWaitingSitesAndEndsTheWalks)
{
    // Both values of "ThreadsForce" must give the same outcome.
    const bool force = GetParam();
    TWorkspaceHarness harness;
    harness.Set("ThreadsForce", force);
    harness.Set("ThreadsMax", std::int32_t{4});
    // Ten minutes of read time-out and pages that do not answer while the
    // test looks: only the stop can end these walks.
    harness.Set("AgentReadTimeOut", std::int32_t{600000});
    harness.Workspace().RunController().SetThreadCounter([] { return 1; });
    TTestSite slow;
    TGate gate;
    for (int i = 0; i < 6; ++i) {
        slow.Handler("/s" + std::to_string(i) + "/",
                     [wait = gate.Waiter()](const httplib::Request &, httplib::Response &response) {
                         wait();
                         response.set_content("<a href=\"next.html\">", "text/html");
                     });
    }
    slow.Start();
    for (int i = 0; i < 6; ++i)
        harness.Add("http://127.0.0.1:" + std::to_string(slow.Port()) + "/s" + std::to_string(i) + "/");
    ASSERT_TRUE(harness.Workspace().RunController().ExecuteRun());
    harness.Workspace().RunController().ThreadManagerTick();
    // Waits until at least one walker has reached the site.
    harness.Loop().RunUntil([&] { return !slow.Requests().empty(); }, std::chrono::milliseconds(50), nullptr);

    // A No leaves the run going.
    harness.UI().answers.push_back({kAnswerNo, false});
    harness.Workspace().RunController().StopRun(true);
    EXPECT_TRUE(harness.Workspace().Flags().Running);  // not confirmed

    harness.UI().answers.push_back({kAnswerYes, false});
    harness.Workspace().RunController().StopRun(true);
    // The gate is still closed: StopRun returned without any page having answered.
    EXPECT_FALSE(gate.IsOpen());  // the stop did not wait for the pages
    EXPECT_TRUE(harness.Workspace().Flags().RunEnded);
    // A walker that was asked to stop unlinks itself just after showing its last status.
    harness.Loop().RunUntil([] { return TSiteWalker::RunningThreads() == 0; }, std::chrono::milliseconds(50), nullptr);
    for (std::size_t i = 0; i < harness.Workspace().SiteList().RowCount(); ++i) {
        const TSiteItem &site = *harness.Workspace().SiteList().Row(i).site;
        EXPECT_EQ(site.Status, kStatusCanceled) << i;
        // Each site ends canceled and no longer has a walker.
        EXPECT_EQ(site.Walker(), nullptr) << i;
    }
    EXPECT_EQ(harness.Workspace().RunController().StopProgress(), 100);
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutForce, RunStopTest, testing::Values(false, true));

TEST(RunControlTest, ThreadWarningCanSendToTheOptionsThenGoOnOrAbort)
{
    TWorkspaceHarness harness;
    // With the alert on and ThreadsMax at 80, ExecuteRun shows the thread warning before starting.
    harness.Set("AlertOnThreads", true);
    harness.Set("ThreadsMax", std::int32_t{80});
    harness.Add("http://done.example/");
    harness.UI().answers.push_back({kFirstCommandButton + 2, false});  // Abort
    EXPECT_FALSE(harness.Workspace().RunController().ExecuteRun());
    EXPECT_FALSE(harness.Workspace().Flags().Running);

    harness.UI().answers.push_back({kFirstCommandButton, false});     // Modify: the options open
    // The true flag is the "never again" choice, which turns "AlertOnThreads" off, as checked
    // below.
    harness.UI().answers.push_back({kFirstCommandButton + 1, true});  // then keep it, and never again
    EXPECT_TRUE(harness.Workspace().RunController().ExecuteRun());
    // Modify opened the options once, at the threads page, and the warning came back for the next
    // answer.
    EXPECT_EQ(harness.UI().optionPages, std::vector<std::string>{"threads"});
    EXPECT_EQ(harness.UI().dialogs.back().alertCode, "INF005");
    EXPECT_FALSE(harness.Options().Boolean(Opt::AlertOnThreads));
    // Ends the run that was started, without confirmation.
    harness.Workspace().RunController().StopRun(false, false);
}

}  // namespace

TEST(RunControlTest, TheRunsTimeAndRatesStandStillOnceItEnded)
{
    // Every look at the clock moves it on a minute: a run lasts as long as
    // the refreshes it took, and anything that still looks after its end moves.
    TSteppingClock clock(std::chrono::minutes(1));
    TWorkspaceHarness harness;
    TTestSite site;
    SmallSite(site, "a");
    ASSERT_TRUE(harness.Add(site.URL("/")));
    // The clock is set before the run so all of the run's timing reads it.
    harness.Workspace().RunController().SetClock(clock);
    ASSERT_TRUE(harness.RunToEnd());
    TWorkspace &workspace = harness.Workspace();
    const std::string time = workspace.Status().StatusBar().time;
    const std::int32_t pagesPerHour = workspace.Status().Statistics().Stat(kPagesPerHour).Value();
    // Each refresh during the run moved the clock a minute, so the time and rate are not zero.
    ASSERT_NE(time, "0:00:00");
    ASSERT_GT(pagesPerHour, 0);
    // Each of these refreshes would move the clock another minute if the ended run still read it.
    for (int refresh = 0; refresh < 5; ++refresh)
        workspace.Status().RefreshMainWindow();  // as the window does while the end dialog stays open
    EXPECT_EQ(workspace.Status().StatusBar().time, time);
    EXPECT_EQ(workspace.Status().Statistics().Stat(kPagesPerHour).Value(), pagesPerHour);
    EXPECT_FALSE(workspace.Status().StatusBar().timeEnabled);
}
