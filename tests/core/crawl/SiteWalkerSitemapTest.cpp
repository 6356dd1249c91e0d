// Walks of sites served on 127.0.0.1 that publish sitemaps: plain, gzip,
// indexes, named by robots.txt or not, too large, of another origin.
#include "core/crawl/SiteStatus.h"
#include "core/crawl/SiteWalker.h"
#include "core/crawl/SitemapReader.h"
#include "core/i18n/Messages.h"
#include "support/Gzip.h"
#include "support/TestSite.h"
#include "support/WalkHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace skiffmark;
using namespace skiffmark::test;

namespace {

// Each location is placed inside <loc> unescaped; an empty list gives a urlset with no entries, as
// served by the other origin.
std::string UrlSet(const std::vector<std::string> &locations)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n";
    for (const auto &location : locations)
        text += "  <url><loc>" + location + "</loc></url>\n";
    return text + "</urlset>\n";
}

// Builds a sitemapindex the same way, each location wrapped in <sitemap><loc>.
std::string Index(const std::vector<std::string> &locations)
{
    std::string text =
        "<?xml version=\"1.0\"?>\n<sitemapindex xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n";
    for (const auto &location : locations)
        text += "  <sitemap><loc>" + location + "</loc></sitemap>\n";
    return text + "</sitemapindex>\n";
}

// The other origin is started in SetUp so every test can list its addresses, and it serves a page
// and an empty sitemap so that any request reaching it would be counted.
class SiteWalkerSitemapTest : public testing::Test {
protected:
    void SetUp() override
    {
        SetLanguage(kLanguageEnglish);
        harness.Set("SitemapUse", true);
        harness.Set("RobotsMode", std::int32_t{kRobotsObey});
        harness.Set("WalkerDefaultDepthSite", std::int32_t{0});
        other.Html("/elsewhere.html", "<p>other</p>");
        other.Page("/sitemap.xml", {200, UrlSet({}), "application/xml"});
        other.Start();
    }
    // Only GETs are counted, because sitemaps and listed pages are expected to be fetched with
    // GET.
    int Gets(const std::string &path) const { return site.CountRequests("GET", path); }

    TWalkHarness harness;
    TTestSite site;
    TTestSite other;  // another origin: nothing of it is asked for
    TRecordingHost host;
};

TEST_F(SiteWalkerSitemapTest, PagesOfTheSitemapAreWalkedWithinTheSiteRules)
{
    harness.Set("WalkerDefaultDepthPage", std::int32_t{2});
    site.Html("/", R"(<a href="/linked.html">linked</a>)");
    for (const char *path : {"/linked.html", "/listed.html", "/dir/listed.html", "/a/b/c/deep.html"})
        site.Html(path, "<p>page</p>");
    site.Page("/robots.txt", {404, "", "text/plain"});
    // The site is started before its sitemap is registered because the sitemap holds absolute
    // addresses, and site.URL needs the running server's port.
    site.Start();
    // Also listed: the start page and a linked page (already known), a page too
    // deep for the site, a page of another origin, and an entry twice.
    site.Page("/sitemap.xml",
              {200,
               UrlSet({site.URL("/"), site.URL("/listed.html"), site.URL("/dir/listed.html"), site.URL("/listed.html"),
                       site.URL("/linked.html"), site.URL("/a/b/c/deep.html"), other.URL("/elsewhere.html")}),
               "application/xml"});
    auto record = harness.MakeSite(site.URL("/"));
    harness.Walk(record, host);

    EXPECT_EQ(record->Status, kStatusTerminated);
    EXPECT_EQ(Gets("/sitemap.xml"), 1);
    EXPECT_EQ(Gets("/listed.html"), 1);
    EXPECT_EQ(Gets("/dir/listed.html"), 1);
    EXPECT_EQ(Gets("/linked.html"), 1);
    EXPECT_EQ(Gets("/"), 1);
    // The too-deep page, the other-origin entry and the duplicate are not fetched: the log reports
    // 3 pages taken of the 7 listed.
    EXPECT_EQ(Gets("/a/b/c/deep.html"), 0);
    EXPECT_EQ(other.CountRequests("GET", "/elsewhere.html"), 0);
    // An address of another origin listed in the sitemap neither gets fetched nor adds a new site
    // to the host.
    EXPECT_TRUE(host.insertedSites.empty());
    EXPECT_EQ(record->PagesVisited, 4);
    EXPECT_TRUE(host.LogHas(site.URL("/sitemap.xml") + " : sitemap read: 3 page(s) taken of 7 listed"));
    // robots.txt first, then the sitemap, then the pages from the start page on.
    const auto requests = site.Requests();
    ASSERT_GE(requests.size(), 3u);
    // This order shows robots.txt is read first, then the sitemap, and only then does the walk of
    // pages begin from the start page.
    EXPECT_EQ(requests[0].path, "/robots.txt");
    EXPECT_EQ(requests[1].path, "/sitemap.xml");
    EXPECT_EQ(requests[2].path, "/");
    // Asked with the site's identity.
    EXPECT_EQ(requests[1].userAgent, requests[2].userAgent);
}

