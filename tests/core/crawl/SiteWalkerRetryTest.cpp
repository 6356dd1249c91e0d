// Failed requests and their retries: what a page's failure leaves on the
// site, with and without retries, and what a redirect does to a retry. The
// web is scripted, so that every failure the client can report happens on
// the attempt the case says.
#include "core/crawl/SiteStatus.h"
#include "core/i18n/Messages.h"
#include "support/ScriptedWeb.h"
#include "support/TestSite.h"
#include "support/WalkHarness.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

using namespace skiffmark;
using namespace skiffmark::test;

namespace {

class SiteWalkerRetryTest : public testing::Test {
protected:
    void SetUp() override { SetLanguage(kLanguageEnglish); }
};

// What one scripted walk leaves behind: the site's final status, every request the scripted web
// saw, the URLs handed on as new sites and the links of the result rows.
struct TWalkOutcome {
    std::uint8_t status = 0;
    std::vector<std::string> requests;
    std::vector<std::string> inserted;
    std::vector<std::string> results;
};

// Each call builds a fresh harness whose agents come from the scripted web, so the answers
// scripted for each URL stand in for the network, one answer per attempt.
TWalkOutcome WalkScripted(TScriptedWeb &web, const std::string &start, int retries)
{
    TWalkHarness harness;
    harness.agentFactory = web.Factory();
    harness.Set("AgentRetry", std::int32_t{retries});
    // The slow-site test shows that with SiteSlow off, a too-slow transfer ends the site as timed
    // out. Turning it on, and adaptation off, keeps that rule out of the retry cases here.
    harness.Set("SiteSlow", true);
    harness.Set("SiteSlowAdapt", false);
    TRecordingHost host;
    auto record = harness.MakeSite(start);
    harness.Walk(record, host);
    TWalkOutcome outcome;
    outcome.status = record->Status;
    // The requests are read after Walk returns, so the list covers the whole walk.
    outcome.requests = web.Requests();
    for (const auto &site : host.insertedSites)
        outcome.inserted.push_back(site.url);
    for (const auto &row : host.rows)
        outcome.results.push_back(row.link);
    return outcome;
}

struct TFailure {
    const char *name;
    TScriptedAnswer answer;
};

// Failures a retry could get past: a 5xx status and two transient client failures. Each is
// scripted for the first attempt only, with a page as the second answer.
const TFailure kFailuresOnce[] = {
    {"a 503", TScriptedAnswer::Status(503)},
    {"a read time-out", TScriptedAnswer::Failure(THttpError::ReadTimeout, true, "Read timed out.")},
    {"a dropped connection", TScriptedAnswer::Failure(THttpError::PeerClosed, true, "Connection Closed Gracefully.")},
};

TEST_F(SiteWalkerRetryTest, RedirectTargetThatFailsOnceIsHandedToTheFrontierNotRetried)
{
    // Two hosts, three failures and two budgets make twelve independent walks, each on its own
    // scripted web.
    for (const bool sameHost : {false, true}) {
        for (const auto &failure : kFailuresOnce) {
            for (const int retries : {0, 3}) {
                SCOPED_TRACE(testing::Message()
                             << (sameHost ? "same host, " : "other host, ") << failure.name << ", retries " << retries);
                const std::string target =
                    sameHost ? "http://a.site.example/landing.html" : "http://b.site.example/landing.html";
                const std::string next =
                    sameHost ? "http://a.site.example/next.html" : "http://b.site.example/next.html";
                TScriptedWeb web;
                web.Answer("http://a.site.example/", {TScriptedAnswer::MovedTo(target)});
                // The redirect target's first request fails and its second request gets a page
                // linking to next.html.
                web.Answer(target, {failure.answer, TScriptedAnswer::Page("<a href=\"next.html\">n</a>")});
                web.Answer(next, {TScriptedAnswer::Page("end")});
                const TWalkOutcome outcome = WalkScripted(web, "http://a.site.example/", retries);
                if (sameHost) {
                    // The target joins the walk and is fetched as a page of its own.
                    EXPECT_EQ(outcome.status, kStatusTerminated);
                    // On the same host, the failed first ask does not cost the page: the target is
                    // queued as a page of its own and fetched once, whatever the retry budget.
                    EXPECT_EQ(web.Count("GET", target), 1);
                    EXPECT_EQ(web.Count("GET", next), 1);
                } else {
                    // The target is another site's: reported, never walked here.
                    EXPECT_EQ(outcome.status, kStatusRedirected);
                    EXPECT_EQ(outcome.inserted, std::vector<std::string>{target});
                    // On another host, the single HEAD is the one that failed. The target is not
                    // asked again even with three retries; it is only handed on as a new site.
                    EXPECT_EQ(web.Count("HEAD", target), 1);
                    EXPECT_EQ(web.Count("GET", target), 0);
                    EXPECT_EQ(web.CountUnder(next), 0);
                }
            }
        }
    }
}

struct TErrorCase {
    const char *name;
    TScriptedAnswer answer;
    // The status expected after every attempt allowed by the budget has failed.
    std::uint8_t status;  // of a start page that fails on every attempt
};

TEST_F(SiteWalkerRetryTest, FailedStartPageLeavesItsErrorWhateverTheRetries)
{
    const TErrorCase kCases[] = {
        {"read time-out", TScriptedAnswer::Failure(THttpError::ReadTimeout, true, "Read timed out."),
         kStatusNoResponse},
        {"connect time-out", TScriptedAnswer::Failure(THttpError::ConnectTimeout, true, "Connect timed out."),
         kStatusNoResponse},
        {"dropped connection", TScriptedAnswer::Failure(THttpError::PeerClosed, true, "Connection Closed Gracefully."),
         kStatusNoResponse},
        {"refused connection", TScriptedAnswer::Failure(THttpError::Other, true, "Couldn't connect to server"),
         kStatusNoResponse},
        {"handshake closed", TScriptedAnswer::Failure(THttpError::Other, false, "SSL connect error"),
         kStatusNoResponse},
        // A transfer cut as too slow is a read time-out in all but name.
        {"too slow", TScriptedAnswer::Failure(THttpError::ReadTimeout, true, "Transfer too slow."), kStatusNoResponse},
        {"too long", TScriptedAnswer::Failure(THttpError::ReadTimeout, true, "Transfer took too long."),
         kStatusNoResponse},
        // A server error is an answer: the page just has no source.
        {"503", TScriptedAnswer::Status(503), kStatusUnknown},
    };
    for (const auto &c : kCases) {
        for (const int retries : {0, 3}) {
            SCOPED_TRACE(testing::Message() << c.name << ", retries " << retries);
            TScriptedWeb web;
            web.Answer("http://a.site.example/", {c.answer});
            const TWalkOutcome outcome = WalkScripted(web, "http://a.site.example/", retries);
            EXPECT_EQ(outcome.status, c.status);
            // Only what may pass is asked again, within the budget.
            const bool transient = c.answer.transient || c.answer.code >= 500;
            EXPECT_EQ(web.Count("HEAD", "http://a.site.example/"), transient ? retries + 1 : 1);
        }
    }
}

TEST_F(SiteWalkerRetryTest, TransferCutAsTooSlowFollowsTheSlowSiteRule)
{
    for (const bool slowSitesAccepted : {false, true}) {
        SCOPED_TRACE(slowSitesAccepted);
        TScriptedWeb web;
        // The start page links slow.html before b.html, so whether b.html is ever asked shows
        // whether the slow failure ended the walk.
        web.Answer("http://a.site.example/", {TScriptedAnswer::Page("<a href=\"slow.html\"><a href=\"b.html\">")});
        web.Answer("http://a.site.example/slow.html",
                   {TScriptedAnswer::Failure(THttpError::ReadTimeout, true, "Transfer too slow.")});
        web.Answer("http://a.site.example/b.html", {TScriptedAnswer::Page("end")});
        TWalkHarness harness;
        harness.agentFactory = web.Factory();
        harness.Set("SiteSlow", slowSitesAccepted);
        harness.Set("SiteSlowAdapt", false);
        TRecordingHost host;
        auto record = harness.MakeSite("http://a.site.example/");
        harness.Walk(record, host);
        EXPECT_TRUE(host.LogHas("http://a.site.example/slow.html : error \"ReadTimeout : Transfer too slow.\""));
        // The failed HEAD means no GET follows for slow.html in either case.
        EXPECT_EQ(web.Count("GET", "http://a.site.example/slow.html"), 0);
        EXPECT_EQ(record->Status, slowSitesAccepted ? kStatusTerminated : kStatusTimeOut);
        // With slow sites refused, the too-slow transfer ends the site as timed out before b.html
        // is asked; with them accepted, the walk goes on to b.html.
        EXPECT_EQ(web.Count("HEAD", "http://a.site.example/b.html"), slowSitesAccepted ? 1 : 0);
    }
}

TEST_F(SiteWalkerRetryTest, FailureOnceThenTheStartPageIsRetriedWithinTheBudget)
{
    for (const int retries : {0, 3}) {
        SCOPED_TRACE(retries);
        TScriptedWeb web;
        // The first answer fails and the second serves the page, so any retry at all is enough to
        // succeed.
        web.Answer("http://a.site.example/",
                   {TScriptedAnswer::Failure(THttpError::ReadTimeout, true, "Read timed out."),
                    TScriptedAnswer::Page("<a href=\"b.html\">b</a>")});
        web.Answer("http://a.site.example/b.html", {TScriptedAnswer::Page("end")});
        const TWalkOutcome outcome = WalkScripted(web, "http://a.site.example/", retries);
        // With no retries the single failure is final: the start page has no response and b.html
        // is never reached.
        EXPECT_EQ(outcome.status, retries > 0 ? kStatusTerminated : kStatusNoResponse);
        EXPECT_EQ(web.Count("GET", "http://a.site.example/b.html"), retries > 0 ? 1 : 0);
    }
}

// The reported case on real servers: one host answers "moved" to another,
// whose landing page fails once with a 503.
TEST_F(SiteWalkerRetryTest, RedirectToAnotherHostWhoseAnswerFailsOnceOnRealServers)
{
    for (const int retries : {0, 3}) {
        SCOPED_TRACE(retries);
        TTestSite a;
        TTestSite b;
        std::atomic<int> landingCalls{0};
        // The counter is captured by reference and lives across the whole case. Only the first
        // call to the landing page gets 503; later calls get 200.
        b.Handler("/landing.html", [&landingCalls](const httplib::Request &, httplib::Response &response) {
            response.status = landingCalls++ == 0 ? 503 : 200;
            response.set_content("<a href=\"b-page.html\">b</a>", "text/html");
        });
        b.Html("/b-page.html", "b");
        b.Start();
        // A 301 from host a to host b makes the landing page another site's, so it is reported
        // instead of walked here.
        a.Redirect("/", b.URL("/landing.html"), 301);
        a.Start();
        TWalkHarness harness;
        harness.Set("AgentRetry", std::int32_t{retries});
        TRecordingHost host;
        auto record = harness.MakeSite(a.URL("/"));
        harness.Walk(record, host);
        EXPECT_EQ(record->Status, kStatusRedirected);
        // Neither the landing page nor its link is fetched from b during this walk, even with
        // three retries.
        EXPECT_EQ(b.CountRequests("GET", "/landing.html"), 0);
        EXPECT_EQ(b.CountRequests("HEAD", "/b-page.html") + b.CountRequests("GET", "/b-page.html"), 0);
        ASSERT_EQ(host.insertedSites.size(), 1u);
        EXPECT_EQ(host.insertedSites[0].url, b.URL("/landing.html"));
    }
}

// A port whose server takes each connection and closes it at once.
class TClosingPort {
public:
    TClosingPort()
    {
        m_socket = ListenOnLoopback(m_port);
        // Each connection is accepted and closed at once, so a client that starts a TLS handshake
        // on it sees the connection end during the handshake.
        m_thread = std::thread([this] {
            while (true) {
                const int connection = accept(m_socket, nullptr, nullptr);
                // accept fails once the destructor shuts the socket down. m_stopping also ends the
                // loop if a connection is accepted in the meantime.
                if (connection < 0 || m_stopping)
                    break;
                close(connection);
            }
        });
    }
    ~TClosingPort()
    {
        m_stopping = true;
        // shutdown wakes the accept blocked in the thread, so the join below can return.
        shutdown(m_socket, SHUT_RDWR);
        close(m_socket);
        m_thread.join();
    }
    int Port() const { return m_port; }

private:
    int m_socket = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};

// A server that answers HEAD with a body, which it sends late, just as the
// next request comes on the same kept-alive connection: that request then
// reads the stale body first.
class THeadWithBodyServer {
public:
    THeadWithBodyServer()
    {
        m_socket = ListenOnLoopback(m_port);
        m_acceptor = std::thread([this] {
            while (true) {
                const int connection = accept(m_socket, nullptr, nullptr);
                if (connection < 0 || m_stopping)
                    break;
                // The lock covers m_connections and m_threads because the test reads the count
                // from its own thread.
                std::lock_guard guard(m_lock);
                ++m_connections;
                m_threads.emplace_back([this, connection] { Serve(connection); });
            }
        });
    }
    ~THeadWithBodyServer()
    {
        // The flag is set before the socket is shut down, so the acceptor loop exits whichever of
        // the two it sees first.
        m_stopping = true;
        shutdown(m_socket, SHUT_RDWR);
        close(m_socket);
        m_acceptor.join();
        for (auto &thread : m_threads)
            thread.join();
    }
    std::string URL(const std::string &path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
    int Gets(const std::string &path) const
    {
        std::lock_guard guard(m_lock);
        return static_cast<int>(std::count(m_gets.begin(), m_gets.end(), path));
    }
    int Connections() const
    {
        std::lock_guard guard(m_lock);
        return m_connections;
    }

private:
    void Serve(int connection)
    {
        std::string pending;  // the body owed by the last HEAD answer
        std::string received;
        char buffer[4096];
        while (true) {
            // Reads until a blank line ends a request head. Request bodies are never read, since
            // only HEAD and GET are expected.
            const auto end = received.find("\r\n\r\n");
            if (end == std::string::npos) {
                const ssize_t got = recv(connection, buffer, sizeof(buffer), 0);
                if (got <= 0)
                    break;
                received.append(buffer, static_cast<std::size_t>(got));
                continue;
            }
            const std::string request = received.substr(0, end);
            // The four bytes erased after the head are the CRLF CRLF that ended it, so the next
            // request starts at the front of received.
            received.erase(0, end + 4);
            // The method is the text before the first space and the path lies between the first
            // and second spaces: "GET /next.html HTTP/1.1" gives GET and /next.html.
            const std::string method = request.substr(0, request.find(' '));
            const auto pathStart = request.find(' ') + 1;
            const std::string path = request.substr(pathStart, request.find(' ', pathStart) - pathStart);
            const std::string body = path == "/" ? "<a href=\"next.html\">next</a>" : "end";
            const std::string head =
                "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(body.size()) +
                "\r\n\r\n";
            std::string answer;
            // A HEAD is answered with the head alone, but its body is kept as owed and sent in
            // front of the next GET's answer. The client reading that GET's response therefore
            // meets the stale body first.
            if (method == "HEAD") {
                answer = head;
                pending = body;
            } else {
                {
                    std::lock_guard guard(m_lock);
                    m_gets.push_back(path);
                }
                answer = pending + head + body;
                pending.clear();
            }
            // MSG_NOSIGNAL turns a write to a peer that has closed into an error return instead of
            // a SIGPIPE that would end the test process.
            if (send(connection, answer.data(), answer.size(), MSG_NOSIGNAL) < 0)
                break;
        }
        close(connection);
    }

    int m_socket = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::thread m_acceptor;
    mutable std::mutex m_lock;
    std::vector<std::thread> m_threads;
    std::vector<std::string> m_gets;
    int m_connections = 0;
};

TEST_F(SiteWalkerRetryTest, StaleBytesOnAKeptAliveConnectionCostOneImmediateRequestNotThePage)
{
    THeadWithBodyServer server;
    TWalkHarness harness;  // no retries
    TRecordingHost host;
    auto record = harness.MakeSite(server.URL("/"));
    harness.Walk(record, host);
    EXPECT_EQ(record->Status, kStatusTerminated);
    EXPECT_NE(host.Row(server.URL("/next.html")), nullptr);
    // Each page's request after its HEAD read the stale body, and was asked again.
    EXPECT_EQ(server.Gets("/"), 2);
    EXPECT_EQ(server.Gets("/next.html"), 2);
    EXPECT_EQ(server.Connections(), 3);
    const std::string line = " : error \"ConnectionReused : Received HTTP/0.9 when not allowed; asked again at once "
                             "on a new connection\"";
    EXPECT_TRUE(host.LogHas(server.URL("/") + line));
    EXPECT_TRUE(host.LogHas(server.URL("/next.html") + line));
    // The immediate request on a new connection is not counted as a retry, so the walk succeeds
    // even with the harness's default budget.
    EXPECT_FALSE(host.LogHas(server.URL("/") + " : source acquisition (try #2)"));
}

TEST_F(SiteWalkerRetryTest, TlsHandshakeClosedLeavesTheStartPageInaccessible)
{
    for (const int retries : {0, 3}) {
        SCOPED_TRACE(retries);
        TClosingPort server;
        TWalkHarness harness;
        harness.Set("AgentRetry", std::int32_t{retries});
        TRecordingHost host;
        // An https address on the closing port makes every handshake fail. With retries 0 or 3
        // alike, the start page ends with no response.
        auto record = harness.MakeSite("https://127.0.0.1:" + std::to_string(server.Port()) + "/");
        harness.Walk(record, host);
        EXPECT_EQ(record->Status, kStatusNoResponse);
    }
}

}  // namespace
