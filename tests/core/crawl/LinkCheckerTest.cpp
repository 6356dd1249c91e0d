// The link checker against servers on 127.0.0.1: the status of each kind of
// answer or failure, the two-at-once bound per host, the site's pacing on
// the test's clock, and a stop in the middle of requests.
#include "core/crawl/LinkChecker.h"
#include "support/TempHive.h"
#include "support/TestCertificates.h"
#include "support/TestClocks.h"
#include "support/TestSite.h"

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace skiffmark;
using namespace skiffmark::test;
using namespace std::chrono_literals;

namespace {

// Only guards against a hang: a correct checker meets the condition long
// before, however slow the machine.
bool Eventually(const std::function<bool()> &condition)
{
    // 120000 tries of at least 1 ms each give up after no less than two minutes; the check after
    // the loop gives the condition one last try.
    for (int tries = 0; tries < 120000; ++tries) {
        if (condition())
            return true;
        std::this_thread::sleep_for(1ms);
    }
    return condition();
}

// Redirects and https are on, and both timeouts default to two minutes. A speed factor of 0 means
// no pacing; the pacing test reads a factor of 3 as 300 ms between requests.
std::shared_ptr<const TSiteWalkerCapabilities> Site(std::int32_t speedFactor = 0, std::int32_t readTimeoutMs = 120000,
                                                    std::uint8_t maxRedirects = 5)
{
    auto site = std::make_shared<TSiteWalkerCapabilities>();
    site->AgentHandleSSL = true;
    site->AgentHandleRedirects = true;
    site->AgentMaxRedirects = maxRedirects;
    site->AgentSpeedFactor = speedFactor;
    site->TimeOutRead = readTimeoutMs;
    site->TimeOutConnect = 120000;
    return site;
}

// Takes outcomes until count have come; by URL.
std::map<std::string, TLinkStatus> Collect(TLinkChecker &checker, std::size_t count)
{
    // Keyed by URL, so a second outcome for the same URL replaces the first and count means
    // distinct URLs. The map is returned even if time ran out, so callers check its size.
    std::map<std::string, TLinkStatus> statuses;
    Eventually([&] {
        for (auto &outcome : checker.TakeOutcomes())
            statuses[outcome.url] = outcome.status;
        return statuses.size() >= count;
    });
    return statuses;
}

// Handlers that hold until the test lets them go, counting how many are in at
// once. Declare it before the site whose handlers hold, and a TLetGo after:
// the site waits for its handlers when it stops.
class THeldRequests {
public:
    // Releases on destruction as well, so handlers still held cannot keep a stopping site waiting.
    ~THeldRequests() { Release(); }
    // Counts the arrival and the new in-flight total, then blocks until Release. Release is never
    // undone, so once it has been called every later Hold returns at once.
    void Hold()
    {
        std::unique_lock guard(m_lock);
        ++m_inFlight;
        ++m_arrived;
        // Highest is the most handlers ever held at the same time, which the per-host bound is
        // checked against.
        m_highest = std::max(m_highest, m_inFlight);
        m_changed.notify_all();
        m_changed.wait(guard, [this] { return m_released; });
        --m_inFlight;
    }
    void Release()
    {
        std::lock_guard guard(m_lock);
        m_released = true;
        m_changed.notify_all();
    }
    int InFlight() const
    {
        std::lock_guard guard(m_lock);
        return m_inFlight;
    }
    int Arrived() const
    {
        std::lock_guard guard(m_lock);
        return m_arrived;
    }
    int Highest() const
    {
        std::lock_guard guard(m_lock);
        return m_highest;
    }

private:
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    int m_inFlight = 0;
    int m_arrived = 0;
    int m_highest = 0;
    bool m_released = false;
};

class TLetGo {
public:
    // Locals are destroyed in reverse order, so a TLetGo declared after the sites releases the
    // handlers before the sites stop and wait for them.
    explicit TLetGo(THeldRequests &held) : m_held(held) {}
    ~TLetGo() { m_held.Release(); }

private:
    THeldRequests &m_held;
};

// Stands still until the test moves it on; a Sleep lasts until the test has
// moved it past the sleep's end (or a stop).
class TDrivenClock final : public TClock {
public:
    TTimePoint Now() const override
    {
        std::lock_guard guard(m_lock);
        return m_now;
    }
    // Records its end time, then polls the stop signal every millisecond until the test's Advance
    // reaches that end. It returns whether the wait was ended by a stop.
    bool Sleep(TStopSignal &stop, std::chrono::milliseconds duration) const override
    {
        TTimePoint end;
        {
            std::lock_guard guard(m_lock);
            end = m_now + duration;
            // A multiset, because two sleeps begun at the same clock time with the same duration
            // share an end.
            m_ends.insert(end);
        }
        bool stopped = false;
        while (!stopped) {
            {
                std::lock_guard guard(m_lock);
                if (m_now >= end)
                    break;
            }
            stopped = stop.WaitFor(1ms);
        }
        std::lock_guard guard(m_lock);
        // Erasing through find removes one entry only; erasing by value would drop the entries of
        // other sleeps with the same end.
        m_ends.erase(m_ends.find(end));
        return stopped;
    }
    void Advance(std::chrono::milliseconds by)
    {
        std::lock_guard guard(m_lock);
        m_now += by;
    }
    // Sleeps whose end is still ahead.
    int Asleep() const
    {
        std::lock_guard guard(m_lock);
        return static_cast<int>(
            std::count_if(m_ends.begin(), m_ends.end(), [this](TTimePoint end) { return end > m_now; }));
    }

private:
    mutable std::mutex m_lock;
    TTimePoint m_now{std::chrono::hours(1000)};
    mutable std::multiset<TTimePoint> m_ends;
};

TLinkStatus Checked(int code)
{
    TLinkStatus status;
    status.state = TLinkCheckState::Checked;
    status.code = static_cast<std::uint16_t>(code);
    return status;
}

// Built on Checked, so a failure is still a finished check; code stays 0 when no HTTP answer came.
TLinkStatus Failed(TLinkFailure failure, int code = 0)
{
    TLinkStatus status = Checked(code);
    status.failure = failure;
    return status;
}

}  // namespace

