// Walks of sites whose host is written with letters beyond ASCII: requests go
// out with the host's ASCII form, what is shown keeps the written form, and
// both spellings are one site. libcurl takes any name under "localhost" for
// 127.0.0.1, so these sites need no name server.
#include "core/crawl/SiteStatus.h"
#include "core/i18n/Messages.h"
#include "support/TestSite.h"
#include "support/WalkHarness.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <mutex>

using namespace skiffmark;
using namespace skiffmark::test;

namespace {

class SiteWalkerHostNameTest : public testing::Test {
protected:
    void SetUp() override { SetLanguage(kLanguageEnglish); }

    // Serves body at path and notes the Host header each request carried.
    void HtmlNotingHost(const std::string &path, const std::string &body)
    {
        site.Handler(path, [this, body](const httplib::Request &request, httplib::Response &response) {
            {
                std::lock_guard guard(m_lock);
                m_hosts.push_back(request.get_header_value("Host"));
            }
            response.set_content(body, "text/html");
        });
    }
    std::vector<std::string> Hosts() const
    {
        std::lock_guard guard(m_lock);
        return m_hosts;
    }
    std::string Port() const { return std::to_string(site.Port()); }
    // The site under a written host: "http://bücher.localhost:port" + path.
    std::string At(const std::string &hostName, const std::string &path) const
    {
        return "http://" + hostName + ".localhost:" + Port() + path;
    }

    TWalkHarness harness;
    TTestSite site;
    TRecordingHost host;

private:
    mutable std::mutex m_lock;
    std::vector<std::string> m_hosts;
};

TEST_F(SiteWalkerHostNameTest, StartPageLinksAndRedirectTargetsWithAUnicodeHost)
{
    site.Start();
    const std::string written = "bücher";
    const std::string ascii = "xn--bcher-kva";
    HtmlNotingHost("/", "<a href=\"b.html\">relative</a>"
                        "<a href=\"" +
                            At(written, "/c.html") +
                            "\">written</a>"
                            "<a href=\"" +
                            At(ascii, "/c.html") +
                            "\">the same page spelled in ASCII</a>"
                            "<a href=\"" +
                            At("b\xFC"
                               "cher",
                               "/d.html") +
                            "\">in Latin-1</a>"
                            "<a href=\"/go\">moved</a>");
    for (const char *path : {"/b.html", "/c.html", "/d.html", "/landing.html"})
        HtmlNotingHost(path, "page");
    site.Redirect("/go", At(written, "/landing.html"));
    auto record = harness.MakeSite(At(written, "/"));
    harness.Walk(record, host);

    EXPECT_EQ(record->Status, kStatusTerminated);
    for (const char *path : {"/", "/b.html", "/c.html", "/d.html", "/landing.html"})
        EXPECT_EQ(site.CountRequests("GET", path), 1) << path;
    EXPECT_TRUE(host.insertedSites.empty());  // one site, whatever the spelling
    const auto hosts = Hosts();
    EXPECT_EQ(hosts.size(), 5u * 2 + 1);  // the header request followed the redirect once
    for (const auto &asked : hosts)
        EXPECT_EQ(asked, ascii + ".localhost:" + Port());
    // Shown as written.
    EXPECT_TRUE(host.LogHas("Begin : " + At(written, "/")));
    EXPECT_TRUE(host.LogHas("Added page : " + At(written, "/b.html")));
    EXPECT_TRUE(
        host.LogHas(At(written, "/go") + " : redirected to " + At(written, "/landing.html") + " with code 302"));
    EXPECT_NE(host.Row(At(written, "/b.html")), nullptr);
    EXPECT_NE(host.Row(At(ascii, "/c.html")), nullptr);
    EXPECT_NE(host.Row(At(written, "/c.html")), nullptr);
    EXPECT_EQ(host.Row(At(written, "/b.html"))->pages, At(written, "/"));
}

TEST_F(SiteWalkerHostNameTest, LinkToAUnicodeHostIsASiteAsWritten)
{
    site.Start();
    site.Html("/", "<a href=\"" + At("bücher", "/x.html") + "\">other host</a>");
    auto record = harness.MakeSite(site.URL("/"));
    harness.Walk(record, host);
    EXPECT_EQ(record->Status, kStatusTerminated);
    ASSERT_EQ(host.insertedSites.size(), 1u);
    EXPECT_EQ(host.insertedSites[0].url, At("bücher", "/x.html"));
    EXPECT_EQ(host.insertedSites[0].level, 1);
    EXPECT_EQ(site.CountRequests("HEAD", "/x.html"), 0);
}

TEST_F(SiteWalkerHostNameTest, HostWithoutAnAsciiFormIsRefusedWithItsOwnLogLine)
{
    site.Start();
    const std::string bad = At("-bü", "/x.html");
    site.Html("/", "<a href=\"" + bad + "\">no ASCII form</a><a href=\"" + At("-bü", "/") + "\">");
    auto record = harness.MakeSite(site.URL("/"));
    harness.Walk(record, host);
    EXPECT_EQ(record->Status, kStatusTerminated);
    EXPECT_TRUE(host.insertedSites.empty());
    const auto refusal = std::find_if(host.log.begin(), host.log.end(), [&](const std::string &line) {
        return line.rfind(bad + " : error \"HostName : ", 0) == 0;
    });
    EXPECT_NE(refusal, host.log.end());
    EXPECT_NE(host.Row(bad), nullptr);  // still collected as written

    // As a start URL: nothing is asked for.
    TRecordingHost startHost;
    auto start = harness.MakeSite(At("-bü", "/"));
    harness.Walk(start, startHost);
    EXPECT_EQ(start->Status, kStatusUnknown);
    EXPECT_EQ(start->PagesRefused, 1);
    EXPECT_TRUE(std::any_of(startHost.log.begin(), startHost.log.end(), [&](const std::string &line) {
        return line.rfind(At("-bü", "/") + " : error \"HostName : ", 0) == 0;
    }));
    EXPECT_EQ(site.Requests().size(), 2u);  // the first walk's start page only
}

TEST_F(SiteWalkerHostNameTest, ThroughAProxyTheRequestNamesTheAsciiHost)
{
    // The proxy answers every address itself, as a proxy in front of the web would.
    TTestSite proxy;
    proxy.Html("http://xn--bcher-kva.example/", "<a href=\"seite.html\">Seite</a>");
    proxy.Html("http://xn--bcher-kva.example/seite.html", "Seite");
    proxy.Start();
    harness.Set("ProxyUse", true);
    harness.Set("ProxyServer", std::string("127.0.0.1"));
    harness.Set("ProxyPort", std::int32_t{proxy.Port()});
    auto record = harness.MakeSite("http://bücher.example/");
    harness.Walk(record, host);
    EXPECT_EQ(record->Status, kStatusTerminated);
    EXPECT_EQ(proxy.CountRequests("GET", "http://xn--bcher-kva.example/"), 1);
    EXPECT_EQ(proxy.CountRequests("GET", "http://xn--bcher-kva.example/seite.html"), 1);
    EXPECT_NE(host.Row("http://bücher.example/seite.html"), nullptr);
}

}  // namespace
