// robots.txt in the walk: each host's file asked for once, before its first
// page, and its verdict on every page of that host.
#include "core/crawl/RobotsFile.h"
#include "core/crawl/SiteWalker.h"
#include "core/crawl/WalkerHost.h"
#include "core/i18n/Messages.h"
#include "core/text/Format.h"

#include <cstdio>

namespace skiffmark {

namespace {

// The status the policy is chosen by: 0 when no answer came.
int RobotsAnswerStatus(const THttpResponse &response)
{
    if (response.error == THttpError::None || response.error == THttpError::Protocol)
        return response.code;
    // Redirects that did not end (too many, or to an address that is not
    // http) leave their own 3xx: the file counts as unavailable.
    if (response.code >= 300 && response.code <= 399)
        return response.code;
    return 0;
}

// The token robots.txt groups are chosen by; the default one stands in for a
// value that names none (a damaged session file).
std::string RobotsTokenOf(const TSiteWalkerCapabilities &settings)
{
    const std::string_view token = RobotsProductToken(settings.RobotsAgentToken);
    return token.empty() ? std::string("Skiffmark") : std::string(token);
}

std::string SecondsText(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", seconds);
    return text;
}

}  // namespace

bool TSiteWalker::RobotsLetThrough(const std::string &url)
{
    m_crawlDelay.reset();
    const std::int32_t mode = m_workSettings.RobotsMode;
    if (mode == kRobotsIgnore)
        return true;
    const std::string robotsURL = RobotsFileURLOf(url);
    if (robotsURL.empty())
        return true;
    const TRobotsPolicy &policy = RobotsPolicyAt(robotsURL);
    m_crawlDelay = policy.CrawlDelay();
    const TRobotsVerdict verdict = policy.Verdict(RobotsPathOf(url));
    if (verdict.allowed)
        return true;
    {
        std::lock_guard guard(m_stateLock);
        ++m_counters.PagesRobotsRefused;
    }
    const bool rule = verdict.reason == TRobotsReason::Rule;
    const std::string reason = rule ? FormatText(MessageText(mode == kRobotsReportOnly ? 536 : 534),
                                                 {static_cast<std::int64_t>(verdict.ruleLine), verdict.ruleText})
                                    : MessageText(Msg::RobotsUnreadableVerdict);
    if (rule || mode != kRobotsReportOnly)
        RunOnGuiThread([&] { m_host.NoteRobotsRefusal(url, reason); });
    const std::string ruleText = FormatText(MessageText(mode == kRobotsReportOnly ? 529 : 527),
                                            {static_cast<std::int64_t>(verdict.ruleLine), verdict.ruleText});
    if (mode == kRobotsReportOnly) {
        // An unreachable file was said once for its host.
        if (rule)
            LogSummary(url + ruleText);
        return true;
    }
    LogSummary(url + (rule ? ruleText : MessageText(Msg::LogRobotsUnreadable)));
    return false;
}

bool TSiteWalker::RedirectMayBeFollowed(const std::string &target)
{
    if (m_workSettings.RobotsMode != kRobotsObey)
        return true;  // report only: the target is marked when the walk comes to it
    const std::string robotsURL = RobotsFileURLOf(target);
    if (robotsURL.empty())
        return true;
    // Between two hops the client is idle: it may ask for the target's file.
    return RobotsPolicyAt(robotsURL).Verdict(RobotsPathOf(target)).allowed;
}

const TRobotsPolicy &TSiteWalker::RobotsPolicyAt(const std::string &robotsURL)
{
    if (const auto known = m_robotsPolicies.find(robotsURL); known != m_robotsPolicies.end())
        return known->second;
    THttpAgent *client = nullptr;
    {
        std::lock_guard guard(m_clientLock);
        client = m_httpClient.get();
    }
    // The walker's own client: the site's identity, proxy, time-outs and cookies.
    m_askingRobots = true;
    THttpResponse response = client->GetPrefix(robotsURL, RobotsFileReadLimit, kRobotsMaxRedirects);
    m_askingRobots = false;
    const std::string token = RobotsTokenOf(m_workSettings);
    TRobotsPolicy policy = RobotsPolicyFor(RobotsAnswerStatus(response), response.body, token);
    LogRobotsPolicy(robotsURL, policy, response, token);
    return m_robotsPolicies.emplace(robotsURL, std::move(policy)).first->second;
}

void TSiteWalker::LogRobotsPolicy(const std::string &robotsURL, const TRobotsPolicy &policy,
                                  const THttpResponse &response, const std::string &token)
{
    switch (policy.answer) {
    case TRobotsAnswer::Rules:
        LogDetail(robotsURL + FormatText(MessageText(Msg::LogRobotsRead),
                                         {std::int64_t{policy.status},
                                          static_cast<std::int64_t>(policy.rules.Rules().size()), token}));
        break;
    case TRobotsAnswer::NoRules:
        LogDetail(robotsURL + FormatText(MessageText(Msg::LogRobotsUnavailable), {std::int64_t{policy.status}}));
        break;
    case TRobotsAnswer::Unreachable: {
        const std::string why = policy.status != 0
                                    ? std::to_string(policy.status)
                                    : std::string(HttpErrorName(response.error)) + " : " + response.errorMessage;
        LogSummary(robotsURL + FormatText(MessageText(Msg::LogRobotsNotReached), {why}));
        break;
    }
    }
    if (const auto delay = policy.CrawlDelay(); delay && *delay > 0) {
        LogDetail(robotsURL + FormatText(MessageText(Msg::LogRobotsCrawlDelay),
                                         {SecondsText(*delay), std::int64_t{kRobotsCrawlDelayCapMs / 1000}}));
    }
}

}  // namespace skiffmark
