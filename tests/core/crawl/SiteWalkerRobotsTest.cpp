// Walks of sites served on 127.0.0.1 whose robots.txt answers in every way
// a host may: rules, a redirect, none, an error, no answer, a huge file.
#include "core/crawl/SiteStatus.h"
#include "core/crawl/SiteWalker.h"
#include "core/i18n/Messages.h"
#include "support/TestSite.h"
#include "support/WalkHarness.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>

using namespace skiffmark;
using namespace skiffmark::test;

namespace {

constexpr const char *kRules = "User-agent: *\n"
                               "Disallow: /\n"
                               "\n"
                               "User-agent: Skiffmark\n"
                               "Crawl-delay: 0.01\n"
                               "Disallow: /private/\n"
                               "Allow: /private/open.html\n";

// Each test gets a fresh harness, test site and recording host, so request counts and log lines
// never carry over from one test to the next.
class SiteWalkerRobotsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Log and explanation texts are compared as literal English strings, so the language is
        // fixed before anything is logged.
        SetLanguage(kLanguageEnglish);
        // Every test starts in obey mode; a test that wants another mode sets it again before
        // calling Walk.
        harness.Set("RobotsMode", std::int32_t{kRobotsObey});
        harness.Set("WalkerDefaultDepthSite", std::int32_t{0});
    }
    // A start page that links to a refused page, an allowed one inside the
    // refused folder, and one outside it.
    void ServePages()
    {
        site.Html("/", R"(<a href="/private/a.html">a</a> <a href="/private/open.html">open</a>
                          <a href="/public.html">public</a>)");
        for (const char *path : {"/private/a.html", "/private/open.html", "/public.html"})
            site.Html(path, "<p>page</p>");
    }
    // HEAD and GET are summed so that an expected zero proves the page was not touched by either
    // method, since a redirect source is asked for with HEAD.
    int Fetches(const std::string &path) const
    {
        return site.CountRequests("HEAD", path) + site.CountRequests("GET", path);
    }
    // The server starts only here, after the test has registered its pages; the record is built
    // from the start page's address and walked with the fixture's host.
    std::shared_ptr<TSiteItem> Walk()
    {
        site.Start();
        auto record = harness.MakeSite(site.URL("/"));
        harness.Walk(record, host);
        return record;
    }

    TWalkHarness harness;
    TTestSite site;
    TRecordingHost host;
};

TEST_F(SiteWalkerRobotsTest, ObeyedRulesKeepTheWalkerOffRefusedPages)
{
    ServePages();
    site.Page("/robots.txt", {200, kRules, "text/plain"});
    auto record = Walk();

    EXPECT_EQ(record->Status, kStatusTerminated);
    // A single GET for the whole walk shows the parsed rules are kept for the host and reused for
    // every later page.
    EXPECT_EQ(site.CountRequests("GET", "/robots.txt"), 1);  // once for the whole walk
    EXPECT_EQ(Fetches("/private/a.html"), 0);
    // The Allow path "/private/open.html" has 18 characters and the Disallow path "/private/" has
    // 9, so the longer, more specific Allow decides.
    EXPECT_EQ(site.CountRequests("GET", "/private/open.html"), 1);  // the longer allow wins
    EXPECT_EQ(site.CountRequests("GET", "/public.html"), 1);
    EXPECT_EQ(record->PagesRobotsRefused, 1);
    // The three visited pages are "/", "/private/open.html" and "/public.html"; robots.txt and the
    // refused page are not counted.
    EXPECT_EQ(record->PagesVisited, 3);
    EXPECT_TRUE(host.LogHas(site.URL("/private/a.html") + " : refused by robots.txt (line 6: Disallow: /private/)"));
    // The link was found all the same: the results keep it.
    ASSERT_NE(host.Row(site.URL("/private/a.html")), nullptr);
    EXPECT_EQ(host.Row(site.URL("/private/a.html"))->pages, site.URL("/"));
    // And "Why this address?" is told the rule.
    EXPECT_EQ(host.robotsRefusals, (std::map<std::string, std::string>{{site.URL("/private/a.html"),
                                                                        "robots.txt of its host refuses it (line 6: "
                                                                        "Disallow: /private/): it was not fetched."}}));
    // robots.txt is asked for before any page.
    const auto requests = site.Requests();
    // ASSERT rather than EXPECT, so front() is never called on an empty list.
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.front().path, "/robots.txt");
}

