// A whole page text through the analysis with the default settings, the
// modern link sources on for every fourth input, and as a style sheet; every
// link it reports is then resolved against the page as the walker does.
#include "FuzzEnvironment.h"

#include "core/crawl/PageAnalysis.h"
#include "core/crawl/URI.h"
#include "core/regex/Regex.h"
#include "core/rules/ManagedRegEx.h"

namespace {

class TCollectingEvents final : public skiffmark::TPageAnalysisEvents {
public:
    bool StopRequested() const override { return false; }
    void RulesApplied(bool, bool) override {}
    void StepBegins(int) override {}
    void LinkFound(const std::string &value) override { links.push_back(value); }
    void RuleGaveUp(const skiffmark::TRuleGaveUp &) override {}
    std::vector<std::string> links;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace skiffmark;
    static const TSiteWalkerCapabilities classic = TSiteWalkerCapabilities::Create(fuzz::SharedOptions());
    static const TSiteWalkerCapabilities modern = [] {
        TSiteWalkerCapabilities settings = TSiteWalkerCapabilities::Create(fuzz::SharedOptions());
        settings.ModernLinkSources = true;
        return settings;
    }();
    const TSiteWalkerCapabilities &settings = size % 4 < 2 ? classic : modern;
    static const TURI page = ParseURI("http://www.site.example/dir/page.html?q=1");
    static const std::vector<TScriptedLinkRule> rules = CurrentScriptedLinkRules();
    std::string source(reinterpret_cast<const char *>(data), size);
    TPageVerdict verdict;
    TCollectingEvents events;
    try {
        if (size % 8 == 7)
            AnalyseStyleSheetText(source, settings, 1, verdict, events);
        else
            AnalysePageText(source, settings, size % 2 == 0 ? 0 : 1, verdict, events);
    } catch (const ERuleError &) {
        return 0;  // the walker turns these into a site status
    } catch (const ERegexLimit &) {
        return 0;
    }
    if (!verdict.accepted && !events.links.empty())
        fuzz::Fail("links reported for a page the rules refused");
    for (const auto &link : events.links)
        ResolveLink(link, true, page, rules);
    return 0;
}