TEST(LinkCheckerTest, EachKindOfAnswerAndFailureGivesItsStatus)
{
    TTempDirectory folder;
    TTestCertificates certificates(folder.Path());
    TTestSite site;
    site.Page("/ok", {200, "hello", "text/plain; charset=utf-8"});
    // The chain has three 302 hops, but every link here allows two redirects, so it stops with
    // TooManyRedirects after two hops at /chain3.
    site.Redirect("/moved", "/ok", 301);
    site.Redirect("/loop", "/loop", 301);
    site.Redirect("/chain1", "/chain2", 302);
    site.Redirect("/chain2", "/chain3", 302);
    site.Redirect("/chain3", "/ok", 302);
    site.Page("/error", {500, "<html>broken</html>"});
    site.Handler("/nohead", [](const httplib::Request &request, httplib::Response &response) {
        response.status = request.method == "HEAD" ? 405 : 200;
        response.set_content("<html>only a GET</html>", "text/html");
    });
    site.Start();
    TTestSite secure(certificates);
    secure.Html("/page", "<html>untrusted</html>");
    secure.Start();
    int closedPort = 0;
    // ListenOnLoopback fills in the port; closing the socket at once leaves a port that refuses
    // connections.
    close(ListenOnLoopback(closedPort));  // nobody listens there any more
    // Connections wait in the backlog, never accepted: connected, no answer.
    int silentPort = 0;
    // Kept open until the end of the test, so connections succeed but nothing is read; with its
    // 300 ms read timeout the link ends as Timeout.
    const int silent = ListenOnLoopback(silentPort);
    const std::string closedURL = "http://127.0.0.1:" + std::to_string(closedPort) + "/page";
    const std::string silentURL = "http://127.0.0.1:" + std::to_string(silentPort) + "/page";

    TLinkStatus ok = Checked(200);
    // The expected type drops the page's "; charset=utf-8" parameter, and 5 is the length of
    // "hello".
    ok.contentType = "text/plain";
    ok.contentLength = 5;
    TLinkStatus moved = ok;
    moved.hops = 1;
    moved.finalURL = site.URL("/ok");
    TLinkStatus notFound = Checked(404);
    notFound.contentType = "text/html";
    notFound.contentLength = 22;
    TLinkStatus error = Checked(500);
    error.contentType = "text/html";
    // "<html>broken</html>" is 6 + 6 + 7 = 19 bytes, and "<html>only a GET</html>" below is 6 + 10
    // + 7 = 23.
    error.contentLength = 19;
    TLinkStatus getOnly = Checked(200);
    getOnly.contentType = "text/html";
    getOnly.contentLength = 23;
    // The last answer was a redirect: its own empty page is what is known.
    TLinkStatus loop = Failed(TLinkFailure::TooManyRedirects, 301);
    loop.contentType = "text/html";
    loop.contentLength = 0;
    loop.hops = 2;
    loop.finalURL = site.URL("/loop");
    TLinkStatus chain = Failed(TLinkFailure::TooManyRedirects, 302);
    chain.contentType = "text/html";
    chain.contentLength = 0;
    chain.hops = 2;
    chain.finalURL = site.URL("/chain3");

    struct TCase {
        const char *name;
        std::string url;
        TLinkStatus expected;
        // Only the silent-server case shortens this, so no other case can end in a timeout.
        std::int32_t readTimeoutMs = 120000;
    };
    const TCase kCases[] = {
        {"200", site.URL("/ok"), ok},
        {"301 then 200", site.URL("/moved"), moved},
        {"redirect loop", site.URL("/loop"), loop},
        {"chain longer than the limit", site.URL("/chain1"), chain},
        {"404", site.URL("/missing"), notFound},
        {"500", site.URL("/error"), error},
        {"405 on HEAD, then GET", site.URL("/nohead"), getOnly},
        {"closed port", closedURL, Failed(TLinkFailure::Refused)},
        {"never answers", silentURL, Failed(TLinkFailure::Timeout), 300},
        {"untrusted certificate", secure.URL("/page"), Failed(TLinkFailure::Tls)},
        {"not http", "ftp://127.0.0.1/file", Failed(TLinkFailure::Other)},
    };
    TLinkCheckerSettings settings;
    settings.maxThreads = 4;
    TLinkChecker checker(settings);
    for (const TCase &test : kCases)
        checker.Submit({test.url, Site(0, test.readTimeoutMs, 2)});
    const auto statuses = Collect(checker, std::size(kCases));
    for (const TCase &test : kCases) {
        SCOPED_TRACE(test.name);
        ASSERT_EQ(statuses.count(test.url), 1u);
        TLinkStatus found = statuses.at(test.url);
        found.responseMs = 0;  // the only figure that depends on the machine
        EXPECT_EQ(found.state, test.expected.state);
        EXPECT_EQ(found.failure, test.expected.failure);
        EXPECT_EQ(found.code, test.expected.code);
        EXPECT_EQ(found.hops, test.expected.hops);
        EXPECT_EQ(found.finalURL, test.expected.finalURL);
        EXPECT_EQ(found.contentType, test.expected.contentType);
        EXPECT_EQ(found.contentLength, test.expected.contentLength);
    }
    EXPECT_EQ(checker.Waiting(), 0u);
    // The 405 on HEAD led to exactly one GET, while /ok got no GET at all, although /moved and the
    // chain also lead to it: their HEADs followed the redirects.
    EXPECT_EQ(site.CountRequests("HEAD", "/nohead"), 1);
    EXPECT_EQ(site.CountRequests("GET", "/nohead"), 1);
    EXPECT_EQ(site.CountRequests("GET", "/ok"), 0);  // a HEAD was enough
    close(silent);
}

