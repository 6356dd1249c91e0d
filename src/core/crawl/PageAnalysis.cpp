/*
 * Finds the links in a fetched page or style sheet and reports them through a TPageAnalysisEvents
 * object. AnalysePageText first rewrites the text (CDATA, optional pre-clean), then applies the
 * walking and collecting page rules, and only for an accepted page builds the tag openings once
 * and runs the tag steps in a fixed order. Each step announces itself with StepBegins, scans on
 * its own time budget from the clock and hands each attribute value to LinkFoundIn with its
 * source. The loops poll StopRequested, so a stop ends the analysis between values by returning.
 */
#include "core/crawl/PageAnalysis.h"

#include "core/crawl/CssUrls.h"
#include "core/crawl/PageText.h"
#include "core/crawl/Srcset.h"
#include "core/crawl/TagScanner.h"
#include "core/crawl/URI.h"
#include "core/i18n/MessageIds.h"
#include "core/rules/RuleLists.h"
#include "core/text/StringUtil.h"

namespace skiffmark {

namespace {

// Filter modes of the rule-list pairs: 1 inclusion, 2 exclusion, else none.
bool PassesPair(int mode, std::string_view text, TRuleListId inclusion, TRuleListId exclusion,
                TPageAnalysisEvents &events)
{
    // Modes other than 1 or 2 apply no list, so the text passes. Example: mode 2 with an exclusion
    // row matching the text gives false; mode 1 with no inclusion row matching also gives false.
    if (mode != 1 && mode != 2)
        return true;
    std::vector<TRuleGaveUp> gaveUp;
    const bool matched = Matches(text, RuleList(mode == 1 ? inclusion : exclusion), &gaveUp);
    // Each rule that gave up is passed on to events, though Matches has already counted it as not
    // matching.
    for (const auto &rule : gaveUp)
        events.RuleGaveUp(rule);
    return mode == 1 ? matched : !matched;
}

// The scans look at the walker's stop request while they run.
TStopCheck StopCheckOf(const TPageAnalysisEvents &events)
{
    // The lambda holds events by reference, so it may only be used while the analysis call that
    // was given events is still running, as the scans here do.
    return [&events] { return events.StopRequested(); };
}

void ReportAll(const std::vector<std::string> &values, TLinkSource linkSource, TPageAnalysisEvents &events)
{
    // The stop check comes between values, so a stop leaves the rest of this list unreported.
    for (const auto &value : values) {
        if (events.StopRequested())
            return;
        events.LinkFoundIn(value, linkSource);
    }
}

void ExtractAndReport(std::string_view attribute, std::string_view tag, TLinkSource linkSource,
                      TPageAnalysisEvents &events)
{
    if (events.StopRequested())
        return;
    ReportAll(ExtractAttributeValues(attribute, tag), linkSource, events);
}

// A style attribute's quotes written as character references, as the browser
// reads them before the CSS (url(&quot;a.png&quot;)); other references stay
// as written, as in every other link.
std::string WithQuoteReferencesDecoded(std::string_view value)
{
    static constexpr std::pair<std::string_view, char> kQuotes[] = {{"&quot;", '"'},  {"&#34;", '"'},  {"&#x22;", '"'},
                                                                    {"&apos;", '\''}, {"&#39;", '\''}, {"&#039;", '\''},
                                                                    {"&#x27;", '\''}};
    std::string decoded;
    decoded.reserve(value.size());
    // Walks byte by byte; at each '&' the references are tried in order, compared
    // case-insensitively, and the first match is replaced by its quote. Example:
    // url(&quot;a.png&quot;) becomes url("a.png") and &QUOT; is decoded too, while &amp; is copied
    // unchanged. substr clamps at the end, so a reference cut short by the end of the value stays
    // as written.
    for (std::size_t at = 0; at < value.size();) {
        bool replaced = false;
        if (value[at] == '&') {
            for (const auto &[reference, quote] : kQuotes) {
                if (EqualsIgnoringCase(value.substr(at, reference.size()), reference)) {
                    decoded += quote;
                    at += reference.size();
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced)
            decoded += value[at++];
    }
    return decoded;
}

// How a step reads the links of one attribute value.
enum class TValueReading {
    AsWritten,
    Srcset,
    CssUrls
};

void ReadAndReport(std::string_view attribute, std::string_view tag, TValueReading reading, TLinkSource linkSource,
                   TPageAnalysisEvents &events)
{
    if (reading == TValueReading::AsWritten) {
        ExtractAndReport(attribute, tag, linkSource, events);
        return;
    }
    // The Srcset and CSS readings parse each extracted value further: a srcset yields its
    // candidate addresses, and a style value has its quote references decoded before url() is
    // searched.
    for (const auto &value : ExtractAttributeValues(attribute, tag)) {
        if (events.StopRequested())
            return;
        ReportAll(reading == TValueReading::Srcset ? ParseSrcset(value)
                                                   : FindCssUrls(WithQuoteReferencesDecoded(value)),
                  linkSource, events);
    }
}

// One attribute of the tags a scan found.
struct TTagAttribute {
    std::string_view attribute;
    TValueReading reading;
    TLinkSource linkSource;
};

void ReportTags(const TTagScan &tags, std::initializer_list<TTagAttribute> attributes, TPageAnalysisEvents &events)
{
    // The stop check comes before each attribute of each tag, so a stop can cut off a tag midway
    // through its attributes.
    for (const auto tag : tags.tags) {
        for (const TTagAttribute &wanted : attributes) {
            if (events.StopRequested())
                return;
            ReadAndReport(wanted.attribute, tag, wanted.reading, wanted.linkSource, events);
        }
    }
}

void TagStep(int message, TTagKind kind, std::initializer_list<TTagAttribute> attributes, const std::string &source,
             const TTagOpenings &openings, const TClock &clock, TPageAnalysisEvents &events)
{
    // A stopped analysis neither announces the step nor scans; the scan itself also polls the stop
    // check and gets a budget of kScanBudgetMs on clock.
    if (events.StopRequested())
        return;
    events.StepBegins(message);
    const TTagScan tags = FindTags(source, kind, TBudget(kScanBudgetMs, clock), &openings, StopCheckOf(events));
    ReportTags(tags, attributes, events);
}

void TagStep(int message, TTagKind kind, std::string_view attribute, TLinkSource linkSource, const std::string &source,
             const TTagOpenings &openings, const TClock &clock, TPageAnalysisEvents &events)
{
    TagStep(message, kind, {{attribute, TValueReading::AsWritten, linkSource}}, source, openings, clock, events);
}

// The links of today's pages: media sources and posters, every <link>, and
// the url() of inline CSS (the image sets are read with the images).
void ModernLinkSteps(const std::string &source, const TSiteWalkerCapabilities &settings, const TTagOpenings &openings,
                     const TClock &clock, TPageAnalysisEvents &events)
{
    if (!settings.AgentHandleXML)  // else the link step above took them
        TagStep(Msg::LogSearchingLinkTags, TTagKind::Link, "href=", TLinkSource::LinkHref, source, openings, clock,
                events);
    TagStep(Msg::LogSearchingMediaSources, TTagKind::Source,
            {{"srcset=", TValueReading::Srcset, TLinkSource::SourceSrcset},
             {"src=", TValueReading::AsWritten, TLinkSource::SourceSrc}},
            source, openings, clock, events);
    TagStep(Msg::LogSearchingVideoPosters, TTagKind::Video, "poster=", TLinkSource::VideoPoster, source, openings,
            clock, events);
    if (events.StopRequested())
        return;
    // Style attributes are found by a scan of their own rather than by tag kind, and each value
    // goes through the CSS reading with quote references decoded.
    events.StepBegins(Msg::LogSearchingCssAttributes);
    const TTagScan styled = FindStyledTags(source, TBudget(kScanBudgetMs, clock), StopCheckOf(events));
    ReportTags(styled, {{"style=", TValueReading::CssUrls, TLinkSource::CssUrlInStyleAttribute}}, events);
    if (events.StopRequested())
        return;
    events.StepBegins(Msg::LogSearchingCssBlocks);
    const TTagScan blocks = FindStyleBlocks(source, TBudget(kScanBudgetMs, clock), StopCheckOf(events));
    // Each <style> block found is searched for url() as a whole, with no attribute extraction.
    for (const auto block : blocks.tags) {
        if (events.StopRequested())
            return;
        ReportAll(FindCssUrls(block), TLinkSource::CssUrlInStyleBlock, events);
    }
}

// The rules that judge a page's text, for pages and style sheets alike.
void ApplyPageRules(const std::string &source, const TSiteWalkerCapabilities &settings, int siteLevel,
                    TPageVerdict &verdict, TPageAnalysisEvents &events)
{
    // A site the user added never has its pages refused.
    if (siteLevel >= 1) {
        // Only these walking rules can keep the page from being walked; the collecting rules below
        // run on every page, even a refused one, and RulesApplied reports both results.
        verdict.accepted = PassesPair(settings.ScannerLinkIEMode, source, TRuleListId::WalkerInclusionList,
                                      TRuleListId::WalkerExclusionList, events);
    }
    verdict.collectLinks = PassesPair(settings.ScannerMailIEMode, source, TRuleListId::ScannerInclusionList,
                                      TRuleListId::ScannerExclusionList, events);
    events.RulesApplied(verdict.accepted, verdict.collectLinks);
}

// The first <base> tag with an href gives the base, when it is an absolute web address.
void DocumentBaseStep(const std::string &source, const TTagOpenings &openings, const TClock &clock,
                      TPageAnalysisEvents &events)
{
    if (events.StopRequested())
        return;
    const TTagScan bases =
        FindTags(source, TTagKind::Base, TBudget(kScanBudgetMs, clock), &openings, StopCheckOf(events));
    // Only the first base tag carrying an href decides: a relative or non-web value ends the
    // search with no base reported, and later base tags are not tried.
    for (const auto tag : bases.tags) {
        const std::vector<std::string> values = ExtractAttributeValues("href=", tag);
        if (values.empty())
            continue;
        const std::string href = Trim(values.front());
        if (TURI::Parse(href).IsWebAddress())
            events.DocumentBaseFound(href);
        return;
    }
}

void XmlElementStep(std::string_view elementName, const std::string &source, const TClock &clock,
                    TPageAnalysisEvents &events)
{
    if (events.StopRequested())
        return;
    events.StepBegins(Msg::LogXmlTagsSearching);
    const TTagScan elements = FindXmlElements(source, elementName, TBudget(kScanBudgetMs, clock), StopCheckOf(events));
    for (const auto element : elements.tags) {
        if (events.StopRequested())
            return;
        // The element is rewritten as an anchor so that the ordinary href extraction applies; an
        // empty result means the element gave no anchor and it is skipped.
        const std::string anchor = XmlElementAsAnchor(element, elementName);
        if (!anchor.empty())
            ExtractAndReport("href=", anchor, TLinkSource::XmlElement, events);
    }
}

}  // namespace

void AnalysePageText(std::string &source, const TSiteWalkerCapabilities &settings, int siteLevel, TPageVerdict &verdict,
                     TPageAnalysisEvents &events, const TClock &clock)
{
    // CDATA is decoded or dropped before the rules, so the rules and every step see the same
    // normalised text; the caller's string is changed.
    if (settings.AgentHandleCDATA)
        DecodeCDATAInPlace(source);
    else
        DropCDATAInPlace(source);
    if (settings.ScannerPreClean)
        PreCleanInPlace(source, false);

    // The rules run on the rewritten text; a refused page ends here with nothing scanned.
    ApplyPageRules(source, settings, siteLevel, verdict, events);
    if (!verdict.accepted)
        return;

    // The page is not rewritten from here on: its openings serve every step.
    const TTagOpenings openings(source);
    DocumentBaseStep(source, openings, clock, events);
    // A meta refresh is read only from the first matching meta tag, and only when that tag is
    // longer than 30 characters.
    if (settings.AgentHandleMetaRedirects && !events.StopRequested()) {
        events.StepBegins(Msg::LogMetaRefreshSearching);
        const TTagScan meta =
            ScanMetaTag("http-equiv", "refresh", source, TBudget(kScanBudgetMs, clock), StopCheckOf(events));
        if (!meta.tags.empty() && meta.tags.front().size() > 30)
            ExtractAndReport("url=", meta.tags.front(), TLinkSource::MetaRefresh, events);
    }
    // With AgentHandleXML the <link href> step runs here, early; ModernLinkSteps then skips its
    // own <link> scan so that no link is reported twice.
    if (settings.AgentHandleXML)
        TagStep(Msg::LogXmlLinksSearching, TTagKind::Link, "href=", TLinkSource::LinkHref, source, openings, clock,
                events);
    // XML documents are also searched for link and id elements, and never for frames.
    const bool xml = IsXml(source);
    if (xml) {
        XmlElementStep("link", source, clock, events);
        XmlElementStep("id", source, clock, events);
    }
    TagStep(Msg::LogLinksSearching, TTagKind::Anchor, "href=", TLinkSource::AnchorHref, source, openings, clock,
            events);
    if (settings.AgentHandleFrames && !xml)
        TagStep(Msg::LogFramesSearching, TTagKind::Frame, "src=", TLinkSource::FrameSrc, source, openings, clock,
                events);
    // Without ModernLinkSources only img src is read, and the modern steps at the end do not run.
    if (settings.ModernLinkSources) {  // one scan of the images for both attributes
        TagStep(Msg::LogSearchingImages, TTagKind::Image,
                {{"src=", TValueReading::AsWritten, TLinkSource::ImageSrc},
                 {"srcset=", TValueReading::Srcset, TLinkSource::ImageSrcset}},
                source, openings, clock, events);
    } else {
        TagStep(Msg::LogSearchingImages, TTagKind::Image, "src=", TLinkSource::ImageSrc, source, openings, clock,
                events);
    }
    TagStep(Msg::LogSearchingMapZones, TTagKind::Area, "href=", TLinkSource::AreaHref, source, openings, clock, events);
    TagStep(Msg::LogSearchingScripts, TTagKind::Script, "src=", TLinkSource::ScriptSrc, source, openings, clock,
            events);
    TagStep(Msg::LogSearchingForms, TTagKind::Form, "action=", TLinkSource::FormAction, source, openings, clock,
            events);
    if (settings.ModernLinkSources)
        ModernLinkSteps(source, settings, openings, clock, events);
}

void AnalyseStyleSheetText(const std::string &source, const TSiteWalkerCapabilities &settings, int siteLevel,
                           TPageVerdict &verdict, TPageAnalysisEvents &events)
{
    ApplyPageRules(source, settings, siteLevel, verdict, events);
    // A style sheet gets the same rule verdict as a page but a single step: url() in the whole
    // text.
    if (!verdict.accepted || events.StopRequested())
        return;
    events.StepBegins(Msg::LogSearchingCssSheet);
    ReportAll(FindCssUrls(source), TLinkSource::CssUrlInStyleSheet, events);
}

bool IsStyleSheetType(std::string_view contentType)
{
    // The type is cut at the first ';' (the whole string when there is none), trimmed and compared
    // case-insensitively. Example: " Text/CSS; charset=utf-8" gives "Text/CSS", which matches.
    const std::string_view type = contentType.substr(0, contentType.find(';'));
    return EqualsIgnoringCase(Trim(std::string(type)), "text/css");
}

}  // namespace skiffmark