TEST_F(SiteWalkerRobotsTest, GroupsAreChosenByTheAgentToken)
{
    struct TCase {
        const char *token;
        bool startPageAllowed;
    };
    // "skiffMARK" being allowed shows token matching ignores case; "OtherBot" matches no named
    // group and falls to "User-agent: *", whose "Disallow: /" refuses the start page itself.
    const TCase kCases[] = {{"Skiffmark", true}, {"skiffMARK", true}, {"OtherBot", false}};
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.token);
        // Each row builds its own harness, site and host so the agent token and the request counts
        // of one row cannot leak into the next.
        TWalkHarness rowHarness;
        rowHarness.Set("RobotsMode", std::int32_t{kRobotsObey});
        rowHarness.Set("WalkerDefaultDepthSite", std::int32_t{0});
        rowHarness.Set("RobotsAgentToken", std::string(c.token));
        TTestSite rowSite;
        rowSite.Html("/", "<p>start</p>");
        rowSite.Page("/robots.txt", {200, kRules, "text/plain"});
        rowSite.Start();
        TRecordingHost rowHost;
        auto record = rowHarness.MakeSite(rowSite.URL("/"));
        rowHarness.Walk(record, rowHost);
        EXPECT_EQ(rowSite.CountRequests("GET", "/"), c.startPageAllowed ? 1 : 0);
        // A refused start page leaves the site forbidden.
        EXPECT_EQ(record->Status, c.startPageAllowed ? kStatusTerminated : kStatusForbidden);
        EXPECT_EQ(record->PagesRobotsRefused, c.startPageAllowed ? 0 : 1);
        if (!c.startPageAllowed) {
            EXPECT_TRUE(rowHost.LogHas(rowSite.URL("/") + " : refused by robots.txt (line 2: Disallow: /)"));
        }
    }
}

TEST_F(SiteWalkerRobotsTest, ARedirectedFileIsFollowed)
{
    ServePages();
    // The rules are served only at the redirect target, so any refusal seen here proves the 301
    // was followed.
    site.Redirect("/robots.txt", "/rules/current.txt", 301);
    site.Page("/rules/current.txt", {200, kRules, "text/plain"});
    auto record = Walk();

    EXPECT_EQ(site.CountRequests("GET", "/rules/current.txt"), 1);
    EXPECT_EQ(Fetches("/private/a.html"), 0);
    EXPECT_EQ(site.CountRequests("GET", "/public.html"), 1);
    EXPECT_EQ(record->PagesRobotsRefused, 1);
}

TEST_F(SiteWalkerRobotsTest, ARedirectIntoARefusedPathIsNotFollowed)
{
    // One redirect into the refused folder of this host, one to a page of
    // another host whose robots.txt refuses everything.
    TTestSite other;
    other.Page("/robots.txt", {200, "User-agent: *\nDisallow: /\n", "text/plain"});
    other.Html("/x.html", "<p>x</p>");
    other.Start();
    // "/go.html" redirects into the refused folder of this host and "/away.html" to a host whose
    // rules refuse everything.
    site.Html("/", R"(<a href="/go.html">go</a> <a href="/away.html">away</a>)");
    site.Redirect("/go.html", "/private/a.html");
    site.Redirect("/away.html", other.URL("/x.html"));
    site.Html("/private/a.html", "<p>page</p>");
    site.Page("/robots.txt", {200, kRules, "text/plain"});
    auto record = Walk();

    EXPECT_EQ(site.CountRequests("HEAD", "/go.html"), 1);
    EXPECT_EQ(Fetches("/private/a.html"), 0);
    // The other host's robots.txt is read once before its page is judged; its "Disallow: /" then
    // keeps /x.html from being fetched at all.
    EXPECT_EQ(other.CountRequests("GET", "/robots.txt"), 1);
    EXPECT_EQ(other.CountRequests("HEAD", "/x.html") + other.CountRequests("GET", "/x.html"), 0);
    // The target is refused as any page is: logged, counted, explained.
    EXPECT_TRUE(host.LogHas(site.URL("/private/a.html") + " : refused by robots.txt (line 6: Disallow: /private/)"));
    EXPECT_EQ(record->PagesRobotsRefused, 1);
    EXPECT_EQ(host.robotsRefusals.count(site.URL("/private/a.html")), 1u);
    // Refused redirect targets do not stop the walk: the site still ends terminated.
    EXPECT_EQ(record->Status, kStatusTerminated);
}