TEST(LinkCheckerTest, ChecksAskWithTheSiteIdentity)
{
    TTestSite site;
    site.Html("/page", "<html></html>");
    site.Start();
    TLinkChecker checker(TLinkCheckerSettings{});
    checker.Submit({site.URL("/page"), Site()});
    ASSERT_EQ(Collect(checker, 1).size(), 1u);
    const auto requests = site.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "HEAD");
    EXPECT_NE(requests[0].userAgent.find("Larkspan/"), std::string::npos) << requests[0].userAgent;
}

TEST(LinkCheckerTest, LibcurlCodesGiveTheirFailureKinds)
{
    const std::pair<CURLcode, THttpFailure> kCases[] = {
        {CURLE_OK, THttpFailure::None},
        {CURLE_COULDNT_RESOLVE_HOST, THttpFailure::Dns},
        {CURLE_COULDNT_RESOLVE_PROXY, THttpFailure::Dns},
        {CURLE_COULDNT_CONNECT, THttpFailure::Refused},
        {CURLE_RECV_ERROR, THttpFailure::Refused},
        {CURLE_GOT_NOTHING, THttpFailure::Refused},
        {CURLE_SSL_CONNECT_ERROR, THttpFailure::Tls},
        {CURLE_PEER_FAILED_VERIFICATION, THttpFailure::Tls},
        {CURLE_SSL_CERTPROBLEM, THttpFailure::Tls},
        {CURLE_TOO_MANY_REDIRECTS, THttpFailure::TooManyRedirects},
        {CURLE_OPERATION_TIMEDOUT, THttpFailure::Timeout},
        {CURLE_WRITE_ERROR, THttpFailure::Other},
        {CURLE_UNSUPPORTED_PROTOCOL, THttpFailure::Other},
    };
    for (const auto &[code, failure] : kCases) {
        SCOPED_TRACE(curl_easy_strerror(code));
        EXPECT_EQ(HttpFailureOfCurlCode(code), failure);
    }
}

