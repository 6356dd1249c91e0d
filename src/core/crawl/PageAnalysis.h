// The analysis of one page's text: normalisation, the page rules, and the
// steps that find the tags carrying links, in their fixed order.
#pragma once

#include "crawl/SiteWalkerCapabilities.h"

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
    // A link value taken out of a tag, as written.
    virtual void LinkFound(const std::string &value) = 0;
};

struct TPageVerdict {
    bool accepted = true;      // the walking page rules let the page be walked
    bool collectLinks = true;  // the collecting page rules let its links be collected
};

// Rewrites source (CDATA, pre-clean), applies the page rules (the walking
// rules only for sites of level 1 and more: verdict.accepted keeps its value
// otherwise) and, when the page is accepted, runs the tag steps. A rule that
// cannot be matched raises ERuleError.
void AnalysePageText(std::string &source, const TSiteWalkerCapabilities &settings, int siteLevel,
                     TPageVerdict &verdict, TPageAnalysisEvents &events);

} // namespace skiffmark
