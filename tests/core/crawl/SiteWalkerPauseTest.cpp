// Walks of sites served on 127.0.0.1 whose servers ask for a pause (429,
// 503): as long as Retry-After says, backing off without it, ending the walk
// when asked for too long, and a stop that ends the pause at once. The clock
// moves on by each pause: no test waits for one.
#include "core/crawl/SiteStatus.h"
#include "core/crawl/SiteWalker.h"
#include "core/i18n/Messages.h"
#include "support/TestClocks.h"
#include "support/TestSite.h"
#include "support/WalkHarness.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <memory>

using namespace skiffmark;
using namespace skiffmark::test;
using std::chrono::milliseconds;
using std::chrono::seconds;

namespace {

using THeaders = std::vector<std::pair<std::string, std::string>>;

// Answers its first `refusals` requests with status and headers, then the page.
TTestSite::THandler RefusingFirst(int refusals, int status, THeaders headers, std::string page)
{
    // The count sits behind a shared_ptr so that every copy of the handler shares one counter, and
    // it is atomic because the server may run requests on several threads at once.
    auto served = std::make_shared<std::atomic<int>>(0);
    return [=](const httplib::Request &, httplib::Response &response) {
        // HEAD and GET requests alike take a number here, and fetch_add returns the value before
        // the add: with refusals 2, requests 0 and 1 are refused and request 2 onwards gets the
        // page.
        if (served->fetch_add(1) < refusals) {
            response.status = status;
            // Every refusal carries the same headers, so a Retry-After given here comes with each
            // refused request.
            for (const auto &[name, value] : headers)
                response.set_header(name, value);
            response.set_content("busy", "text/plain");
            return;
        }
        response.status = 200;
        response.set_content(page, "text/html");
    };
}

// Turns whole seconds into the milliseconds that the clock's Pauses() is compared with, so that
// expectations can be written in seconds: {1, 2} becomes {1000 ms, 2000 ms}.
std::vector<milliseconds> Seconds(std::initializer_list<int> values)
{
    std::vector<milliseconds> pauses;
    for (const int value : values)
        pauses.push_back(seconds(value));
    return pauses;
}

class SiteWalkerPauseTest : public testing::Test {
protected:
    void SetUp() override
    {
        SetLanguage(kLanguageEnglish);
        harness.Set("WalkerDefaultDepthSite", std::int32_t{0});
        // Walks in this fixture go through this clock, which records each pause instead of waiting
        // for it. Tests with several cases build their own clock and harness for each case, so
        // that pauses and request counts start empty for every case.
        harness.clock = &clock;
    }
    int Fetches(const std::string &path) const
    {
        // Both methods are counted because the walker asks for a page's header with HEAD before it
        // asks for the page with GET.
        return site.CountRequests("HEAD", path) + site.CountRequests("GET", path);
    }
    std::shared_ptr<TSiteItem> Walk()
    {
        // The site starts only here, so a test must register its handlers before calling Walk.
        site.Start();
        auto record = harness.MakeSite(site.URL("/"));
        harness.Walk(record, host);
        return record;
    }
    bool RowWaitedForHost() const
    {
        // images holds the statuses the walk's row went through, in order; the host was waited for
        // if that status shows up at least once.
        const auto &images = harness.row.images;
        return std::count(images.begin(), images.end(), kStatusWaitingForHost) > 0;
    }

