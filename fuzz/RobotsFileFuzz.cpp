// A robots.txt file read and asked about one path: "token\npath\nfile". The
// verdict must name a rule of the file, never refuse the file itself, and the
// comparison form must be stable.
#include "FuzzEnvironment.h"

#include "core/crawl/RobotsPolicy.h"

#include <algorithm>
#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace skiffmark;
    // The token and the path end at the first two newlines; the body keeps the rest, newlines
    // included.
    const auto parts = fuzz::SplitInput(data, size, '\n', 3);
    if (parts.size() < 3)
        return 0;
    const std::string_view token = parts[0];
    const std::string_view path = parts[1];
    const std::string_view body = parts[2];

    const std::string normal = RobotsNormalForm(path);
    // The comparison form must not change when it is applied a second time.
    if (RobotsNormalForm(normal) != normal)
        fuzz::Fail("the comparison form changed when applied again");

    const TRobotsFile file = ParseRobotsFile(body);
    // Line count is newlines plus carriage returns plus one, so "a\r\nb" counts 3, an upper bound
    // for any line a rule can name.
    const auto lines = static_cast<std::size_t>(std::count(body.begin(), body.end(), '\n') +
                                                std::count(body.begin(), body.end(), '\r') + 1);
    const TRobotsRules rules = TRobotsRules::For(file, token);
    const TRobotsVerdict verdict = rules.Verdict(path);
    if (verdict.reason == TRobotsReason::Rule &&
        (verdict.ruleLine == 0 || verdict.ruleLine > lines || verdict.ruleText.empty()))
        fuzz::Fail("a verdict that names no line of the file");
    // Every refusal must come from a rule.
    if (verdict.reason != TRobotsReason::Rule && !verdict.allowed)
        fuzz::Fail("a refusal without a rule");
    // Whatever the file says, robots.txt itself must stay allowed.
    if (!rules.Verdict("/robots.txt").allowed)
        fuzz::Fail("the robots.txt file refused");
    // A crawl delay, when given, must be a finite number that is not negative.
    if (const auto delay = rules.CrawlDelay(); delay && (!std::isfinite(*delay) || *delay < 0))
        fuzz::Fail("a crawl delay that is no number of seconds");

    // A 200 answer must give the same verdict as the parsed rules.
    const TRobotsPolicy answered = RobotsPolicyFor(200, body, token);
    if (answered.Verdict(path).allowed != verdict.allowed)
        fuzz::Fail("the policy of a 200 answer differs from the file's rules");
    // When the file is unreachable (503), a path is allowed only when it is the robots file
    // itself.
    const TRobotsPolicy unreachable = RobotsPolicyFor(503, body, token);
    if (unreachable.Verdict(path).allowed != IsRobotsFilePath(path))
        fuzz::Fail("an unreachable file allowed a path");
    return 0;
}
