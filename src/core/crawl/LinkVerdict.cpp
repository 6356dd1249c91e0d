/*
 * Decides and explains whether a found link is collected: ExplainLink classifies the link by the
 * settings' accepted protocols and types, then JudgeURLRules asks the URL inclusion or exclusion
 * list, and ExplanationText turns the resulting TLinkExplanation into one translated statement per
 * line.
 */
#include "core/crawl/LinkVerdict.h"

#include "core/crawl/URIScheme.h"
#include "core/i18n/Messages.h"
#include "core/rules/ExtensionManager.h"
#include "core/rules/ProtocolCatalogue.h"
#include "core/text/Format.h"

namespace skiffmark {

TURLRuleVerdict JudgeURLRules(int mode, std::string_view link, std::vector<TRuleGaveUp> &gaveUp)
{
    TURLRuleVerdict verdict;
    verdict.mode = mode;
    // Mode 1 accepts only a link that some inclusion row matches; mode 2 accepts only one that no
    // exclusion row matches; any other mode keeps the default, accepted with no row.
    if (mode == 1) {
        verdict.list = TRuleListId::URLInclusionList;
        verdict.row = RuleList(verdict.list).MatchingRow(link, &gaveUp);
        verdict.accepted = verdict.row >= 0;
    } else if (mode == 2) {
        verdict.list = TRuleListId::URLExclusionList;
        verdict.row = RuleList(verdict.list).MatchingRow(link, &gaveUp);
        verdict.accepted = verdict.row < 0;
    }
    return verdict;
}

TLinkExplanation ExplainLink(const TSiteWalkerCapabilities &settings, std::string_view page, std::string_view link)
{
    TLinkExplanation explanation;
    // Found links travel as "page|link", the page resolving a relative link.
    const std::string found = std::string(page) + "|" + std::string(link);
    TURIScheme scheme(settings.AcceptedPrototypes, false, found, settings.AcceptedTypes);
    explanation.category = scheme.GetCategory();
    explanation.link = scheme.GetLink();
    // The rules judge the classified link, not the raw value, and the gave-up rules of the list
    // collect in the explanation.
    explanation.rules = JudgeURLRules(settings.FinderURLIEMode, explanation.link, explanation.gaveUp);
    return explanation;
}

std::string ExplanationText(const TLinkExplanation &explanation)
{
    std::string text = FormatText(MessageText(Msg::VerdictProtocol), {SchemeDescriptionOf(explanation.link)}) + "\n";
    if (explanation.category == -1) {
        text += MessageText(Msg::VerdictRefusedBySettings) + "\n";
    } else {
        text += MessageText(Msg::VerdictAccepted) + "\n";
    }
    const TURLRuleVerdict &rules = explanation.rules;
    const std::string listName = MessageText(RuleListInfo(rules.list).captionMessage);
    // Mode 0 states that no list applies; otherwise a matched row is named in the current language
    // and a miss names only the list, each picking one of two messages by whether the link was
    // accepted.
    if (rules.mode == 0) {
        text += MessageText(Msg::VerdictNoRuleList);
    } else if (rules.row >= 0) {
        const std::string rule = RuleList(rules.list).RuleName(rules.row, CurrentLanguage());
        text += FormatText(MessageText(rules.accepted ? 6044 : 6045), {rule, listName});
    } else {
        text += FormatText(MessageText(rules.accepted ? 6047 : 6046), {listName});
    }
    for (const TRuleGaveUp &rule : explanation.gaveUp)
        text += "\n" + FormatText(MessageText(Msg::VerdictRuleGaveUp), {rule.ruleName});
    return text;
}

}  // namespace skiffmark