    TPauseRecordingClock clock;
    TWalkHarness harness;
    TTestSite site;
    TRecordingHost host;
};

TEST_F(SiteWalkerPauseTest, RetryAfterPausesTheHostThenAsksAgainWithoutCountingAnAttempt)
{
    struct TCase {
        const char *name;
        int status;
        THeaders headers;
        int seconds;
        const char *logged;
    };
    const TCase kCases[] = {
        {"429 with seconds", 429, {{"Retry-After", "120"}}, 120, "120 s (status 429, Retry-After: 120)"},
        {"429 with a date",
         429,
         {{"Date", "Sun, 06 Nov 1994 08:49:37 GMT"}, {"Retry-After", "Sun, 06 Nov 1994 08:51:07 GMT"}},
         90,
         "90 s (status 429, Retry-After: Sun, 06 Nov 1994 08:51:07 GMT)"},
        {"503 with seconds", 503, {{"Retry-After", "600"}}, 600, "600 s (status 503, Retry-After: 600)"},
    };
    // Two equal pauses are expected in each case because the page is refused twice: the first
    // HEAD, then the HEAD asked again after the pause.
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        TPauseRecordingClock rowClock;
        TWalkHarness rowHarness;
        rowHarness.clock = &rowClock;
        rowHarness.Set("WalkerDefaultDepthSite", std::int32_t{0});
        rowHarness.Set("AgentRetry", std::int32_t{0});  // the retry after the pause is not an attempt
        TTestSite rowSite;
        rowSite.Html("/", R"(<a href="/b.html">b</a>)");
        // The counter sees HEAD, HEAD, HEAD, GET: the first two are refused, and the third HEAD
        // and the GET are served. That gives the three HEADs and one GET checked below.
        rowSite.Handler("/b.html", RefusingFirst(2, c.status, c.headers, "<p>b</p>"));
        rowSite.Start();
        TRecordingHost rowHost;
        auto record = rowHarness.MakeSite(rowSite.URL("/"));
        rowHarness.Walk(record, rowHost);

        // In the date case the pause is Retry-After minus the Date header, 08:51:07 minus
        // 08:49:37, which is 90 s.
        EXPECT_EQ(rowClock.Pauses(), Seconds({c.seconds, c.seconds}));
        // Refused twice (the header request, then again), then fetched.
        EXPECT_EQ(rowSite.CountRequests("HEAD", "/b.html"), 3);
        EXPECT_EQ(rowSite.CountRequests("GET", "/b.html"), 1);
        EXPECT_EQ(record->Status, kStatusTerminated);
        EXPECT_EQ(record->PagesVisited, 2);
        EXPECT_TRUE(rowHost.LogHas(rowSite.URL("/b.html") + " : the server asks for a pause of " + c.logged +
                                   ": its host is waited for, then asked again"));
        const auto &images = rowHarness.row.images;
        EXPECT_GT(std::count(images.begin(), images.end(), kStatusWaitingForHost), 0);
        // The last status shown is terminated, so waiting for the host was only a passing state of
        // the row.
        EXPECT_EQ(images.back(), kStatusTerminated);
    }
}

TEST_F(SiteWalkerPauseTest, WithoutRetryAfterTheHostsPausesDoubleUpToAMinuteAndASuccessResetsThem)
{
    harness.Set("AgentRetry", std::int32_t{10});
    // With no Retry-After, the pause doubles from 1 s on each of the eight refusals: 1, 2, 4, 8,
    // 16, 32, and then 64 is capped to 60 twice. The success of / resets it, so the two refusals
    // of /b.html start again at 1, 2. AgentRetry 10 leaves room for eight backed-off attempts.
    site.Handler("/", RefusingFirst(8, 429, {}, R"(<a href="/b.html">b</a>)"));
    // An unreadable Retry-After is no Retry-After.
    site.Handler("/b.html", RefusingFirst(2, 503, {{"Retry-After", "soon"}}, "<p>b</p>"));
    auto record = Walk();

    EXPECT_EQ(clock.Pauses(), Seconds({1, 2, 4, 8, 16, 32, 60, 60, 1, 2}));
    EXPECT_EQ(site.CountRequests("GET", "/b.html"), 1);
    EXPECT_EQ(record->Status, kStatusTerminated);
    EXPECT_TRUE(host.LogHas(site.URL("/") + " : status 429 without a usable Retry-After: its host is waited for 60 s "
                                            "before it is asked again"));
    EXPECT_TRUE(RowWaitedForHost());
}

TEST_F(SiteWalkerPauseTest, BackedOffAttemptsCountAgainstTheRetries)
{
    // One retry allows two attempts of b, each refused with 429 and no Retry-After, which gives
    // pauses of 1 s then 2 s. After that b is given up without a GET, and the walk still reaches
    // c.
    harness.Set("AgentRetry", std::int32_t{1});
    site.Html("/", R"(<a href="/b.html">b</a> <a href="/c.html">c</a>)");
    site.Page("/b.html", {429, "busy", "text/plain"});
    site.Html("/c.html", "<p>c</p>");
    auto record = Walk();

    // Two attempts of b, each followed by the host's pause (c comes after).
    EXPECT_EQ(site.CountRequests("HEAD", "/b.html"), 2);
    EXPECT_EQ(site.CountRequests("GET", "/b.html"), 0);
    EXPECT_EQ(clock.Pauses(), Seconds({1, 2}));
    EXPECT_EQ(site.CountRequests("GET", "/c.html"), 1);
    EXPECT_EQ(record->Status, kStatusTerminated);
}