// Six links to one host and two to another go through six threads, yet the busy host must never
// see more than two requests at once.
TEST(LinkCheckerTest, NeverMoreThanTwoRequestsAtOnceToAHost)
{
    THeldRequests held;
    TTestSite busy;
    TTestSite other;
    TLetGo letGo(held);
    busy.Handler("/held", [&held](const httplib::Request &, httplib::Response &response) {
        held.Hold();
        response.set_content("<html></html>", "text/html");
    });
    other.Html("/page", "<html></html>");
    busy.Start();
    other.Start();
    TLinkCheckerSettings settings;
    settings.maxThreads = 6;
    TLinkChecker checker(settings);
    for (int link = 0; link < 6; ++link)
        checker.Submit({busy.URL("/held?n=" + std::to_string(link)), Site()});
    for (int link = 0; link < 2; ++link)
        checker.Submit({other.URL("/page?n=" + std::to_string(link)), Site()});

    // The other host is served while both of the busy host's slots are held.
    ASSERT_TRUE(Eventually([&] { return held.InFlight() == 2; }));
    const auto early = Collect(checker, 2);
    EXPECT_EQ(early.size(), 2u);
    for (const auto &[url, status] : early)
        EXPECT_EQ(status.code, 200) << url;
    EXPECT_EQ(held.Arrived(), 2);
    // Waiting counts links without an outcome: the two held requests plus the four still queued.
    EXPECT_EQ(checker.Waiting(), 6u);

    held.Release();
    EXPECT_EQ(Collect(checker, 6).size(), 6u);
    EXPECT_EQ(held.Arrived(), 6);
    // Even after release drains the queue, no more than two requests to the host were ever in
    // flight at once.
    EXPECT_EQ(held.Highest(), 2);
    EXPECT_EQ(checker.Waiting(), 0u);
}