TEST_F(SiteWalkerRobotsTest, ReportOnlyFollowsARedirectIntoARefusedPathAndMarksIt)
{
    harness.Set("RobotsMode", std::int32_t{kRobotsReportOnly});
    site.Html("/", R"(<a href="/go.html">go</a>)");
    site.Redirect("/go.html", "/private/a.html");
    site.Html("/private/a.html", "<p>page</p>");
    site.Page("/robots.txt", {200, kRules, "text/plain"});
    auto record = Walk();

    // Report-only fetches the refused target, yet still counts it as refused and records an
    // explanation.
    EXPECT_EQ(site.CountRequests("GET", "/private/a.html"), 1);
    EXPECT_TRUE(host.LogHas(site.URL("/private/a.html") +
                            " : would be refused by robots.txt (line 6: Disallow: /private/), fetched as asked "
                            "(report only)"));
    EXPECT_EQ(record->PagesRobotsRefused, 1);
    EXPECT_EQ(host.robotsRefusals.count(site.URL("/private/a.html")), 1u);
}

TEST_F(SiteWalkerRobotsTest, EndlessRedirectsCountAsNoFile)
{
    ServePages();
    site.Redirect("/robots.txt", "/robots2.txt", 301);
    site.Redirect("/robots2.txt", "/robots.txt", 301);
    auto record = Walk();

    // Five redirects followed, then given up: no rules, everything walked.
    EXPECT_EQ(site.CountRequests("GET", "/robots.txt") + site.CountRequests("GET", "/robots2.txt"), 6);
    EXPECT_EQ(site.CountRequests("GET", "/private/a.html"), 1);
    EXPECT_EQ(record->PagesRobotsRefused, 0);
    EXPECT_EQ(record->Status, kStatusTerminated);
}

TEST_F(SiteWalkerRobotsTest, AnswerStatusDecidesBetweenNoRulesAndNothing)
{
    struct TCase {
        int status;
        bool walked;
    };
    // A missing file allows everything; a failing or overloaded host refuses everything.
    const TCase kCases[] = {{404, true}, {403, true}, {410, true}, {500, false}, {503, false}, {429, false}};
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.status);
        TWalkHarness rowHarness;
        rowHarness.Set("RobotsMode", std::int32_t{kRobotsObey});
        rowHarness.Set("WalkerDefaultDepthSite", std::int32_t{0});
        TTestSite rowSite;
        // The start page links to /robots.txt, and the expected single GET shows that link does
        // not trigger a second fetch of the file.
        rowSite.Html("/", R"(<a href="/robots.txt">robots</a> <a href="/b.html">b</a>)");
        rowSite.Html("/b.html", "<p>b</p>");
        // The body refuses everything, so in the 4xx rows, where everything is walked, it must
        // have been ignored because of the status.
        rowSite.Page("/robots.txt", {c.status, "Disallow: /\n", "text/plain"});
        rowSite.Start();
        TRecordingHost rowHost;
        auto record = rowHarness.MakeSite(rowSite.URL("/"));
        rowHarness.Walk(record, rowHost);
        EXPECT_EQ(rowSite.CountRequests("GET", "/robots.txt"), 1);
        EXPECT_EQ(rowSite.CountRequests("GET", "/"), c.walked ? 1 : 0);
        EXPECT_EQ(rowSite.CountRequests("GET", "/b.html"), c.walked ? 1 : 0);
        EXPECT_EQ(record->Status, c.walked ? kStatusTerminated : kStatusForbidden);
        if (!c.walked) {
            EXPECT_TRUE(rowHost.LogHas(rowSite.URL("/robots.txt") + " : robots.txt not reached (" +
                                       std::to_string(c.status) +
                                       "): every page of this host is refused during this run"));
            EXPECT_TRUE(rowHost.LogHas(rowSite.URL("/") +
                                       " : refused: robots.txt of this host could not be read during this run"));
        }
    }
}