TEST_F(SiteWalkerPauseTest, AnAskLongerThanTenMinutesEndsTheWalkTerminated)
{
    struct TCase {
        const char *name;
        bool startPage;
        THeaders headers;
        const char *logged;
    };
    const TCase kCases[] = {
        {"start page, seconds", true, {{"Retry-After", "601"}}, "601 s (status 429, Retry-After: 601)"},
        {"later page, a date",
         false,
         {{"Date", "Sun, 06 Nov 1994 08:49:37 GMT"}, {"Retry-After", "Sun, 06 Nov 1994 09:49:37 GMT"}},
         "3600 s (status 429, Retry-After: Sun, 06 Nov 1994 09:49:37 GMT)"},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        TPauseRecordingClock rowClock;
        TWalkHarness rowHarness;
        rowHarness.clock = &rowClock;
        rowHarness.Set("WalkerDefaultDepthSite", std::int32_t{0});
        rowHarness.Set("AgentRetry", std::int32_t{3});
        TTestSite rowSite;
        const std::string links = R"(<a href="/b.html">b</a> <a href="/c.html">c</a>)";
        const std::string asking = c.startPage ? "/" : "/b.html";
        // A thousand refusals means the asking page is never served within the walk.
        rowSite.Handler(asking, RefusingFirst(1000, 429, c.headers, links));
        if (!c.startPage)
            rowSite.Html("/", links);
        rowSite.Html("/c.html", "<p>c</p>");
        rowSite.Start();
        TRecordingHost rowHost;
        auto record = rowHarness.MakeSite(rowSite.URL("/"));
        rowHarness.Walk(record, rowHost);

        // No pause is taken at all, since 601 s (or 3600 s, from 09:49:37 minus 08:49:37) is over
        // the 600 s limit. For the same reason the single HEAD below is not retried despite
        // AgentRetry 3.
        EXPECT_TRUE(rowClock.Pauses().empty());
        EXPECT_EQ(rowSite.CountRequests("HEAD", asking), 1);
        // c is never asked, even in the later-page case where / was served and linked to it,
        // because the whole walk ends at the over-long ask.
        EXPECT_EQ(rowSite.CountRequests("HEAD", "/c.html"), 0);
        EXPECT_EQ(record->Status, kStatusTerminated);
        EXPECT_TRUE(rowHost.LogHas(rowSite.URL(asking) + " : the server asks for a pause of " + c.logged +
                                   ", longer than the 600 s a walk waits: the walk of this site ends here"));
    }
}

TEST_F(SiteWalkerPauseTest, AStopDuringThePauseEndsTheWalkAtOnce)
{
    // The clock really waits here: only the stop can end a pause of five minutes.
    clock.holdPauses = true;
    site.Handler("/", RefusingFirst(1000, 503, {{"Retry-After", "300"}}, "<p>never</p>"));
    site.Start();
    auto record = harness.MakeSite(site.URL("/"));
    // Start runs the walk without waiting for it to end, unlike Walk, so the test can act while
    // the pause is held.
    auto walker = harness.Start(record, host);
    const auto guard = std::chrono::steady_clock::now() + seconds(600);
    // Runs the host's loop in 10 ms steps until the clock records the pause. The 600 s guard keeps
    // a walk that never pauses from hanging the test; that case then fails the assertion below.
    host.Loop().RunUntil([&] { return !clock.Pauses().empty() || std::chrono::steady_clock::now() > guard; },
                         milliseconds(10), nullptr);
    ASSERT_EQ(clock.Pauses(), Seconds({300}));
    // While the held pause lasts, the site shows that its host is being waited for.
    EXPECT_EQ(record->Status, kStatusWaitingForHost);
    walker->ForceStop();
    // The held pause ends only at a stop, so the walk ending shows the stop woke it.
    TWalkHarness::WaitForEnd(host, seconds(600));
    // No walker thread is left running once the stopped walk has ended.
    EXPECT_EQ(TSiteWalker::RunningThreads(), 0);
    EXPECT_EQ(record->Status, kStatusCanceled);
    EXPECT_EQ(Fetches("/"), 1);  // not asked again after the stop
}

}  // namespace
