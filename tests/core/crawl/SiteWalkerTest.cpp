// Walks of small sites served on 127.0.0.1, each built for the case it shows.
#include "core/crawl/SiteStatus.h"
#include "core/crawl/SiteWalker.h"
#include "core/i18n/Messages.h"
#include "core/platform/HttpLibrary.h"
#include "core/platform/Random.h"
#include "core/rules/ManagedRegEx.h"
#include "core/rules/RuleLists.h"
#include "support/Gzip.h"
#include "support/ScriptedWeb.h"
#include "support/TestClocks.h"
#include "support/TestSite.h"
#include "support/WalkHarness.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <set>
#include <thread>

using namespace skiffmark;
using namespace skiffmark::test;

namespace {

// Each test gets a fresh harness, test site and recording host from this fixture. SetUp picks
// English because the assertions compare log lines against English text.
class SiteWalkerTest : public testing::Test {
protected:
    void SetUp() override { SetLanguage(kLanguageEnglish); }
    TWalkHarness harness;
    TTestSite site;
    TRecordingHost host;
};

TEST_F(SiteWalkerTest, WalksSameSitePagesAndCollectsEveryLink)
{
    // The start page mixes double-quoted, upper-case single-quoted and unquoted href values. It
    // also has an image, a mail link and an absolute link to another host, so every kind of link
    // is collected in one walk.
    site.Html("/", R"(<html><a href="a.html">A</a> <a HREF='/b.html'>B</a> <img src="pic.jpg">
                     <a href="mailto:me@example.org">mail</a> <a href=http://other.example/x>out</a></html>)");
    // a.html links to b.html a second time, which exercises the duplicate rule checked below.
    site.Html("/a.html", R"(<a href="b.html">B again</a><a href="#top">top</a>)");
    site.Html("/b.html", "<p>no links</p>");
    site.Start();
    auto record = harness.MakeSite(site.URL("/"));
    harness.Walk(record, host);

    EXPECT_EQ(record->Status, kStatusTerminated);
    // Three pages are visited and queued (/, a.html, b.html), so b.html was queued once although
    // two pages link to it.
    EXPECT_EQ(record->PagesVisited, 3);
    EXPECT_EQ(record->PagesQueued, 3);
    EXPECT_EQ(site.CountRequests("GET", "/b.html"), 1);
    // a.html gets exactly one HEAD request.
    EXPECT_EQ(site.CountRequests("HEAD", "/a.html"), 1);
    ASSERT_NE(host.Row(site.URL("/a.html")), nullptr);
    EXPECT_EQ(host.Row(site.URL("/a.html"))->category, 73);  // a web file
    EXPECT_EQ(host.Row(site.URL("/pic.jpg"))->category, 35);
    EXPECT_EQ(host.Row("mailto:me@example.org")->category, 9);
    // Found again on another page: one row, both pages.
    EXPECT_EQ(host.Row(site.URL("/b.html"))->pages, site.URL("/") + "|" + site.URL("/a.html"));
    // A bookmark alone is the page itself with the bookmark.
    EXPECT_NE(host.Row(site.URL("/a.html#top")), nullptr);
    // The link to the other host is not walked. It is reported once as a new site, one level
    // deeper, and counted in SitesDetected.
    ASSERT_EQ(host.insertedSites.size(), 1u);
    EXPECT_EQ(host.insertedSites[0].url, "http://other.example/x");
    EXPECT_EQ(host.insertedSites[0].level, 1);
    EXPECT_EQ(record->SitesDetected, 1);
    // Every collected item becomes one row in the host, so the row count and ItemsFound must
    // agree.
    EXPECT_EQ(record->ItemsFound, static_cast<int>(host.rows.size()));
    EXPECT_TRUE(host.LogHas("Begin : " + site.URL("/")));
    EXPECT_TRUE(host.LogHas("Added page : " + site.URL("/a.html")));
    EXPECT_TRUE(host.LogHas(site.URL("/a.html") + " : links searching"));
    EXPECT_TRUE(host.LogHas("Detected URL : mailto:me@example.org"));
    EXPECT_TRUE(host.LogHas("Added site : http://other.example/x"));
    // The last update of the site row shows the final status as text.
    EXPECT_EQ(harness.row.last[9], "terminated");
}

TEST_F(SiteWalkerTest, LinksAreResolvedAsBrowsersResolveThem)
{
    site.Start();
    // The upper-case HTTP link carries this server's own port, so it resolves back onto this site
    // rather than to another host.
    site.Html("/a/b/list.html", R"x(<a href="?page=2">next</a> <a href="../c/./d.html">d</a> <a href="#s">here</a>
        <a href="">self</a> <a href="//cdn.example/lib/x.js">cdn</a> <a href="HTTP://127.0.0.1:)x" +
                                    std::to_string(site.Port()) + R"x(/a/b/upper.html">upper</a>
        <a href="MAILTO:me@example.org">mail</a> <a href="javascript:void(0)">script</a>
        <a href="based.html">based</a> <a href="far.html">far</a>)x");
    // This base points elsewhere on the same site, so x.html resolves to /other/dir/x.html and is
    // fetched.
    site.Html("/a/b/based.html", R"(<base href=")" + site.URL("/other/dir/") + R"("><a href="x.html">x</a>)");
    // This base points to another host, so y.png resolves there and becomes a new site instead of
    // a request.
    site.Html("/a/b/far.html", R"(<base href="https://far.example/assets/"><a href="y.png">y</a>)");
    for (const char *path : {"/a/c/d.html", "/a/b/upper.html", "/other/dir/x.html"})
        site.Html(path, "page");
    auto record = harness.MakeSite(site.URL("/a/b/list.html"));
    harness.Walk(record, host);

    EXPECT_EQ(record->Status, kStatusTerminated);
    // A query alone keeps the page; dot segments go; upper-case schemes are schemes.
    EXPECT_EQ(site.CountRequests("GET", "/a/b/list.html"), 2);  // once more with ?page=2
    EXPECT_EQ(site.CountRequests("GET", "/a/c/d.html"), 1);
    EXPECT_EQ(site.CountRequests("GET", "/a/b/upper.html"), 1);
    EXPECT_NE(host.Row(site.URL("/a/b/list.html?page=2")), nullptr);
    EXPECT_NE(host.Row(site.URL("/a/b/list.html#s")), nullptr);
    EXPECT_EQ(host.Row("MAILTO:me@example.org")->category, 9);  // kept as written
    // The page's base: its links follow it, on this site or to another one.
    EXPECT_EQ(site.CountRequests("GET", "/other/dir/x.html"), 1);
    EXPECT_NE(host.Row(site.URL("/other/dir/x.html")), nullptr);
    EXPECT_NE(host.Row("https://far.example/assets/y.png"), nullptr);
    // Nothing else was asked for: no glued address such as /a/b/HTTP://...
    EXPECT_EQ(site.Requests().size(), 2u * 7);
    // A colon in a request path would mean an absolute address was appended to the page's
    // directory.
    for (const auto &request : site.Requests())
        EXPECT_EQ(request.path.find(':'), std::string::npos) << request.path;
    // Another host, written without a scheme or sent there by a base: a site one level deeper.
    std::set<std::string> inserted;
    for (const auto &reported : host.insertedSites) {
        inserted.insert(reported.url);
        EXPECT_EQ(reported.level, 1);
    }
    EXPECT_EQ(inserted, (std::set<std::string>{"http://cdn.example/lib/x.js", "https://far.example/assets/y.png"}));
    EXPECT_EQ(record->PagesRefused, 4);  // the mail and the script links, on the page and on page 2
}

// One row of the start-page table. name labels the trace, prepare sets up the server and harness
// before Start, and status is the expected final status.
struct TStatusCase {
    const char *name;
    std::function<void(TTestSite &, TWalkHarness &)> prepare;
    std::uint8_t status;
};

TEST_F(SiteWalkerTest, FinalStatusOfTheStartPage)
{
    const TStatusCase kCases[] = {
        {"404 start", [](TTestSite &, TWalkHarness &) {}, kStatusHeaderError},
        {"large start with Content-Length",
         [](TTestSite &s, TWalkHarness &h) {
             // The body of 6 × 1024 bytes is over the limit of 5, and the checks below expect no
             // GET. The refusal therefore comes from the header alone.
             h.Set("ScannerMaxSize", std::int32_t{5});
             s.Html("/", std::string(6 * 1024, 'x'));
         },
         kStatusRootMedia},
        {"media type refused",
         [](TTestSite &s, TWalkHarness &) {
             s.Page("/", {200, "{}", "application/json"});
         },
         kStatusRootMedia},
        {"black-listed start", [](TTestSite &s, TWalkHarness &) { s.Html("/", "<a href=x.html>"); },
         kStatusBlackListed},
        {"redirect within the site",
         [](TTestSite &s, TWalkHarness &) {
             s.Redirect("/", "/home.html");
             s.Html("/home.html", "<p>home</p>");
         },
         kStatusTerminated},
        {"empty start page", [](TTestSite &s, TWalkHarness &) { s.Html("/", ""); }, kStatusUnknown},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        // Each case builds its own harness, server and recorder, so settings and request counts
        // never carry over from one case to the next.
        TWalkHarness walk;
        TTestSite server;
        TRecordingHost recorder;
        c.prepare(server, walk);
        server.Start();
        std::string start = server.URL("/");
        // Only the black-listed case starts from an address with a query. That case expects no
        // request at all.
        if (c.status == kStatusBlackListed)
            start = server.URL("/?referer=me");
        auto record = walk.MakeSite(start);
        walk.Walk(record, recorder);
        EXPECT_EQ(record->Status, c.status);
        if (c.status == kStatusHeaderError) {
            EXPECT_TRUE(recorder.LogHas(server.URL("/") + " : error \"HttpProtocolError : 404\""));
            // A 404 on the header request ends the walk before any GET is sent.
            EXPECT_EQ(server.CountRequests("GET", "/"), 0);
        }
        if (c.status == kStatusRootMedia) {
            EXPECT_EQ(server.CountRequests("GET", "/"), 0);
        }
        if (c.status == kStatusBlackListed) {
            EXPECT_TRUE(server.Requests().empty());
        }
    }
}

TEST_F(SiteWalkerTest, RedirectToAnotherSiteReportsItAtTheSameLevel)
{
    TTestSite other;
    other.Html("/landing.html", "<p>landing</p>");
    other.Start();
    // A permanent redirect from the start page to a page on a second server.
    site.Redirect("/", other.URL("/landing.html"), 301);
    site.Start();
    auto record = harness.MakeSite(site.URL("/"));
    // The level is pinned to 0 so the check below shows that a redirect keeps the site's level.
    // Links to other hosts go one level deeper instead, as in the first test.
    record->Level = 0;
    harness.Walk(record, host);
    EXPECT_EQ(record->Status, kStatusRedirected);
    ASSERT_EQ(host.insertedSites.size(), 1u);
    EXPECT_EQ(host.insertedSites[0].url, other.URL("/landing.html"));
    EXPECT_EQ(host.insertedSites[0].level, 0);
    EXPECT_TRUE(host.LogHas(site.URL("/") + " : redirected to " + other.URL("/landing.html") + " with code 301"));
}

TEST_F(SiteWalkerTest, PageWithoutContentLengthPassesTheSizeLimit)
{
    // A limit of 1 would refuse any page whose size the header states.
    harness.Set("ScannerMaxSize", std::int32_t{1});
    site.Handler("/", [](const httplib::Request &, httplib::Response &response) {
        // A chunked reply has no Content-Length, so the size limit has nothing to compare. The
        // 4000-byte body still passes and its link to next.html is followed.
        response.set_chunked_content_provider("text/html", [](std::size_t, httplib::DataSink &sink) {
            const std::string body = std::string(4000, ' ') + "<a href=\"next.html\">";
            sink.write(body.data(), body.size());
            sink.done();
            return true;
        });
    });
    site.Html("/next.html", "ok");
    site.Start();
    auto record = harness.MakeSite(site.URL("/"));
    harness.Walk(record, host);
    EXPECT_EQ(record->Status, kStatusTerminated);
    EXPECT_EQ(site.CountRequests("GET", "/next.html"), 1);
}

TEST_F(SiteWalkerTest, ReadTimeOutEndsTheWalkOrSkipsThePage)
{
    // Runs the same slow site twice: once with slow sites refused and once with them accepted.
    for (bool slowSitesAccepted : {false, true}) {
        SCOPED_TRACE(slowSitesAccepted);
        TWalkHarness walk;
        TTestSite server;
        TRecordingHost recorder;
        TGate gate;  // the slow page answers after the test is over
        // A tenth of a second a look: silence of a second is ten looks, quick
        // for the test, and never reached by a page that answers.
        TSteppingClock clock(std::chrono::milliseconds(100));
        walk.clock = &clock;
        walk.Set("AgentReadTimeOut", std::int32_t{1000});
        walk.Set("SiteSlow", slowSitesAccepted);
        // Adaptation is turned off so the fixed one-second read time-out applies to every request.
        walk.Set("SiteSlowAdapt", false);
        server.Html("/", "<a href=\"slow.html\">s</a><a href=\"fast.html\">f</a>");
        // The slow page blocks on a gate that stays closed, so only the walker's own time-out can
        // end its request.
        server.Handler("/slow.html", [wait = gate.Waiter()](const httplib::Request &, httplib::Response &response) {
            wait();
            response.set_content("late", "text/html");
        });
        server.Html("/fast.html", "fine");
        server.Start();
        auto record = walk.MakeSite(server.URL("/"));
        walk.Walk(record, recorder);
        EXPECT_TRUE(recorder.LogHas(server.URL("/slow.html") + " : error \"ReadTimeout : Read timed out.\""));
        // No GET of slow.html is sent, because the time-out already struck on the request before
        // it.
        EXPECT_EQ(server.CountRequests("GET", "/slow.html"), 0);
        // When slow sites are accepted, the slow page is skipped and fast.html is still fetched.
        // Otherwise the walk ends with the time-out status before fast.html is asked for at all,
        // not even with HEAD.
        if (slowSitesAccepted) {
            EXPECT_EQ(record->Status, kStatusTerminated);
            EXPECT_EQ(server.CountRequests("GET", "/fast.html"), 1);
        } else {
            EXPECT_EQ(record->Status, kStatusTimeOut);
            EXPECT_EQ(server.CountRequests("HEAD", "/fast.html"), 0);
        }
    }
}

TEST_F(SiteWalkerTest, HttpsRefusedWhenSecuredSitesAreOff)
{
    harness.Set("AgentHandleSSL", false);
    // The https scheme alone is refused, so the start page counts as refused and no page is
    // visited.
    auto record = harness.MakeSite("https://127.0.0.1:9/");
    harness.Walk(record, host);
    EXPECT_EQ(record->Status, kStatusUnknown);
    EXPECT_EQ(record->PagesRefused, 1);
    EXPECT_EQ(record->PagesVisited, 0);
}

TEST_F(SiteWalkerTest, DepthAndCountLimits)
{
    // With a depth of 2, /a/b/ (two directories) passes and /a/b/c/ (three) is not asked for even
    // with HEAD. /x/ passes as well, while /top.html, above the start directory, is not asked for.
    harness.Set("WalkerDefaultDepthPage", std::int32_t{2});
    site.Html("/a/", R"(<a href="b/">down</a><a href="b/c/">too deep</a><a href="/x/">same depth</a>
                       <a href="/top.html">above</a><a href="p1.html"><a href="p2.html"><a href="p3.html">)");
    for (const char *path : {"/a/b/", "/x/", "/a/p1.html", "/a/p2.html", "/a/p3.html"})
        site.Html(path, "page");
    site.Start();
    auto record = harness.MakeSite(site.URL("/a/"));
    harness.Walk(record, host);
    EXPECT_EQ(site.CountRequests("GET", "/a/b/"), 1);
    EXPECT_EQ(site.CountRequests("GET", "/x/"), 1);
    EXPECT_EQ(site.CountRequests("HEAD", "/a/b/c/"), 0);
    EXPECT_EQ(site.CountRequests("HEAD", "/top.html"), 0);

    // A second walk of the same server uses only a page-count limit of 3.
    TWalkHarness limited;
    limited.Set("WalkerDefaultMaxPage", std::int32_t{3});
    TRecordingHost recorder;
    auto counted = limited.MakeSite(site.URL("/a/"));
    limited.Walk(counted, recorder);
    EXPECT_EQ(counted->PagesQueued, 3);  // the start page counts
    EXPECT_EQ(counted->PagesVisited, 3);
}

TEST_F(SiteWalkerTest, RedirectWithinTheSiteIsQueuedBeyondTheDepthLimit)
{
    // With a depth of 1, the redirect target three directories down would be out of reach as a
    // link. It is still fetched because a redirect within the site bypasses the depth limit.
    harness.Set("WalkerDefaultDepthPage", std::int32_t{1});
    site.Html("/", "<a href=\"go.html\">go</a>");
    site.Redirect("/go.html", "/deep/er/target.html");
    site.Html("/deep/er/target.html", "arrived");
    site.Start();
    auto record = harness.MakeSite(site.URL("/"));
    harness.Walk(record, host);
    EXPECT_EQ(site.CountRequests("GET", "/deep/er/target.html"), 1);
    EXPECT_EQ(record->PagesQueued, 2);
    EXPECT_EQ(record->Status, kStatusTerminated);
}

namespace {

// The Accept-Encoding the walker sends with decoding on: what libcurl decodes.
std::string OfferedEncodings()
{
    // Joins the decoders' encoding names with ", " (for example, "a" and "b" become "a, b"). The
    // result is compared exactly with the header the walker sent.
    std::string text;
    for (const auto &encoding : DecodedContentEncodings())
        text += (text.empty() ? "" : ", ") + encoding;
    return text;
}

}  // namespace

TEST_F(SiteWalkerTest, RobotIdentityWithoutReferer)
{
    site.Html("/", "<a href=\"a.html\">");
    site.Html("/a.html", "x");
    site.Start();
    harness.Walk(harness.MakeSite(site.URL("/")), host);
    const auto requests = site.Requests();
    ASSERT_FALSE(requests.empty());
    // In robot mode every request carries the same fixed agent string and no referer.
    for (const auto &request : requests) {
        EXPECT_EQ(request.userAgent, "Larkspan/3.21 (Skiffmark 3.7 https://www.orvendel.example/)");
        EXPECT_EQ(request.referer, "");
        EXPECT_EQ(request.acceptEncoding, OfferedEncodings());
    }
}

TEST_F(SiteWalkerTest, FurtiveIdentityAndReferers)
{
    // A fixed seed makes the random agent and referer choices repeatable from run to run.
    SeedRandom(42);
    harness.Set("AgentFurtiveMode", true);
    site.Html("/", "<a href=\"a.html\"><a href=\"b.html\">");
    site.Html("/a.html", "x");
    site.Html("/b.html", "y");
    site.Start();
    harness.Walk(harness.MakeSite(site.URL("/")), host);
    const auto requests = site.Requests();
    // Three pages, each asked for with a HEAD and then a GET, give six requests.
    ASSERT_EQ(requests.size(), 6u);
    const std::string agent = requests.front().userAgent;
    EXPECT_EQ(agent.rfind("Mozilla/", 0), 0u) << agent;
    // The first request carries an invented http referer that is not the start page itself.
    EXPECT_EQ(requests[0].referer.rfind("http://", 0), 0u);
    EXPECT_NE(requests[0].referer, site.URL("/"));
    // From the third request on, a.html and b.html are asked for with the start-page agent and
    // with the start page as referer.
    for (std::size_t i = 2; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].userAgent, agent);
        EXPECT_EQ(requests[i].referer, site.URL("/"));
    }
}

TEST_F(SiteWalkerTest, CookiesAreKeptAndLogged)
{
    // The start page sets a cookie with a path and a domain. The next page's request must send it
    // back.
    site.Page(
        "/",
        {200, "<a href=\"next.html\">", "text/html", {{"Set-Cookie", "session=abc123; Path=/; Domain=127.0.0.1"}}});
    site.Html("/next.html", "x");
    site.Start();
    harness.Walk(harness.MakeSite(site.URL("/")), host);
    bool sent = false;
    for (const auto &request : site.Requests())
        sent = sent || (request.path == "/next.html" && request.cookie == "session=abc123");
    EXPECT_TRUE(sent);
    // The cookie had no Expires attribute, so the logged expires field is empty.
    EXPECT_TRUE(host.LogHas(site.URL("/") +
                            " : storing a cookie with parameters : path=\"/\" domain=\"127.0.0.1\" expires=\"\" "
                            "value=\"abc123\""));
}

TEST_F(SiteWalkerTest, CompressedPagesAreDecoded)
{
    // The page is served gzip-compressed with Content-Encoding. Finding its link proves the body
    // was decoded before it was scanned.
    const std::string body = GzipOf("<html><a href=\"zipped-link.html\">z</a></html>");
    site.Page("/", {200, body, "text/html", {{"Content-Encoding", "gzip"}}});
    site.Start();
    harness.Walk(harness.MakeSite(site.URL("/")), host);
    EXPECT_NE(host.Row(site.URL("/zipped-link.html")), nullptr);
}

TEST_F(SiteWalkerTest, ForcedStopDuringASlowRequestEndsTheWalkAtOnce)
{
    // Ten minutes of read time-out: only the forced stop can end this walk
    // while the page is held back.
    harness.Set("AgentReadTimeOut", std::int32_t{600000});
    TGate gate;
    site.Handler("/", [wait = gate.Waiter()](const httplib::Request &, httplib::Response &response) {
        wait();
        response.set_content("late", "text/html");
    });
    site.Start();
    auto record = harness.MakeSite(site.URL("/"));
    // Start runs the walk without waiting and hands back the walker, so the test can act while the
    // walk is under way.
    auto walker = harness.Start(record, host);
    // Pumps the host loop in 10 ms steps until the walk is active and the server has received a
    // request. This guarantees the stop arrives while that request is held at the gate.
    host.Loop().RunUntil([&] { return walker->WalkActive() && !site.Requests().empty(); },
                         std::chrono::milliseconds(10), nullptr);
    walker->ForceStop();
    // Waits for the walk to end, for at most 300 seconds.
    TWalkHarness::WaitForEnd(host, std::chrono::seconds(300));
    EXPECT_EQ(TSiteWalker::RunningThreads(), 0);
    EXPECT_FALSE(gate.IsOpen());  // ended while the request was still unanswered
    EXPECT_EQ(record->Status, kStatusCanceled);
    // Once the walk has ended, the site record no longer points to a walker.
    EXPECT_EQ(record->Walker(), nullptr);
}

TEST_F(SiteWalkerTest, PausesShowTheirStatusUnlessTheCeilingIsZero)
{
    // The paused status must show in the row images with a ceiling of 1000 and must never show
    // with a ceiling of 0.
    for (int maxPause : {1000, 0}) {
        SCOPED_TRACE(maxPause);
        TWalkHarness walk;
        TTestSite server;
        TRecordingHost recorder;
        walk.Set("AgentSpeedFactor", std::int32_t{1});
        walk.Set("AgentMaxPause", std::int32_t{maxPause});
        server.Html("/", "<a href=\"a.html\">");
        server.Html("/a.html", "x");
        server.Start();
        auto record = walk.MakeSite(server.URL("/"));
        walk.Walk(record, recorder);
        const auto &images = walk.row.images;
        const bool paused = std::find(images.begin(), images.end(), kStatusPaused) != images.end();
        EXPECT_EQ(paused, maxPause > 0);
        EXPECT_EQ(record->Status, kStatusTerminated);
    }
}

TEST_F(SiteWalkerTest, RetriesFailedRequestsWithinTheBudget)
{
    harness.Set("AgentRetry", std::int32_t{2});
    int calls = 0;
    // calls counts every request to /: the first two get 503 and every later one gets 200. A retry
    // budget of 2 is enough to reach the page and follow its link.
    site.Handler("/", [&calls](const httplib::Request &, httplib::Response &response) {
        ++calls;
        response.status = calls < 3 ? 503 : 200;
        response.set_content("<a href=\"after.html\">", "text/html");
    });
    site.Html("/after.html", "x");
    site.Start();
    auto record = harness.MakeSite(site.URL("/"));
    harness.Walk(record, host);
    EXPECT_TRUE(host.LogHas(site.URL("/") + " : header acquisition (try #2)"));
    EXPECT_EQ(site.CountRequests("GET", "/after.html"), 1);
    EXPECT_EQ(record->Status, kStatusTerminated);
}

TEST_F(SiteWalkerTest, ScriptedRedirectIsReportedAndNotQueued)
{
    // The built-in rules make the go.php link with a url parameter count as a scripted redirect.
    BuildBuiltInRules();
    site.Html("/", "<a href=\"/go.php?url=http://far.example/landing\">go</a>");
    site.Start();
    auto record = harness.MakeSite(site.URL("/"));
    harness.Walk(record, host);
    // The redirecting link itself is never requested, not even with HEAD.
    EXPECT_EQ(site.CountRequests("HEAD", "/go.php"), 0);
    ASSERT_EQ(host.insertedSites.size(), 1u);
    EXPECT_EQ(host.insertedSites[0].url, "http://far.example/landing");
    // The link as written, then its target.
    EXPECT_NE(host.Row(site.URL("/go.php?url=http://far.example/landing")), nullptr);
    EXPECT_NE(host.Row("http://far.example/landing"), nullptr);
}

TEST_F(SiteWalkerTest, SummaryLevelLogsOnlyPageSummaries)
{
    // At verbosity 1 the log holds exactly two lines, the first being the start page's summary
    // with its counts.
    harness.Set("LoggingVerbose", std::int32_t{1});
    site.Html("/", "<a href=\"a.html\">");
    site.Html("/a.html", "x");
    site.Start();
    harness.Walk(harness.MakeSite(site.URL("/")), host);
    ASSERT_EQ(host.log.size(), 2u);
    EXPECT_EQ(host.log[0], site.URL("/") + " scanned. Found : 0 link(s), 1 page(s), 1 URL(s).");
}

TEST_F(SiteWalkerTest, PageRuleThatGivesUpIsLoggedAndTheWalkGoesOn)
{
    // Backtracks without end on a page of words: the engine gives up.
    harness.Set("ScannerMailIEMode", std::int32_t{1});
    // The inclusion list is shared by all walks. It is cleared, given the single runaway rule, and
    // cleared again after the walk so no later test inherits it.
    TManagedRegEx &inclusion = RuleList(TRuleListId::ScannerInclusionList);
    inclusion.Clear();
    inclusion.AppendRow({"(?i)(\\w+\\s?)+$", "", "Runaway", "", "", "U", "", "", "", "1"});
    // 5000 word characters followed by " !" make the nested quantifier backtrack until the engine
    // gives up.
    site.Html("/", "<a href=\"a.html\">a</a>" + std::string(5000, 'w') + " !");
    site.Html("/a.html", "x");
    site.Start();
    auto record = harness.MakeSite(site.URL("/"));
    harness.Walk(record, host);
    inclusion.Clear();
    EXPECT_EQ(record->Status, kStatusTerminated);
    EXPECT_EQ(site.CountRequests("GET", "/"), 1);  // never walked again for a larger stack
    EXPECT_EQ(site.CountRequests("GET", "/a.html"), 1);
    // The stack factor was raised to 2 without refetching the start page, as the GET count above
    // shows.
    EXPECT_EQ(record->StackFactor.load(), 2);
    bool logged = false;
    for (const auto &line : host.log)
        logged = logged || (line.rfind(site.URL("/") + " : error \"RuleLimit : rule \"Runaway\"", 0) == 0);
    EXPECT_TRUE(logged);
    EXPECT_EQ(host.Row(site.URL("/a.html")), nullptr);  // not matching: nothing collected on that page
}

TEST_F(SiteWalkerTest, CookiesAreKeptAndLoggedOnlyWhenTheStoreIsOn)
{
    // The same two pages are walked with the cookie store on and then off.
    for (const bool cookiesOn : {true, false}) {
        SCOPED_TRACE(cookiesOn);
        TWalkHarness walk;
        TTestSite server;
        TRecordingHost recorder;
        walk.Set("AgentCookiesManagerUse", cookiesOn);
        server.Page("/", {200, "<a href=\"a.html\">a</a>", "text/html", {{"Set-Cookie", "sid=42; Path=/"}}});
        server.Page("/a.html", {200, "x", "text/html", {{"Set-Cookie", "sid=42; Path=/"}}});
        server.Start();
        walk.Walk(walk.MakeSite(server.URL("/")), recorder);
        // Counts the log lines that record a stored cookie.
        const auto stored = std::count_if(recorder.log.begin(), recorder.log.end(), [](const std::string &line) {
            return line.find(" : storing a cookie ") != std::string::npos;
        });
        // Concatenates every Cookie header sent with requests for /a.html. It stays empty if none
        // was sent.
        std::string sentToA;
        for (const auto &request : server.Requests()) {
            if (request.path == "/a.html")
                sentToA += request.cookie;
        }
        if (cookiesOn) {
            EXPECT_EQ(stored, 4);  // set on each request, the refreshes included
            EXPECT_NE(sentToA.find("sid=42"), std::string::npos);
        } else {
            EXPECT_EQ(stored, 0);
            EXPECT_EQ(sentToA, "");
        }
    }
}

}  // namespace
