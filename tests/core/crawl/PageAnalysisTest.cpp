// The analysis of one page's text, without a walk: what it reports for
// pages that strain the tag search and the page rules.
#include "core/crawl/PageAnalysis.h"
#include "core/rules/RuleLists.h"
#include "support/TestClocks.h"
#include "support/WalkHarness.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace skiffmark;
using namespace skiffmark::test;

namespace {

// Records everything the analysis reports for one page so the tests can compare it afterwards.
class TAnalysisRecorder final : public TPageAnalysisEvents {
public:
    // Never asks the analysis to stop, so every step runs until its own limit.
    bool StopRequested() const override { return false; }
    void RulesApplied(bool pageAccepted, bool collect) override
    {
        accepted = pageAccepted;
        collectLinks = collect;
    }
    void StepBegins(int message) override { steps.push_back(message); }
    // baseBeforeLinks is rewritten on each base report and is true only if no link had been
    // reported yet.
    void DocumentBaseFound(const std::string &href) override
    {
        bases.push_back(href);
        baseBeforeLinks = links.empty();
    }
    void LinkFound(const std::string &value) override { links.push_back(value); }
    // Only the name is kept, so tests compare rule names.
    void RuleGaveUp(const TRuleGaveUp &rule) override { rulesThatGaveUp.push_back(rule.ruleName); }

    bool Found(const std::string &link) const { return std::find(links.begin(), links.end(), link) != links.end(); }

    bool accepted = false;
    bool collectLinks = false;
    std::vector<int> steps;
    std::vector<std::string> bases;
    bool baseBeforeLinks = false;
    std::vector<std::string> links;
    std::vector<std::string> rulesThatGaveUp;
};

class PageAnalysisTest : public testing::Test {
protected:
    TSiteWalkerCapabilities Settings() { return TSiteWalkerCapabilities::Create(harness.Options()); }
    TWalkHarness harness;
};

struct TLongTagCase {
    const char *tag;        // the tag's name as written
    const char *attribute;  // the one carrying its link
};

TEST_F(PageAnalysisTest, TagWithAHugeAttributeYieldsItsLinkAndTheLinksAfterIt)
{
    const TLongTagCase kCases[] = {
        {"a", "href"}, {"img", "src"}, {"area", "href"}, {"script", "src"}, {"form", "action"}, {"iframe", "src"},
    };
    // 200 KiB of text in one attribute, placed before the link attribute so the tag search must
    // get past it.
    const std::string huge(200 * 1024, 'x');
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.tag);
        const std::string tag = c.tag;
        const std::string attribute = c.attribute;
        // For "img" this gives <img title="xxx…" src="/long.html"><img src="/after.html"><a
        // href="/last.html">, checking the long tag, the same tag after it, and another step.
        std::string page = "<html><" + tag + " title=\"" + huge + "\" " + attribute + "=\"/long.html\">" + "<" + tag +
                           " " + attribute + "=\"/after.html\"><a href=\"/last.html\">";
        TAnalysisRecorder events;
        TPageVerdict verdict;
        AnalysePageText(page, Settings(), 0, verdict, events);
        EXPECT_TRUE(events.Found("/long.html"));
        EXPECT_TRUE(events.Found("/after.html"));
        EXPECT_TRUE(events.Found("/last.html"));
    }
    // An inline image of 20 000 characters, then an ordinary one.
    std::string page = "<img src=\"data:image/png;base64," + std::string(20000, 'A') + "\"><img src=\"/after.png\">";
    TAnalysisRecorder events;
    TPageVerdict verdict;
    AnalysePageText(page, Settings(), 0, verdict, events);
    EXPECT_TRUE(events.Found("/after.png"));
}

TEST_F(PageAnalysisTest, EachStepHasItsOwnBudgetAndTheAnalysisGoesOn)
{
    // Fifty anchor and image pairs, a0.html with i0.png through a49.html with i49.png.
    std::string page;
    for (int i = 0; i < 50; ++i)
        page += "<a href=\"a" + std::to_string(i) + ".html\"><img src=\"i" + std::to_string(i) + ".png\">";
    // A second a look: each step's 5000 ms are spent after six tags.
    TSteppingClock clock(std::chrono::seconds(1));
    TAnalysisRecorder events;
    TPageVerdict verdict;
    AnalysePageText(page, Settings(), 0, verdict, events, clock);
    // a0 to a5 are six tags; a6 would fall after that step's budget.
    EXPECT_TRUE(events.Found("a5.html"));
    EXPECT_FALSE(events.Found("a6.html"));
    EXPECT_TRUE(events.Found("i5.png"));  // the image step came after the anchors ran out of time
    EXPECT_FALSE(events.Found("i6.png"));
}

