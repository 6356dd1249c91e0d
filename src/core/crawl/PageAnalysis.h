// The analysis of one page's text: normalisation, the page rules, and the
// steps that find the tags carrying links, in their fixed order.
#pragma once

#include "core/crawl/LinkSource.h"
#include "core/crawl/SiteWalkerCapabilities.h"
#include "core/platform/Clock.h"
#include "core/rules/ManagedRegEx.h"

#include <string>
#include <string_view>

namespace skiffmark {

// What the analysis reports to its caller (the walker).
struct TPageVerdict;

class TPageAnalysisEvents {
public:
    virtual ~TPageAnalysisEvents() = default;
    virtual bool StopRequested() const = 0;
    // The page rules have spoken, before any link is looked for.
    virtual void RulesApplied(bool accepted, bool collectLinks) = 0;
    // The catalogue message of a step that begins.
    virtual void StepBegins(int message) = 0;
    // The page's <base href>, an absolute http or https address, before the
    // first link; the page's links are relative to it.
    virtual void DocumentBaseFound(const std::string &href) { static_cast<void>(href); }
    // A link value taken out of a tag, as written.
    virtual void LinkFound(const std::string &value) = 0;
    // The same, with the tag and attribute it came from.
    virtual void LinkFoundIn(const std::string &value, TLinkSource source)
    {
        static_cast<void>(source);
        LinkFound(value);
    }
    // A page rule gave up on the engine's limits and counted as not matching.
    virtual void RuleGaveUp(const TRuleGaveUp &rule) = 0;
};

struct TPageVerdict {
    bool accepted = true;      // the walking page rules let the page be walked
    bool collectLinks = true;  // the collecting page rules let its links be collected
};

// Rewrites source in place (CDATA, pre-clean), applies the page rules (the
// walking rules only for sites of level 1 and more: verdict.accepted keeps its
// value otherwise) and, when the page is accepted, runs the tag steps, each
// with a scan budget on clock. A rule that cannot be compiled raises
// ERuleError; one that gives up on the engine's limits counts as not matching.
// The first <base> tag with an href attribute gives the page's base when its
// value is an absolute http or https address.
// With settings.ModernLinkSources, the steps that follow also take the links
// of srcset (img, source), <source src>, <video poster>, <link href> (any rel)
// and CSS url() in style attributes and <style> blocks.
void AnalysePageText(std::string &source, const TSiteWalkerCapabilities &settings, int siteLevel, TPageVerdict &verdict,
                     TPageAnalysisEvents &events, const TClock &clock = SteadyClock());

// A fetched style sheet: the page rules as for a page, then, when accepted,
// the addresses of its url() functions.
void AnalyseStyleSheetText(const std::string &source, const TSiteWalkerCapabilities &settings, int siteLevel,
                           TPageVerdict &verdict, TPageAnalysisEvents &events);

// Whether a response's media type is a style sheet ("text/css", any parameters).
bool IsStyleSheetType(std::string_view contentType);

}  // namespace skiffmark
