#include "crawl/RobotsPolicy.h"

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

} // namespace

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

} // namespace skiffmark
