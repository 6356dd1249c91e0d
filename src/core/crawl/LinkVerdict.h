// Why a found link is collected or refused: the accepted protocols and file
// types of the settings, then the URL rule lists. The walker decides with
// these functions and the "why" command explains with the same ones.
#pragma once

#include "core/crawl/SiteWalkerCapabilities.h"
#include "core/rules/RuleLists.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace skiffmark {

struct TURLRuleVerdict {
    bool accepted = true;
    int mode = 0;  // FinderURLIEMode: 0 every link, 1 the inclusion list, 2 the exclusion list
    TRuleListId list = TRuleListId::URLInclusionList;
    int row = -1;  // the rule that matched, -1 none
};

// The URL rule lists' word on a link, with the rule that said it.
TURLRuleVerdict JudgeURLRules(int mode, std::string_view link, std::vector<TRuleGaveUp> &gaveUp);

struct TLinkExplanation {
    std::string link;            // as classified
    std::int32_t category = -1;  // the kind code; -1 refused by protocols or types
    TURLRuleVerdict rules;
    std::vector<TRuleGaveUp> gaveUp;  // rules that gave up on the link (counted as not matching)
    bool Collected() const { return category != -1 && rules.accepted && !link.empty(); }
};

// The decision on link, found on page, under settings, as a walker takes it.
TLinkExplanation ExplainLink(const TSiteWalkerCapabilities &settings, std::string_view page, std::string_view link);

// The explanation in the interface language, one statement per line.
std::string ExplanationText(const TLinkExplanation &explanation);

}  // namespace skiffmark
