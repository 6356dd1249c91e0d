// What a walk may fetch from a host after asking for its robots.txt: the
// status of the answer chooses between the file's rules, no rules at all and
// refusing everything (RFC 9309, section 2.3.1).
#pragma once

#include "core/crawl/RobotsRules.h"

#include <cstdint>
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

// Redirects followed when asking for a robots.txt (RFC 9309 asks for at least five).
inline constexpr int kRobotsMaxRedirects = 5;

// The robots.txt that rules over url: scheme and host in lower case, the
// port only when it is not the scheme's own, no user ("http://a.b:8080/robots.txt").
// It also names the origin whose pages it rules. Empty when url is not http or https.
std::string RobotsFileURLOf(std::string_view url);

// The longest pause between two pages a Crawl-delay is followed to: a larger
// value would let one line stall a walk for hours.
inline constexpr std::int64_t kRobotsCrawlDelayCapMs = 60'000;

// The pause before the next page of a host: the site's own pacing, or the
// host's Crawl-delay (capped) when that is longer.
std::int64_t PauseWithCrawlDelay(std::int64_t pacingMs, std::optional<double> crawlDelaySeconds);

}  // namespace skiffmark