TEST_F(SiteWalkerSitemapTest, GzipSitemapsAreRead)
{
    struct TCase {
        const char *name;
        const char *path;
        const char *contentType;
        bool contentEncoding;
    };
    // The third case has no Content-Encoding header and an xml type, so the reader must recognize
    // compressed bytes from the body itself.
    const TCase kCases[] = {{"stored .gz file", "/sitemap.xml.gz", "application/x-gzip", false},
                            {"compressed on the way", "/sitemap.xml", "application/xml", true},
                            {"stored file served as xml", "/sitemap.xml", "application/xml", false}};
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        TWalkHarness rowHarness;
        rowHarness.Set("SitemapUse", true);
        rowHarness.Set("RobotsMode", std::int32_t{kRobotsObey});
        rowHarness.Set("WalkerDefaultDepthSite", std::int32_t{0});
        TTestSite rowSite;
        rowSite.Html("/", "<p>start</p>");
        rowSite.Html("/zipped.html", "<p>zipped</p>");
        rowSite.Start();
        // The usual address needs no Sitemap line; another one does.
        const std::string sitemapLine =
            std::string(c.path) == "/sitemap.xml" ? std::string() : "Sitemap: " + rowSite.URL(c.path) + "\n";
        rowSite.Page("/robots.txt", {200, "User-agent: *\nAllow: /\n" + sitemapLine, "text/plain"});
        TTestPage::THeaders headers;
        if (c.contentEncoding)
            headers.emplace_back("Content-Encoding", "gzip");
        rowSite.Page(c.path, {200, GzipOf(UrlSet({rowSite.URL("/zipped.html")}), 9), c.contentType, headers});
        TRecordingHost rowHost;
        auto record = rowHarness.MakeSite(rowSite.URL("/"));
        rowHarness.Walk(record, rowHost);
        EXPECT_EQ(rowSite.CountRequests("GET", c.path), 1);
        EXPECT_EQ(rowSite.CountRequests("GET", "/zipped.html"), 1);
        EXPECT_TRUE(rowHost.LogHas(rowSite.URL(c.path) + " : sitemap read: 1 page(s) taken of 1 listed"));
    }
}