// Each request is stamped with the driven clock's time. Five links paced at 300 ms must arrive at
// least 300 ms of clock time apart, while the test moves the clock in 100 ms steps.
TEST(LinkCheckerTest, RequestsToAHostKeepTheSitePacingApart)
{
    TDrivenClock clock;
    TTestSite site;
    std::mutex lock;
    std::vector<TClock::TTimePoint> seen;
    site.Handler("/page", [&](const httplib::Request &, httplib::Response &response) {
        {
            std::lock_guard guard(lock);
            seen.push_back(clock.Now());
        }
        response.set_content("<html></html>", "text/html");
    });
    site.Start();
    auto seenCount = [&] {
        std::lock_guard guard(lock);
        return seen.size();
    };
    TLinkCheckerSettings settings;
    settings.maxThreads = 4;
    settings.clock = &clock;
    TLinkChecker checker(settings);
    constexpr std::size_t kLinks = 5;
    const auto paced = Site(3);  // 300 ms
    for (std::size_t link = 0; link < kLinks; ++link)
        checker.Submit({site.URL("/page?n=" + std::to_string(link)), paced});

    // Time moves only when every request asked has been answered and each
    // busy slot sleeps: what the server saw is then all it will see until then.
    while (checker.Waiting() > 0) {
        // Advancing only once every finished link has reached the server and min(2, waiting) slots
        // sleep makes each step deterministic. With 3 waiting, for example, both slots must be
        // asleep and 2 requests seen.
        ASSERT_TRUE(Eventually([&] {
            const std::size_t waiting = checker.Waiting();
            return seenCount() == kLinks - waiting &&
                   clock.Asleep() == static_cast<int>(std::min<std::size_t>(2, waiting));
        }));
        clock.Advance(100ms);
    }
    EXPECT_EQ(Collect(checker, kLinks).size(), kLinks);
    std::lock_guard guard(lock);
    ASSERT_EQ(seen.size(), kLinks);
    for (std::size_t request = 1; request < seen.size(); ++request) {
        SCOPED_TRACE(request);
        EXPECT_GE(seen[request] - seen[request - 1], 300ms);
    }
}

// With no pacing, five requests to one host must finish without a single pause on the clock.
TEST(LinkCheckerTest, NoPacingMeansNoWaits)
{
    TPauseRecordingClock clock;
    TTestSite site;
    site.Html("/page", "<html></html>");
    site.Start();
    TLinkCheckerSettings settings;
    settings.clock = &clock;
    TLinkChecker checker(settings);
    for (int link = 0; link < 5; ++link)
        checker.Submit({site.URL("/page?n=" + std::to_string(link)), Site(0)});
    const auto statuses = Collect(checker, 5);
    EXPECT_EQ(statuses.size(), 5u);
    for (const auto &[url, status] : statuses)
        EXPECT_EQ(status.code, 200) << url;
    EXPECT_TRUE(clock.Pauses().empty());
}

TEST(LinkCheckerTest, StopEndsRunningRequestsAndPacingWaits)
{
    TPauseRecordingClock clock;
    // Site(1) paces requests, so the second request to the host pauses, and with holdPauses that
    // pause lasts until the stop.
    clock.holdPauses = true;  // a pacing wait lasts until the stop
    THeldRequests held;
    TTestSite site;
    TTestSite later;
    TLetGo letGo(held);
    site.Handler("/held", [&held](const httplib::Request &, httplib::Response &response) {
        held.Hold();
        response.set_content("<html></html>", "text/html");
    });
    site.Start();
    later.Html("/page", "<html></html>");
    later.Start();
    TLinkCheckerSettings settings;
    settings.maxThreads = 4;
    settings.clock = &clock;
    TLinkChecker checker(settings);
    // The first request holds; the second waits for its pacing; the rest are queued.
    for (int link = 0; link < 4; ++link)
        checker.Submit({site.URL("/held?n=" + std::to_string(link)), Site(1)});
    // Waiting for both states first makes the stop hit one running request and one pacing wait
    // together.
    ASSERT_TRUE(Eventually([&] { return held.InFlight() == 1 && clock.Pauses().size() == 1; }));

    checker.Stop();
    // A stop drops queued and running links alike and reports no outcome for any of them.
    EXPECT_EQ(checker.Waiting(), 0u);
    EXPECT_TRUE(checker.TakeOutcomes().empty());
    // The paced request never reached the server.
    EXPECT_EQ(held.Arrived(), 1);

    // A stopped checker starts again.
    clock.holdPauses = false;
    // The same checker accepts new links after a stop, and with holdPauses off the pacing pause
    // ends on its own.
    checker.Submit({later.URL("/page"), Site(1)});
    const auto statuses = Collect(checker, 1);
    ASSERT_EQ(statuses.size(), 1u);
    EXPECT_EQ(statuses.begin()->second.code, 200);
}
