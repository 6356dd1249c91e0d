// Walks of sites served on 127.0.0.1 whose pages carry their links in
// srcset, <source>, <video poster>, <link href> and CSS url(): found, with
// where they came from, only when the site asks for the modern link sources.
#include "core/crawl/LinkSource.h"
#include "core/crawl/SiteStatus.h"
#include "core/i18n/Messages.h"
#include "support/TestSite.h"
#include "support/WalkHarness.h"

#include <gtest/gtest.h>

using namespace skiffmark;
using namespace skiffmark::test;

namespace {

class SiteWalkerLinkSourcesTest : public testing::Test {
protected:
    void SetUp() override
    {
        SetLanguage(kLanguageEnglish);
        harness.Set("WalkerDefaultDepthSite", std::int32_t{0});  // no other host becomes a site
        harness.Set("WalkerDefaultDepthPage", std::int32_t{5});
        site.Html("/", R"x(<html><head>
<link rel="icon" href="/favicon.ico"><link rel="alternate" hreflang="fr" href="/fr/">
<link rel="stylesheet" href="/s/site.css"><link rel="preload" href="/f/font.woff2" as="font">
<style>.hero { background: url('/img/hero.png') } /* url(/img/commented.png) */</style>
</head><body>
<a href="/page.html">page</a>
<img src="/img/one.jpg" srcset="/img/one-2x.jpg 2x, /img/one-3x.jpg?w=3,h=3 3x">
<picture><source srcset="/img/wide.webp 800w, /img/narrow.webp 400w"><source src="/media/clip.mp4"></picture>
<video poster="/img/poster.jpg"></video>
<div style="background-image:url(&#39;/img/div-bg.png&#39;)"></div>
</body></html>)x");
        site.Html("/page.html", "<p>a page</p>");
        site.Page("/s/site.css", {200, "@import url(\"more.css\");\nbody { background: url(../img/sheet-bg.png) }",
                                  "text/css; charset=utf-8"});
        site.Page("/s/more.css", {200, ".x { background: url( deep.png ) }", "text/css"});
        site.Start();
    }

    std::uint8_t SourceOf(const std::string &path) const
    {
        const auto *row = host.Row(site.URL(path));
        return row ? row->linkSource : 255;
    }

    TWalkHarness harness;
    TTestSite site;
    TRecordingHost host;
};

struct TSourceCase {
    const char *path;
    TLinkSource source;
};

TEST_F(SiteWalkerLinkSourcesTest, EachModernSourceIsFoundAndNamed)
{
    harness.Set("ModernLinkSources", true);
    auto record = harness.MakeSite(site.URL("/"));
    harness.Walk(record, host);
    EXPECT_EQ(record->Status, kStatusTerminated);

    const TSourceCase cases[] = {
        {"/page.html", TLinkSource::AnchorHref},
        {"/img/one.jpg", TLinkSource::ImageSrc},
        {"/favicon.ico", TLinkSource::LinkHref},
        {"/fr/", TLinkSource::LinkHref},
        {"/s/site.css", TLinkSource::LinkHref},
        {"/f/font.woff2", TLinkSource::LinkHref},
        {"/img/one-2x.jpg", TLinkSource::ImageSrcset},
        {"/img/one-3x.jpg?w=3,h=3", TLinkSource::ImageSrcset},
        {"/img/wide.webp", TLinkSource::SourceSrcset},
        {"/img/narrow.webp", TLinkSource::SourceSrcset},
        {"/media/clip.mp4", TLinkSource::SourceSrc},
        {"/img/poster.jpg", TLinkSource::VideoPoster},
        {"/img/div-bg.png", TLinkSource::CssUrlInStyleAttribute},
        {"/img/hero.png", TLinkSource::CssUrlInStyleBlock},
        // The fetched style sheets: their addresses are relative to the sheet.
        {"/s/more.css", TLinkSource::CssUrlInStyleSheet},
        {"/img/sheet-bg.png", TLinkSource::CssUrlInStyleSheet},
        {"/s/deep.png", TLinkSource::CssUrlInStyleSheet},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(SourceOf(row.path), static_cast<std::uint8_t>(row.source));
    }
    EXPECT_EQ(host.Row(site.URL("/img/commented.png")), nullptr);
    ASSERT_NE(host.Row(site.URL("/img/sheet-bg.png")), nullptr);
    EXPECT_EQ(host.Row(site.URL("/img/sheet-bg.png"))->pages, site.URL("/s/site.css"));
    // The same-site style sheets were fetched and read once each; the images
    // were not fetched (their extensions are refused as pages).
    EXPECT_EQ(site.CountRequests("GET", "/s/site.css"), 1);
    EXPECT_EQ(site.CountRequests("GET", "/s/more.css"), 1);
    EXPECT_EQ(site.CountRequests("GET", "/img/hero.png"), 0);
    EXPECT_TRUE(host.LogHas(site.URL("/s/site.css") + " : searching CSS addresses in the style sheet"));
    EXPECT_TRUE(host.LogHas(site.URL("/") + " : searching media sources"));
}

TEST_F(SiteWalkerLinkSourcesTest, WithTheOptionOffNoneIsFoundAndNoStyleSheetIsRead)
{
    auto record = harness.MakeSite(site.URL("/"));
    harness.Walk(record, host);
    EXPECT_EQ(record->Status, kStatusTerminated);
    // The classic sources, as before, with no source kept.
    EXPECT_EQ(SourceOf("/page.html"), 0);
    EXPECT_EQ(SourceOf("/img/one.jpg"), 0);
    for (const char *path : {"/favicon.ico", "/s/site.css", "/img/one-2x.jpg", "/img/wide.webp", "/media/clip.mp4",
                             "/img/poster.jpg", "/img/div-bg.png", "/img/hero.png", "/img/sheet-bg.png"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(host.Row(site.URL(path)), nullptr);
    }
    EXPECT_EQ(site.CountRequests("GET", "/s/site.css"), 0);
    EXPECT_EQ(host.rows.size(), 2u);
}

TEST_F(SiteWalkerLinkSourcesTest, AStyleSheetOffTheOptionIsRefusedByItsMediaType)
{
    // The XML links step finds <link href> without the option, as it always
    // did; the sheet is then refused by its media type, not read.
    harness.Set("AgentHandleXML", true);
    auto record = harness.MakeSite(site.URL("/"));
    harness.Walk(record, host);
    EXPECT_NE(host.Row(site.URL("/s/site.css")), nullptr);
    EXPECT_EQ(SourceOf("/s/site.css"), 0);
    EXPECT_EQ(site.CountRequests("HEAD", "/s/site.css"), 1);
    EXPECT_EQ(site.CountRequests("GET", "/s/site.css"), 0);
    EXPECT_EQ(host.Row(site.URL("/img/sheet-bg.png")), nullptr);
}

TEST_F(SiteWalkerLinkSourcesTest, StyleSheetsStayWithinThePageLimit)
{
    harness.Set("ModernLinkSources", true);
    harness.Set("WalkerDefaultMaxPage", std::int32_t{2});  // the start page and one more
    auto record = harness.MakeSite(site.URL("/"));
    harness.Walk(record, host);
    int sheetsRead = site.CountRequests("GET", "/s/site.css") + site.CountRequests("GET", "/s/more.css");
    EXPECT_LE(sheetsRead, 1);
    EXPECT_LE(record->PagesQueued, 2);
}

}  // namespace
