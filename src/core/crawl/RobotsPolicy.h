// What a walk may fetch from a host after asking for its robots.txt: the
// status of the answer chooses between the file's rules, no rules at all and
// refusing everything (RFC 9309, section 2.3.1).
#pragma once

#include "crawl/RobotsRules.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace skiffmark {

enum class TRobotsAnswer {
    Rules,        // 2xx: the file's rules
    NoRules,      // unavailable (4xx but 429, or redirects without end): everything allowed
    Unreachable,  // 5xx, 429 or no answer: everything refused but the file itself
};

struct TRobotsPolicy {
    TRobotsAnswer answer = TRobotsAnswer::NoRules;
    int status = 0;  // the answer's HTTP status; 0 when there was none
    TRobotsRules rules;
    std::vector<std::string> sitemaps;

    TRobotsVerdict Verdict(std::string_view pathAndQuery) const;
    std::optional<double> CrawlDelay() const { return rules.CrawlDelay(); }
};

// The policy for the answer to a robots.txt request: status is the final
// HTTP status after redirects (0 for no answer: refused connection, time-out,
// TLS failure), body its content, productToken the crawler's ("Skiffmark").
TRobotsPolicy RobotsPolicyFor(int status, std::string_view body, std::string_view productToken);

} // namespace skiffmark
