// The robots.txt rules that apply to one crawler, chosen by its product
// token, and their verdict on a path (RFC 9309, sections 2.2.1 and 2.2.2).
#pragma once

#include "core/crawl/RobotsFile.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace skiffmark {

enum class TRobotsReason {
    NoRule,            // no rule matches: allowed
    Rule,              // the rule named in the verdict decided
    RobotsFileItself,  // "/robots.txt" is always allowed
    Unreachable,       // the file could not be had: everything else is refused
};

struct TRobotsVerdict {
    bool allowed = true;
    TRobotsReason reason = TRobotsReason::NoRule;
    std::size_t ruleLine = 0;  // the deciding rule's line, from 1; 0 without one
    std::string ruleText;      // that line as written, without its comment
};

class TRobotsRules {
public:
    TRobotsRules() = default;  // no rules: everything allowed

    // The groups naming productToken (compared without case; "FooBot/2.1"
    // stands for "FooBot"), merged; when none does, the "*" groups, merged;
    // else no rules.
    static TRobotsRules For(const TRobotsFile &file, std::string_view productToken);

    // pathAndQuery as sent in the request ("/a/b?c=d"; empty stands for "/").
    // The longest matching pattern decides and allow wins a tie.
    TRobotsVerdict Verdict(std::string_view pathAndQuery) const;

    const std::vector<TRobotsRule> &Rules() const { return m_rules; }
    // The largest Crawl-delay of the chosen groups, in seconds.
    std::optional<double> CrawlDelay() const { return m_crawlDelay; }

private:
    std::vector<TRobotsRule> m_rules;
    std::optional<double> m_crawlDelay;
};

// True for the path of the robots.txt file itself, which no rule refuses.
bool IsRobotsFilePath(std::string_view pathAndQuery);

// The path and query of an absolute URL as rules see them: without scheme,
// host and bookmark; "/" when the path is empty.
std::string RobotsPathOf(std::string_view url);

}  // namespace skiffmark
