#include "crawl/PageAnalysis.h"

#include "crawl/PageText.h"
#include "crawl/TagScanner.h"
#include "regex/CollectMatches.h"
#include "rules/RuleLists.h"

namespace skiffmark {

namespace {

// Filter modes of the rule-list pairs: 1 inclusion, 2 exclusion, else none.
bool PassesPair(int mode, std::string_view text, TRuleListId inclusion, TRuleListId exclusion)
{
    if (mode == 1)
        return Matches(text, RuleList(inclusion));
    if (mode == 2)
        return !Matches(text, RuleList(exclusion));
    return true;
}

void ExtractAndReport(std::string_view attribute, std::string_view tag, TPageAnalysisEvents &events)
{
    if (events.StopRequested())
        return;
    for (const auto &value : ExtractAttributeValues(attribute, tag)) {
        if (events.StopRequested())
            return;
        events.LinkFound(value);
    }
}

void TagStep(int message, const std::string &pattern, std::string_view attribute, const std::string &source,
             TPageAnalysisEvents &events)
{
    if (events.StopRequested())
        return;
    events.StepBegins(message);
    const TCollectedMatches tags = CollectMatches(pattern, source, kScanBudgetMs);
    for (const auto &tag : tags.strings) {
        if (events.StopRequested())
            return;
        ExtractAndReport(attribute, tag, events);
    }
}

void XmlElementStep(std::string_view elementName, const std::string &source, TPageAnalysisEvents &events)
{
    if (events.StopRequested())
        return;
    events.StepBegins(516);
    const TCollectedMatches elements = CollectMatches(XmlElementPattern(elementName), source, kScanBudgetMs);
    for (const auto &element : elements.strings) {
        if (events.StopRequested())
            return;
        const std::string anchor = XmlElementAsAnchor(element, elementName);
        if (!anchor.empty())
            ExtractAndReport("href=", anchor, events);
    }
}

} // namespace

void AnalysePageText(std::string &source, const TSiteWalkerCapabilities &settings, int siteLevel,
                     TPageVerdict &verdict, TPageAnalysisEvents &events)
{
    source = settings.AgentHandleCDATA ? DecodeCDATA(source) : DropCDATA(source);
    if (settings.ScannerPreClean)
        source = PreClean(source, false);

    // A site the user added never has its pages refused.
    if (siteLevel >= 1) {
        verdict.accepted = PassesPair(settings.ScannerLinkIEMode, source, TRuleListId::WalkerInclusionList,
                                      TRuleListId::WalkerExclusionList);
    }
    verdict.collectLinks = PassesPair(settings.ScannerMailIEMode, source, TRuleListId::ScannerInclusionList,
                                      TRuleListId::ScannerExclusionList);
    events.RulesApplied(verdict.accepted, verdict.collectLinks);
    if (!verdict.accepted)
        return;

    if (settings.AgentHandleMetaRedirects && !events.StopRequested()) {
        events.StepBegins(519);
        const std::string tag = FindMetaTag("http-equiv", "refresh", source);
        if (tag.size() > 30)
            ExtractAndReport("url=", tag, events);
    }
    if (settings.AgentHandleXML)
        TagStep(515, TagPattern("link"), "href=", source, events);
    const bool xml = IsXml(source);
    if (xml) {
        XmlElementStep("link", source, events);
        XmlElementStep("id", source, events);
    }
    TagStep(504, TagPattern("a"), "href=", source, events);
    if (settings.AgentHandleFrames && !xml)
        TagStep(503, TagPattern("i?frame"), "src=", source, events);
    TagStep(523, TagPattern("img"), "src=", source, events);
    TagStep(525, TagPattern("area"), "href=", source, events);
    TagStep(524, TagPattern("script"), "src=", source, events);
    TagStep(526, TagPattern("form"), "action=", source, events);
}

} // namespace skiffmark
