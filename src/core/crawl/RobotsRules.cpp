/*
 * Chooses the rules that apply to one crawler from a parsed robots file and judges paths against
 * them. For merges every group naming the crawler's product token, falling back to the "*" groups.
 * It keeps the largest crawl delay among those groups and orders the merged rules by line. Verdict
 * scans those rules for the longest matching pattern, with the robots file's own path exempt.
 * RobotsPathOf turns a URL into the path form Verdict takes.
 */
#include "core/crawl/RobotsRules.h"

#include <algorithm>

namespace skiffmark {

namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

bool GroupNames(const TRobotsGroup &group, std::string_view token)
{
    return std::any_of(group.agents.begin(), group.agents.end(),
                       [token](const std::string &agent) { return EqualsIgnoringCase(agent, token); });
}

bool Decides(const TRobotsRule &candidate, const TRobotsRule *best)
{
    // A longer pattern always replaces best. On equal Length only an allow replaces a disallow, so
    // "Allow: /p" beats "Disallow: /p" (both length 2), and among equal allows the earliest line
    // stays.
    if (best == nullptr || candidate.pattern.Length() > best->pattern.Length())
        return true;
    return candidate.pattern.Length() == best->pattern.Length() && candidate.allow && !best->allow;
}

}  // namespace

TRobotsRules TRobotsRules::For(const TRobotsFile &file, std::string_view productToken)
{
    TRobotsRules chosen;
    const auto take = [&chosen, &file](std::string_view token) {
        bool found = false;
        for (const TRobotsGroup &group : file.groups) {
            if (!GroupNames(group, token))
                continue;
            found = true;
            chosen.m_rules.insert(chosen.m_rules.end(), group.rules.begin(), group.rules.end());
            if (group.crawlDelay && (!chosen.m_crawlDelay || *group.crawlDelay > *chosen.m_crawlDelay))
                chosen.m_crawlDelay = group.crawlDelay;
        }
        return found;
    };
    const std::string_view token = RobotsProductToken(productToken);
    // An empty token, such as one from "2Bot", goes straight to the "*" groups. If any group names
    // the token, every "*" group is ignored.
    if (token.empty() || !take(token))
        take("*");
    // Merged groups keep the order of the file, so that a tie names the first line.
    std::stable_sort(chosen.m_rules.begin(), chosen.m_rules.end(),
                     [](const TRobotsRule &a, const TRobotsRule &b) { return a.line < b.line; });
    return chosen;
}

TRobotsVerdict TRobotsRules::Verdict(std::string_view pathAndQuery) const
{
    TRobotsVerdict verdict;
    if (IsRobotsFilePath(pathAndQuery)) {
        verdict.reason = TRobotsReason::RobotsFileItself;
        return verdict;
    }
    // An empty path is read as "/" before normalizing, so "Disallow: /" refuses it.
    const std::string path = RobotsNormalForm(pathAndQuery.empty() ? std::string_view("/") : pathAndQuery);
    const TRobotsRule *best = nullptr;
    for (const TRobotsRule &rule : m_rules) {
        // Decides runs first, so the costlier Matches runs only for a rule that could replace
        // best; best points into m_rules.
        if (Decides(rule, best) && rule.pattern.Matches(path))
            best = &rule;
    }
    if (best != nullptr) {
        verdict.allowed = best->allow;
        verdict.reason = TRobotsReason::Rule;
        verdict.ruleLine = best->line;
        verdict.ruleText = best->text;
    }
    return verdict;
}

bool IsRobotsFilePath(std::string_view pathAndQuery)
{
    // The query is cut off first and the path compared in normal form, so "/robots.txt?x=1" and
    // "/%72obots.txt" also count.
    return RobotsNormalForm(pathAndQuery.substr(0, pathAndQuery.find('?'))) == "/robots.txt";
}

std::string RobotsPathOf(std::string_view url)
{
    url = url.substr(0, url.find('#'));
    const std::size_t separator = url.find("://");
    if (separator != std::string_view::npos) {
        const std::size_t authorityBegin = separator + 3;
        const std::size_t pathBegin = url.find_first_of("/?", authorityBegin);
        url = pathBegin == std::string_view::npos ? std::string_view() : url.substr(pathBegin);
    }
    // Text without "://" is taken as a path already; a relative "a/b" becomes "/a/b".
    if (url.empty() || url.front() != '/')
        return "/" + std::string(url);
    return std::string(url);
}

}  // namespace skiffmark
