// An expression and a text: compiling in the rule syntax, searching every
// match within the engine's limits, replacing, and collecting the distinct
// matches, whose de-duplication must agree with the plain quadratic one.
#include "FuzzEnvironment.h"

#include "core/regex/CollectMatches.h"
#include "core/regex/Regex.h"

namespace {

std::vector<std::string> PlainKeep(const std::vector<std::string> &strings)
{
    std::vector<std::string> kept;
    for (const auto &candidate : strings) {
        bool inside = false;
        for (const auto &earlier : kept)
            inside = inside || earlier.find(candidate) != std::string::npos;
        if (!inside)
            kept.push_back(candidate);
    }
    return kept;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace skiffmark;
    const auto parts = fuzz::SplitInput(data, size, '\0', 2);
    const std::string_view pattern = parts[0];
    const std::string_view subject = parts.size() > 1 ? parts[1] : std::string_view();
    TranslateRuleSyntax(pattern);
    const auto regex = TRegex::TryCompile(pattern);
    if (!regex)
        return 0;
    try {
        TRegexMatch match;
        std::size_t from = 0;
        int matches = 0;
        while (from <= subject.size() && regex->Search(subject, from, match) && ++matches < 10000) {
            for (std::size_t group = 0; group < match.groups.size(); ++group) {
                const TRegexSpan &span = match.groups[group];
                if (span.Matched() && (span.start > span.end || static_cast<std::size_t>(span.end) > subject.size()))
                    fuzz::Fail("a match outside its subject");
                match.Text(subject, group);
            }
            const std::size_t next = TRegex::NextSearchStart(match);
            if (next <= from)
                fuzz::Fail("the search does not move on");
            from = next;
        }
        regex->ReplaceAll(subject, "<$0>");
    } catch (const ERegexLimit &) {
    }
    // The de-duplication alone, on the subject's lines.
    std::vector<std::string> lines;
    for (const auto line :
         fuzz::SplitInput(reinterpret_cast<const std::uint8_t *>(subject.data()), subject.size(), '\n', 512))
        lines.emplace_back(line);
    if (KeepStringsNotInsideEarlierOnes(lines) != PlainKeep(lines))
        fuzz::Fail("de-duplication of lines differs from the plain one");
    const TCollectedMatches collected = CollectMatches(*regex, subject, 0);
    std::vector<std::string> strings = collected.strings;
    // Reversing and doubling gives lists where later strings hold earlier ones.
    strings.insert(strings.end(), collected.strings.rbegin(), collected.strings.rend());
    if (KeepStringsNotInsideEarlierOnes(strings) != PlainKeep(strings))
        fuzz::Fail("de-duplication differs from the plain one");
    return 0;
}
