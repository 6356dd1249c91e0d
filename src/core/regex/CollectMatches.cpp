// A string that occurs inside an earlier string of the list also occurs inside
// an earlier *kept* one (whatever was dropped lies inside something kept), so
// the de-duplication only needs "is it inside any earlier string". Groups lying
// within their own match are inside it by construction; the rest is answered by
// an index of 4-byte grams over the kept strings.
#include "regex/CollectMatches.h"

#include "regex/Regex.h"

#include <chrono>
#include <cstdint>
#include <cstring>
#include <deque>
#include <iterator>
#include <unordered_map>
#include <unordered_set>

namespace skiffmark {

namespace {

constexpr std::size_t kGram = 4;

std::uint32_t GramAt(std::string_view text, std::size_t at)
{
    std::uint32_t gram = 0;
    std::memcpy(&gram, text.data() + at, kGram);
    return gram;
}

std::uint32_t ShortKey(std::string_view text)
{
    // Length in the top byte keeps "a" apart from "a\0".
    std::uint32_t key = static_cast<std::uint32_t>(text.size()) << 24;
    for (std::size_t i = 0; i < text.size(); ++i)
        key |= static_cast<std::uint32_t>(static_cast<unsigned char>(text[i])) << (8 * i);
    return key;
}

// Answers "does this text occur inside a kept string" and grows with each kept one.
class TSubstringIndex {
public:
    bool OccursInside(std::string_view candidate) const
    {
        if (candidate.empty())
            return !m_kept.empty();
        if (candidate.size() < kGram)
            return m_shortPieces.count(ShortKey(candidate)) > 0;
        if (m_whole.count(candidate) > 0)
            return true;
        // Every kept string holding the candidate holds its rarest gram.
        const std::vector<std::uint32_t> *rarest = nullptr;
        for (std::size_t at = 0; at + kGram <= candidate.size(); ++at) {
            const auto found = m_postings.find(GramAt(candidate, at));
            if (found == m_postings.end())
                return false;
            if (!rarest || found->second.size() < rarest->size())
                rarest = &found->second;
        }
        for (std::uint32_t index : *rarest) {
            if (m_kept[index].find(candidate) != std::string::npos)
                return true;
        }
        return false;
    }

    void Add(std::string_view kept)
    {
        const auto index = static_cast<std::uint32_t>(m_kept.size());
        m_kept.emplace_back(kept);
        const std::string_view text = m_kept.back();
        m_whole.insert(text);
        for (std::size_t length = 1; length < kGram; ++length) {
            for (std::size_t at = 0; at + length <= text.size(); ++at)
                m_shortPieces.insert(ShortKey(text.substr(at, length)));
        }
        for (std::size_t at = 0; at + kGram <= text.size(); ++at) {
            auto &posting = m_postings[GramAt(text, at)];
            if (posting.empty() || posting.back() != index)
                posting.push_back(index);
        }
    }

    std::vector<std::string> TakeKept() { return {std::make_move_iterator(m_kept.begin()), std::make_move_iterator(m_kept.end())}; }

private:
    std::deque<std::string> m_kept;  // stable storage: the views below point into it
    std::unordered_set<std::string_view> m_whole;
    std::unordered_set<std::uint32_t> m_shortPieces;
    std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> m_postings;
};

struct TCandidate {
    std::string_view text;
    bool insideOwnMatch = false;  // a group lying within the match it belongs to
};

std::vector<std::string> KeepCandidates(const std::vector<TCandidate> &candidates)
{
    TSubstringIndex index;
    for (const auto &candidate : candidates) {
        if (!candidate.insideOwnMatch && !index.OccursInside(candidate.text))
            index.Add(candidate.text);
    }
    return index.TakeKept();
}

} // namespace

std::vector<std::string> KeepStringsNotInsideEarlierOnes(std::vector<std::string> strings)
{
    std::vector<TCandidate> candidates;
    candidates.reserve(strings.size());
    for (const auto &text : strings)
        candidates.push_back({text, false});
    return KeepCandidates(candidates);
}

TCollectedMatches CollectMatches(const TRegex &regex, std::string_view text, int budgetMs)
{
    TCollectedMatches result;
    std::vector<TCandidate> candidates;
    const auto start = std::chrono::steady_clock::now();
    const auto budget = std::chrono::milliseconds(budgetMs);
    std::size_t from = 0;
    TRegexMatch match;
    while (from <= text.size()) {
        try {
            if (!regex.Search(text, from, match))
                break;
        } catch (const ERegexLimit &) {
            result.limitHit = true;
            break;
        }
        const TRegexSpan whole = match.groups.front();
        candidates.push_back({match.Text(text, 0), false});
        for (std::size_t group = 1; group < match.groups.size(); ++group) {
            const TRegexSpan &span = match.groups[group];
            if (!span.Matched() || span.end == span.start)
                continue;
            const bool inside = span.start >= whole.start && span.end <= whole.end;
            candidates.push_back({match.Text(text, group), inside});
        }
        from = TRegex::NextSearchStart(match);
        if (budgetMs > 0 && std::chrono::steady_clock::now() - start > budget) {
            result.timedOut = from <= text.size();
            break;
        }
    }
    result.strings = KeepCandidates(candidates);
    return result;
}

TCollectedMatches CollectMatches(std::string_view pattern, std::string_view text, int budgetMs)
{
    return CollectMatches(*TRegex::Compile(pattern), text, budgetMs);
}

} // namespace skiffmark