// A port whose server takes each connection and closes it at once.
class TClosingPort {
public:
    TClosingPort()
    {
        // ListenOnLoopback returns the listening socket and writes the bound port into m_port.
        m_socket = ListenOnLoopback(m_port);
        m_thread = std::thread([this] {
            while (true) {
                const int connection = accept(m_socket, nullptr, nullptr);
                // accept fails once the destructor shuts the socket down, which ends the loop;
                // m_stopping also catches a connection accepted during teardown.
                if (connection < 0 || m_stopping)
                    break;
                close(connection);
            }
        });
    }
    ~TClosingPort()
    {
        // The flag is set first, then shutdown wakes the thread blocked in accept; without it,
        // join would wait on an accept that never returns.
        m_stopping = true;
        shutdown(m_socket, SHUT_RDWR);
        close(m_socket);
        m_thread.join();
    }
    int Port() const { return m_port; }

private:
    int m_socket = -1;
    int m_port = 0;
    // Atomic because the accepting thread reads it while the test thread writes it.
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};

TEST_F(SiteWalkerRobotsTest, NoAnswerRefusesTheWholeHost)
{
    int closedPort = 0;
    // The port is bound and then released at once, so connecting to it is refused.
    close(ListenOnLoopback(closedPort));  // nobody listens there any more
    TClosingPort dropping;
    struct TCase {
        const char *name;
        int port;
    };
    const TCase kCases[] = {{"closed port", closedPort}, {"dropped connection", dropping.Port()}};
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        TRecordingHost rowHost;
        const std::string start = "http://127.0.0.1:" + std::to_string(c.port) + "/";
        auto record = harness.MakeSite(start);
        harness.Walk(record, rowHost);
        // Without robots.txt the page itself is not asked for: the site is
        // forbidden rather than unanswering.
        EXPECT_EQ(record->Status, kStatusForbidden);
        EXPECT_EQ(record->PagesRobotsRefused, 1);
        EXPECT_TRUE(std::any_of(rowHost.log.begin(), rowHost.log.end(), [&](const std::string &line) {
            // rfind(prefix, 0) == 0 is a prefix test; only the start of the line is checked
            // because the reason inside the parentheses differs between the two failures.
            return line.rfind(start + "robots.txt : robots.txt not reached (", 0) == 0;
        }));
    }
}

TEST_F(SiteWalkerRobotsTest, OnlyTheFirst500KiBAreRead)
{
    ServePages();
    std::string file = "User-agent: Skiffmark\nDisallow: /private/\n";
    // The padding pushes the file past 600 KiB (614400 bytes), well beyond the 500 KiB (512000
    // bytes) that are read.
    while (file.size() < 600 * 1024)
        file += "# padding that says nothing at all, line after line after line\n";
    // Beyond the read limit: never seen.
    file += "Disallow: /public.html\n";
    site.Page("/robots.txt", {200, file, "text/plain"});
    auto record = Walk();

    EXPECT_EQ(Fetches("/private/a.html"), 0);
    EXPECT_EQ(Fetches("/private/open.html"), 0);
    EXPECT_EQ(site.CountRequests("GET", "/public.html"), 1);
    EXPECT_EQ(record->PagesRobotsRefused, 2);
    EXPECT_EQ(record->Status, kStatusTerminated);
}