struct TBaseCase {
    const char *tags;
    const char *base;  // empty: the page's own address stays the base
};

TEST_F(PageAnalysisTest, TheFirstBaseWithAnHrefGivesThePageItsBase)
{
    const TBaseCase kCases[] = {
        {R"(<base href="http://b.example/dir/">)", "http://b.example/dir/"},
        {R"(<BASE HREF='HTTPS://b.example/'>)", "HTTPS://b.example/"},
        {R"(<base href=" http://b.example/ ">)", "http://b.example/"},
        {R"(<base target="_top"><base href="http://b.example/">)", "http://b.example/"},
        {R"(<base href="http://first.example/"><base href="http://second.example/">)", "http://first.example/"},
        // Only an absolute web address counts, and only the first href.
        {R"(<base href="/relative/">)", ""},
        {R"(<base href="relative/"><base href="http://second.example/">)", ""},
        {R"(<base href="ftp://files.example/">)", ""},
        {R"(<base href="http:/no-host/">)", ""},
        {R"(<basefont href="http://b.example/">)", ""},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.tags);
        // A link is placed before and after each base tag, so both links must still be found
        // whatever the base.
        std::string page = std::string("<a href=\"before.html\">") + c.tags + "<a href=\"after.html\">";
        TAnalysisRecorder events;
        TPageVerdict verdict;
        AnalysePageText(page, Settings(), 0, verdict, events);
        // An empty expected base means no base may be reported at all.
        if (*c.base == '\0') {
            EXPECT_TRUE(events.bases.empty());
        } else {
            EXPECT_EQ(events.bases, std::vector<std::string>{c.base});
            EXPECT_TRUE(events.baseBeforeLinks);  // it holds for links before the tag too
        }
        EXPECT_TRUE(events.Found("before.html"));
        EXPECT_TRUE(events.Found("after.html"));
    }
}

TEST_F(PageAnalysisTest, PageRuleThatGivesUpCountsAsNotMatchingAndIsReported)
{
    // Mode 1 puts the page under the scanner inclusion list, so the page's links are collected
    // only when a rule there matches.
    harness.Set("ScannerMailIEMode", std::int32_t{1});
    TManagedRegEx &inclusion = RuleList(TRuleListId::ScannerInclusionList);
    inclusion.Clear();
    // The nested repetition has to backtrack over a 5000-character word followed by " !", so the
    // match gives up instead of returning.
    inclusion.AppendRow({"(?i)(\\w+\\s?)+$", "", "Runaway", "", "", "U", "", "", "", "1"});
    std::string page = "<a href=\"x.html\">" + std::string(5000, 'w') + " !";
    TAnalysisRecorder events;
    TPageVerdict verdict;
    AnalysePageText(page, Settings(), 0, verdict, events);
    EXPECT_EQ(events.rulesThatGaveUp, std::vector<std::string>{"Runaway"});
    // A rule that gives up does not refuse the page: the page stays accepted and is only left
    // uncollected.
    EXPECT_TRUE(events.accepted);
    EXPECT_FALSE(events.collectLinks);    // the only inclusion rule did not match
    EXPECT_TRUE(events.Found("x.html"));  // the page is still walked
    inclusion.Clear();
}

}  // namespace

namespace {

// What a page gives, with the tag and attribute of each link.
class TSourceRecorder final : public TPageAnalysisEvents {
public:
    bool StopRequested() const override { return false; }
    void RulesApplied(bool, bool) override {}
    void StepBegins(int) override {}
    // Links reported without a source are marked "?", so they would show up as a mismatch in the
    // expected lists.
    void LinkFound(const std::string &value) override { found.push_back(value + " <- ?"); }
    void LinkFoundIn(const std::string &value, TLinkSource source) override
    {
        found.push_back(value + " <- " + std::string(LinkSourceName(source)));
    }
    void RuleGaveUp(const TRuleGaveUp &) override {}
    std::vector<std::string> found;
};

// Holds one link of each kind, plus decoys: a url() inside a CSS comment must not be reported, and
// the data: entry in srcset contains commas that must not split it.
constexpr const char *kModernPage = R"x(<html><head>
<link rel="icon" href="/favicon.ico"><LINK rel=stylesheet href='site.css'><link rel="preload" href="font.woff2" as="font">
<style>body { background: url("bg.png") } /* url(not.png) */ .x{background-image:url( 'x.svg' )}</style>
</head><body>
<a href="page.html" style="background:url(a-bg.png)">page</a>
<img src="one.jpg" srcset="one-2x.jpg 2x, data:image/png;base64,AA,BB 3x">
<picture><source srcset="wide.webp 800w, narrow.webp 400w" type="image/webp"><source src="clip.mp4"></picture>
<video poster="poster.jpg" src="v.mp4"></video>
<div STYLE="background-image: url(&quot;quoted.png&quot;)"></div><p style="x:url(&#39;q2.png&#039;)">
</body></html>)x";

TEST_F(PageAnalysisTest, ModernLinkSourcesAreFoundOnlyWhenTheSiteAsksForThem)
{
    TSiteWalkerCapabilities settings = Settings();
    // Turned off for the first two blocks so the XML step adds no <link> hrefs to the lists.
    settings.AgentHandleXML = false;
    {
        SCOPED_TRACE("off: the classic steps alone, as before");
        TSourceRecorder events;
        std::string page = kModernPage;
        TPageVerdict verdict;
        AnalysePageText(page, settings, 0, verdict, events);
        // With modern sources off, only the anchor href and the img src are found; link, srcset,
        // source, poster and CSS urls are not.
        EXPECT_EQ(events.found, (std::vector<std::string>{"page.html <- a href", "one.jpg <- img src"}));
    }
    {
        SCOPED_TRACE("on: every source, each named");
        settings.ModernLinkSources = true;
        // The pre-clean would decode &quot; into the page first, which ends
        // the double-quoted attribute there; without it the reader decodes it.
        settings.ScannerPreClean = false;
        TSourceRecorder events;
        std::string page = kModernPage;
        TPageVerdict verdict;
        AnalysePageText(page, settings, 0, verdict, events);
        // The order is the order of the steps: the classic tags, then srcset, link, source and
        // video, then style attributes, then <style> blocks; &quot;, &#39; and &#039; inside style
        // attributes are decoded.
        EXPECT_EQ(events.found, (std::vector<std::string>{
                                    "page.html <- a href",
                                    "one.jpg <- img src",
                                    "one-2x.jpg <- img srcset",
                                    "data:image/png;base64,AA,BB <- img srcset",
                                    "/favicon.ico <- link href",
                                    "site.css <- link href",
                                    "font.woff2 <- link href",
                                    "wide.webp <- source srcset",
                                    "narrow.webp <- source srcset",
                                    "clip.mp4 <- source src",
                                    "poster.jpg <- video poster",
                                    "a-bg.png <- css url() in style",
                                    "quoted.png <- css url() in style",
                                    "q2.png <- css url() in style",
                                    "bg.png <- css url() in <style>",
                                    "x.svg <- css url() in <style>",
                                }));
    }
    {
        SCOPED_TRACE("on with the XML links step: each <link> once");
        settings.ScannerPreClean = true;
        settings.AgentHandleXML = true;
        TSourceRecorder events;
        std::string page = kModernPage;
        TPageVerdict verdict;
        AnalysePageText(page, settings, 0, verdict, events);
        // The XML step and the modern-source step both read <link> href; the href must still be
        // reported only once.
        EXPECT_EQ(std::count(events.found.begin(), events.found.end(), "site.css <- link href"), 1);
    }
}

TEST_F(PageAnalysisTest, StyleSheetGivesItsUrlsUnderThePageRules)
{
    TSiteWalkerCapabilities settings = Settings();
    TSourceRecorder events;
    TPageVerdict verdict;
    // @import url() and url() in a rule are both reported, while the url() inside the CSS comment
    // is not.
    AnalyseStyleSheetText("@import url(base.css); a { background: url(\"i/a.png\") } /* url(no.png) */", settings, 0,
                          verdict, events);
    EXPECT_EQ(events.found, (std::vector<std::string>{"base.css <- css url() in style sheet",
                                                      "i/a.png <- css url() in style sheet"}));
    EXPECT_TRUE(IsStyleSheetType("text/css"));
    // The match ignores case and parameters, and text/csv shows that sharing a prefix is not
    // enough.
    EXPECT_TRUE(IsStyleSheetType("Text/CSS; charset=utf-8"));
    EXPECT_FALSE(IsStyleSheetType("text/html"));
    EXPECT_FALSE(IsStyleSheetType("text/csv"));
}

}  // namespace
