// The records of a robots.txt file (RFC 9309): its groups of allow and
// disallow rules with their crawl delays, and the sitemaps it names.
#pragma once

#include "core/crawl/RobotsPattern.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace skiffmark {

// Only this much of a file is read (RFC 9309 asks for at least 500 KiB); a
// line that the limit cuts is left out with the rest.
inline constexpr std::size_t RobotsFileReadLimit = 500 * 1024;

struct TRobotsRule {
    bool allow = false;
    TRobotsPattern pattern;
    std::size_t line = 0;  // from 1, in the file as received
    std::string text;      // the line as written, without its comment
};

struct TRobotsGroup {
    // The product tokens of its user-agent lines as written ("*" for every
    // crawler); a line whose value holds no token adds none.
    std::vector<std::string> agents;
    std::vector<TRobotsRule> rules;    // in file order; empty values left out
    std::optional<double> crawlDelay;  // seconds; the largest of the group's valid values
};

struct TRobotsFile {
    std::vector<TRobotsGroup> groups;
    std::vector<std::string> sitemaps;  // in file order, each once
};

// The file's records. Never fails: lines it cannot read are skipped, as are
// rules before the first user-agent line.
TRobotsFile ParseRobotsFile(std::string_view body);

// The product token at the start of a user-agent value ("FooBot/2.1" gives
// "FooBot"): letters, "-" and "_"; empty when it starts otherwise.
std::string_view RobotsProductToken(std::string_view value);

// A Crawl-delay value: a non-negative decimal number of seconds, fraction
// allowed ("10", "0.5"); nothing for any other text.
std::optional<double> ParseCrawlDelay(std::string_view value);

}  // namespace skiffmark