TEST_F(SiteWalkerRobotsTest, ReportOnlyFetchesEverythingAndSaysWhatWouldBeRefused)
{
    harness.Set("RobotsMode", std::int32_t{kRobotsReportOnly});
    ServePages();
    site.Page("/robots.txt", {200, kRules, "text/plain"});
    auto record = Walk();

    EXPECT_EQ(site.CountRequests("GET", "/robots.txt"), 1);
    EXPECT_EQ(site.CountRequests("GET", "/private/a.html"), 1);
    // Four pages are visited, the three of obey mode plus /private/a.html, yet PagesRobotsRefused
    // still counts the one page the rules would have refused.
    EXPECT_EQ(record->PagesVisited, 4);
    EXPECT_EQ(record->PagesRobotsRefused, 1);
    EXPECT_TRUE(host.LogHas(site.URL("/private/a.html") +
                            " : would be refused by robots.txt (line 6: Disallow: /private/), fetched as asked "
                            "(report only)"));
    ASSERT_EQ(host.robotsRefusals.count(site.URL("/private/a.html")), 1u);
    // The stored explanation differs from obey mode: it says the page was fetched.
    EXPECT_NE(host.robotsRefusals[site.URL("/private/a.html")].find("it was fetched as asked"), std::string::npos);
}

TEST_F(SiteWalkerRobotsTest, IgnoreNeverAsksForTheFile)
{
    harness.Set("RobotsMode", std::int32_t{kRobotsIgnore});
    ServePages();
    // A 500 answer would refuse the whole host in obey mode; here the file is never requested, so
    // the status has no effect.
    site.Page("/robots.txt", {500, "", "text/plain"});
    auto record = Walk();

    EXPECT_EQ(Fetches("/robots.txt"), 0);
    EXPECT_EQ(site.CountRequests("GET", "/private/a.html"), 1);
    EXPECT_EQ(record->PagesRobotsRefused, 0);
    EXPECT_EQ(record->Status, kStatusTerminated);
}

TEST_F(SiteWalkerRobotsTest, CrawlDelayPausesBetweenPagesOfTheHost)
{
    // The harness walks without any pause of its own: a pause seen is the host's.
    struct TCase {
        const char *name;
        std::string file;
        bool paused;
    };
    const TCase kCases[] = {
        {"crawl-delay", "User-agent: *\nCrawl-delay: 0.01\n", true},
        {"none", "User-agent: *\nDisallow: /nothing\n", false},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        TWalkHarness rowHarness;
        rowHarness.Set("RobotsMode", std::int32_t{kRobotsObey});
        rowHarness.Set("WalkerDefaultDepthSite", std::int32_t{0});
        TTestSite rowSite;
        rowSite.Html("/", R"(<a href="/b.html">b</a>)");
        rowSite.Html("/b.html", "<p>b</p>");
        rowSite.Page("/robots.txt", {200, c.file, "text/plain"});
        rowSite.Start();
        TRecordingHost rowHost;
        auto record = rowHarness.MakeSite(rowSite.URL("/"));
        rowHarness.Walk(record, rowHost);
        EXPECT_EQ(rowSite.CountRequests("GET", "/b.html"), 1);
        // These are the statuses the harness recorded for the row during the walk; a paused status
        // appears only when the host's crawl delay applies.
        const auto &images = rowHarness.row.images;
        EXPECT_EQ(std::count(images.begin(), images.end(), kStatusPaused) > 0, c.paused);
        // The log line also states that at most 60 s of delay are kept, so any larger value in a
        // file is not used in full.
        EXPECT_EQ(rowHost.LogHas(rowSite.URL("/robots.txt") +
                                 " : robots.txt asks for 0.01 s between pages (at most 60 s "
                                 "are kept)"),
                  c.paused);
    }
}

}  // namespace