TEST_F(SiteWalkerSitemapTest, RobotsLinesAndIndexesNameTheSitemaps)
{
    site.Html("/", "<p>start</p>");
    for (const char *path : {"/one.html", "/two.html", "/three.html", "/private/p.html"})
        site.Html(path, "<p>page</p>");
    site.Page("/sitemap.xml", {200, UrlSet({"/never-asked.html"}), "application/xml"});
    // Its entries are relative paths; the log line "2 page(s) taken of 2 listed" shows both are
    // accepted.
    site.Page("/maps/one.xml", {200, UrlSet({"/one.html", "/private/p.html"}), "application/xml"});
    site.Page("/maps/two.xml.gz", {200, "", "application/x-gzip"});
    site.Page("/maps/nested.xml", {200, "", "application/xml"});
    site.Page("/maps/three.xml", {200, UrlSet({"/three.html"}), "application/xml"});
    site.Page("/private/map.xml", {200, UrlSet({"/three.html"}), "application/xml"});
    site.Start();
    // These two bodies need absolute addresses, known only once the site has started, so they are
    // registered again after Start.
    site.Page("/maps/two.xml.gz", {200, GzipOf(UrlSet({site.URL("/two.html")}), 9), "application/x-gzip"});
    site.Page("/maps/nested.xml", {200, Index({site.URL("/maps/three.xml")}), "application/xml"});
    site.Page("/maps/index.xml", {200,
                                  Index({site.URL("/maps/one.xml"), site.URL("/maps/two.xml.gz"),
                                         site.URL("/maps/nested.xml"), other.URL("/sitemap.xml")}),
                                  "application/xml"});
    site.Page("/robots.txt",
              {200,
               "User-agent: *\nDisallow: /private/\n\nSitemap: " + site.URL("/maps/index.xml") +
                   "\nSitemap: " + other.URL("/sitemap.xml") + "\nSitemap: " + site.URL("/private/map.xml") + "\n",
               "text/plain"});
    auto record = harness.MakeSite(site.URL("/"));
    harness.Walk(record, host);

    EXPECT_EQ(record->Status, kStatusTerminated);
    EXPECT_EQ(Gets("/robots.txt"), 1);
    EXPECT_EQ(Gets("/sitemap.xml"), 0);  // robots.txt named others
    EXPECT_EQ(Gets("/maps/index.xml"), 1);
    EXPECT_EQ(Gets("/maps/one.xml"), 1);
    EXPECT_EQ(Gets("/maps/two.xml.gz"), 1);
    EXPECT_EQ(Gets("/maps/nested.xml"), 1);
    // nested.xml is fetched and found to be an index, but since it was listed by an index its own
    // entries are not followed, so three.xml and three.html stay unrequested.
    EXPECT_EQ(Gets("/maps/three.xml"), 0);  // an index inside an index is not followed
    // Refused by "Disallow: /private/", this sitemap is never fetched, although it is named by
    // robots.txt.
    EXPECT_EQ(Gets("/private/map.xml"), 0);
    EXPECT_EQ(other.CountRequests("GET", "/sitemap.xml"), 0);
    EXPECT_EQ(Gets("/one.html"), 1);
    EXPECT_EQ(Gets("/two.html"), 1);
    EXPECT_EQ(Gets("/three.html"), 0);
    // A listed page that robots.txt refuses is refused as a linked one would be.
    EXPECT_EQ(Gets("/private/p.html"), 0);
    // The single refusal is /private/p.html, listed in one.xml.
    EXPECT_EQ(record->PagesRobotsRefused, 1);

    EXPECT_TRUE(host.LogHas(site.URL("/maps/index.xml") + " : sitemap index read: 4 sitemap(s) listed"));
    EXPECT_TRUE(host.LogHas(site.URL("/maps/one.xml") + " : sitemap read: 2 page(s) taken of 2 listed"));
    EXPECT_TRUE(host.LogHas(site.URL("/maps/two.xml.gz") + " : sitemap read: 1 page(s) taken of 1 listed"));
    EXPECT_TRUE(host.LogHas(site.URL("/maps/nested.xml") +
                            " : sitemap index listed by a sitemap index, not read (indexes nest one level only)"));
    EXPECT_TRUE(host.LogHas(other.URL("/sitemap.xml") + " : sitemap of another origin than the site's, not read"));
    EXPECT_TRUE(host.LogHas(site.URL("/private/map.xml") + " : sitemap refused by robots.txt, not read"));
}

