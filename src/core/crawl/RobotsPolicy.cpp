#include "core/crawl/RobotsPolicy.h"

#include "core/crawl/URI.h"
#include "core/text/StringUtil.h"

#include <algorithm>
#include <cmath>

namespace skiffmark {

namespace {

TRobotsAnswer AnswerOf(int status)
{
    if (status >= 200 && status <= 299)
        return TRobotsAnswer::Rules;
    // 429 asks us to come back later, as a 5xx does: taking it as "no rules"
    // would walk the whole host at once while it asks for less.
    if (status == 429)
        return TRobotsAnswer::Unreachable;
    // A 3xx here means the redirects did not end within their limit, which
    // counts as unavailable.
    if (status >= 300 && status <= 499)
        return TRobotsAnswer::NoRules;
    return TRobotsAnswer::Unreachable;
}

}  // namespace

TRobotsPolicy RobotsPolicyFor(int status, std::string_view body, std::string_view productToken)
{
    TRobotsPolicy policy;
    policy.status = status;
    policy.answer = AnswerOf(status);
    if (policy.answer == TRobotsAnswer::Rules) {
        TRobotsFile file = ParseRobotsFile(body);
        policy.rules = TRobotsRules::For(file, productToken);
        policy.sitemaps = std::move(file.sitemaps);
    }
    return policy;
}

TRobotsVerdict TRobotsPolicy::Verdict(std::string_view pathAndQuery) const
{
    if (answer != TRobotsAnswer::Unreachable)
        return rules.Verdict(pathAndQuery);
    TRobotsVerdict verdict;
    if (IsRobotsFilePath(pathAndQuery)) {
        verdict.reason = TRobotsReason::RobotsFileItself;
        return verdict;
    }
    verdict.allowed = false;
    verdict.reason = TRobotsReason::Unreachable;
    return verdict;
}

std::string RobotsFileURLOf(std::string_view url)
{
    const TURI uri = TURI::Parse(url);
    const std::string scheme = ToLowerAscii(uri.Protocol);
    if ((scheme != "http" && scheme != "https") || uri.Host.empty())
        return {};
    const bool ownPort =
        uri.Port.empty() || (scheme == "http" && uri.Port == "80") || (scheme == "https" && uri.Port == "443");
    return scheme + "://" + ToLowerAscii(uri.Host) + (ownPort ? std::string() : ":" + uri.Port) + "/robots.txt";
}

std::int64_t PauseWithCrawlDelay(std::int64_t pacingMs, std::optional<double> crawlDelaySeconds)
{
    if (!crawlDelaySeconds || !std::isfinite(*crawlDelaySeconds) || *crawlDelaySeconds <= 0)
        return pacingMs;
    const double asked = std::min(*crawlDelaySeconds * 1000.0, static_cast<double>(kRobotsCrawlDelayCapMs));
    return std::max(pacingMs, static_cast<std::int64_t>(std::ceil(asked)));
}

}  // namespace skiffmark