TEST_F(SiteWalkerSitemapTest, OversizedSitemapsAreCut)
{
    struct TCase {
        const char *name;
        std::string body;
        bool contentEncoding;
        std::string cutLine;
        int listed;
    };
    std::vector<std::string> many;
    // 50010 entries, ten more than the 50000 a file may list.
    for (int i = 0; i < 50'010; ++i)
        many.push_back("/p" + std::to_string(i) + ".html");
    const std::string manyText = UrlSet(many);
    std::string heavy = UrlSet({"/p0.html", "/p1.html"});
    // About 60 MiB (60 << 20 = 62914560 bytes) of spaces go in just before the closing tag, so the
    // two entries come first and are read before the 50 MB cut; compressed, the file stays small.
    heavy.insert(heavy.size() - std::string("</urlset>\n").size(), std::string(60u << 20, ' '));
    const TCase kCases[] = {
        {"too many entries", manyText, false, " : sitemap cut at 50000 entries (the most one file may list)", 50'000},
        {"too large stored gzip", GzipOf(heavy, 9), false, " : sitemap cut at 50 MB (the most one file may hold)", 2},
        {"too large once decoded", GzipOf(heavy, 9), true, " : sitemap cut at 50 MB (the most one file may hold)", 2},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        TWalkHarness rowHarness;
        rowHarness.Set("SitemapUse", true);
        rowHarness.Set("WalkerDefaultDepthSite", std::int32_t{0});
        // With a limit of three pages, only "/", /p0.html and /p1.html can be visited, which is
        // why every case logs 2 pages taken and /p2.html is never fetched.
        rowHarness.Set("WalkerDefaultMaxPage", std::int32_t{3});  // the start page and two more
        TTestSite rowSite;
        rowSite.Html("/", "<p>start</p>");
        for (int i = 0; i < 3; ++i)
            rowSite.Html("/p" + std::to_string(i) + ".html", "<p>page</p>");
        TTestPage::THeaders headers;
        if (c.contentEncoding)
            headers.emplace_back("Content-Encoding", "gzip");
        rowSite.Page("/sitemap.xml", {200, c.body, "application/xml", headers});
        rowSite.Start();
        TRecordingHost rowHost;
        auto record = rowHarness.MakeSite(rowSite.URL("/"));
        rowHarness.Walk(record, rowHost);
        EXPECT_EQ(record->Status, kStatusTerminated);
        EXPECT_TRUE(rowHost.LogHas(rowSite.URL("/sitemap.xml") + c.cutLine));
        // What came before the cut is taken, within the site's page limit.
        EXPECT_TRUE(rowHost.LogHas(rowSite.URL("/sitemap.xml") + " : sitemap read: 2 page(s) taken of " +
                                   std::to_string(c.listed) + " listed"));
        EXPECT_EQ(rowSite.CountRequests("GET", "/p0.html"), 1);
        EXPECT_EQ(rowSite.CountRequests("GET", "/p1.html"), 1);
        EXPECT_EQ(rowSite.CountRequests("GET", "/p2.html"), 0);
        EXPECT_EQ(record->PagesVisited, 3);
    }
}

TEST_F(SiteWalkerSitemapTest, OnlyTheOptionAsksForSitemaps)
{
    struct TCase {
        const char *name;
        bool sitemapUse;
        std::int32_t robotsMode;
        int robotsRequests;
        int sitemapRequests;
    };
    // Sitemaps are fetched only when SitemapUse is on; robots.txt is fetched unless robots are
    // ignored. The "Disallow: /sitemap.xml" in robots.txt does not keep report-only mode from
    // fetching the sitemap.
    const TCase kCases[] = {{"off", false, kRobotsObey, 1, 0},
                            {"off, robots ignored", false, kRobotsIgnore, 0, 0},
                            {"on, robots ignored", true, kRobotsIgnore, 0, 1},
                            {"on, robots report only", true, kRobotsReportOnly, 1, 1}};
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        TWalkHarness rowHarness;
        rowHarness.Set("SitemapUse", c.sitemapUse);
        rowHarness.Set("RobotsMode", c.robotsMode);
        rowHarness.Set("WalkerDefaultDepthSite", std::int32_t{0});
        TTestSite rowSite;
        rowSite.Html("/", "<p>start</p>");
        rowSite.Html("/listed.html", "<p>listed</p>");
        rowSite.Page("/robots.txt", {200, "User-agent: *\nDisallow: /sitemap.xml\n", "text/plain"});
        rowSite.Start();
        // The sitemap is a plain list of addresses, one per line, and needs the site's port, so it
        // is registered after Start.
        rowSite.Page("/sitemap.xml", {200, rowSite.URL("/listed.html") + "\n", "text/plain"});
        TRecordingHost rowHost;
        auto record = rowHarness.MakeSite(rowSite.URL("/"));
        rowHarness.Walk(record, rowHost);
        EXPECT_EQ(rowSite.CountRequests("GET", "/robots.txt"), c.robotsRequests);
        EXPECT_EQ(rowSite.CountRequests("GET", "/sitemap.xml"), c.sitemapRequests);
        EXPECT_EQ(rowSite.CountRequests("GET", "/listed.html"), c.sitemapRequests);
        // One visit for the start page, plus one for /listed.html when the sitemap was read: 1
        // with the option off, 2 with it on.
        EXPECT_EQ(record->PagesVisited, 1 + c.sitemapRequests);
    }
}

TEST_F(SiteWalkerSitemapTest, MissingOrUnreadableSitemapsLeaveTheWalkAsItWas)
{
    struct TCase {
        const char *name;
        TTestPage page;
        std::string line;
    };
    // Each case leaves the walk intact; the broken XML still gives up its first complete entry,
    // /ok.html, before the damage.
    const TCase kCases[] = {
        {"missing", {404, "gone", "text/html"}, " : sitemap unavailable (404)"},
        {"an html page",
         {200, "<!DOCTYPE html><html><body>hi</body></html>", "text/html"},
         " : not a sitemap (neither urlset, sitemapindex nor a list of addresses), not read"},
        {"broken xml",
         {200, "<urlset><url><loc>/ok.html</loc></url><url><loc>/x</urlset>", "application/xml"},
         " : sitemap damaged: only its first 1 entries were read"},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        TWalkHarness rowHarness;
        rowHarness.Set("SitemapUse", true);
        rowHarness.Set("WalkerDefaultDepthSite", std::int32_t{0});
        TTestSite rowSite;
        rowSite.Html("/", "<p>start</p>");
        rowSite.Html("/ok.html", "<p>ok</p>");
        rowSite.Page("/sitemap.xml", c.page);
        rowSite.Start();
        TRecordingHost rowHost;
        auto record = rowHarness.MakeSite(rowSite.URL("/"));
        rowHarness.Walk(record, rowHost);
        // A missing or unreadable sitemap never stops the walk: the site ends terminated and the
        // start page is fetched once.
        EXPECT_EQ(record->Status, kStatusTerminated);
        EXPECT_EQ(rowSite.CountRequests("GET", "/"), 1);
        EXPECT_TRUE(rowHost.LogHas(rowSite.URL("/sitemap.xml") + c.line));
    }
}

}  // namespace
