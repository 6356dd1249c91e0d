// A string that occurs inside an earlier string of the list also occurs inside
// an earlier *kept* one (whatever was dropped lies inside something kept), so
// the de-duplication only needs "is it inside any earlier string". Groups lying
// within their own match are inside it by construction; the rest is answered by
// an index of 4-byte grams over the kept strings, sampled by window minimisers.
#include "core/regex/CollectMatches.h"

#include "core/regex/Regex.h"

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

// Long texts are indexed by 8-byte grams, sampled: of every window of
// kWindow consecutive grams only the one with the smallest mixed value (the
// leftmost on ties) is kept. A text inside another has, window for window,
// the same minimisers, and 8-byte grams are rare enough to narrow the search.
constexpr std::size_t kLongGram = 8;
constexpr std::size_t kWindow = 8;
constexpr std::size_t kSampledLength = kLongGram + kWindow - 1;

std::uint64_t LongGramAt(std::string_view text, std::size_t at)
{
    std::uint64_t gram = 0;
    std::memcpy(&gram, text.data() + at, kLongGram);
    return gram;
}

std::uint64_t Mix(std::uint64_t gram)
{
    gram ^= gram >> 33;
    gram *= 0xff51afd7ed558ccdULL;
    gram ^= gram >> 33;
    return gram;
}

// The sampled grams of text, in order, each once in a row; scratch is reused
// between calls. A sliding-window minimum keeps it linear in the text.
void Minimisers(std::string_view text, std::vector<std::uint64_t> &sampled, std::vector<std::uint64_t> &mixed,
                std::vector<std::size_t> &window)
{
    sampled.clear();
    if (text.size() < kSampledLength)
        return;
    const std::size_t grams = text.size() - kLongGram + 1;
    mixed.resize(grams);
    for (std::size_t at = 0; at < grams; ++at)
        mixed[at] = Mix(LongGramAt(text, at));
    window.clear();
    std::size_t front = 0;  // window[front..] holds candidate positions, smallest value first
    std::size_t previous = grams;
    for (std::size_t at = 0; at < grams; ++at) {
        // Later grams with a smaller or equal value would never win; equal ones
        // stay behind the earlier one, which wins ties.
        while (window.size() > front && mixed[window.back()] > mixed[at])
            window.pop_back();
        window.push_back(at);
        if (at + 1 < kWindow)
            continue;
        const std::size_t start = at + 1 - kWindow;
        while (window[front] < start)
            ++front;
        const std::size_t best = window[front];
        if (best != previous)
            sampled.push_back(LongGramAt(text, best));
        previous = best;
    }
}

// For each gram, the kept strings holding it: a chain through one flat array,
// so that the many grams seen once cost no allocation of their own.
template <typename TKey>
class TPostings {
public:
    struct THead {
        std::uint32_t last;  // node of the most recent string
        std::uint32_t count;
    };

    void Add(TKey gram, std::uint32_t index)
    {
        auto [head, added] = m_heads.try_emplace(gram, THead{0, 0});
        if (!added && m_nodes[head->second.last].index == index)
            return;
        m_nodes.push_back({index, added ? kEnd : head->second.last});
        head->second.last = static_cast<std::uint32_t>(m_nodes.size() - 1);
        ++head->second.count;
    }

    const THead *Find(TKey gram) const
    {
        const auto found = m_heads.find(gram);
        return found == m_heads.end() ? nullptr : &found->second;
    }

    template <typename TVisit>
    bool AnyOf(const THead &head, TVisit visit) const
    {
        for (std::uint32_t node = head.last; node != kEnd; node = m_nodes[node].next) {
            if (visit(m_nodes[node].index))
                return true;
        }
        return false;
    }

private:
    static constexpr std::uint32_t kEnd = 0xFFFFFFFFu;
    struct TNode {
        std::uint32_t index;
        std::uint32_t next;
    };
    std::unordered_map<TKey, THead> m_heads;
    std::vector<TNode> m_nodes;
};

// Answers "does this text occur inside a kept string" and grows with each
// kept one. Long texts go through a sampled index of window minimisers; the
// indexes for short texts are only built when a short text is asked about.
class TSubstringIndex {
public:
    // Keeps candidate unless it occurs inside a kept string; true when kept.
    bool Keep(std::string_view candidate)
    {
        m_sampledReady = false;
        if (OccursInside(candidate))
            return false;
        Add(candidate);
        return true;
    }

private:
    bool OccursInside(std::string_view candidate)
    {
        if (candidate.empty())
            return !m_kept.empty();
        if (candidate.size() < kGram) {
            BuildShortPieces();
            return m_shortPieces.count(ShortKey(candidate)) > 0;
        }
        if (candidate.size() < kSampledLength) {
            BuildAllGrams();
            std::vector<std::uint32_t> grams;
            for (std::size_t at = 0; at + kGram <= candidate.size(); ++at)
                grams.push_back(GramAt(candidate, at));
            return InsideAnyHolding(candidate, grams, m_allGrams);
        }
        Minimisers(candidate, m_sample, m_mixed, m_window);
        m_sampledReady = true;
        return InsideAnyHolding(candidate, m_sample, m_sampled);
    }

    void Add(std::string_view kept)
    {
        const auto index = static_cast<std::uint32_t>(m_kept.size());
        m_kept.emplace_back(kept);
        const std::string_view text = m_kept.back();
        if (!m_sampledReady)
            Minimisers(text, m_sample, m_mixed, m_window);
        for (std::uint64_t gram : m_sample)
            m_sampled.Add(gram, index);
        if (m_shortPiecesBuilt)
            AddShortPieces(text);
        if (m_allGramsBuilt)
            AddAllGrams(text, index);
    }

public:
    // Every kept string holding the candidate holds its grams; the rarest narrows it most.
    template <typename TKey>
    bool InsideAnyHolding(std::string_view candidate, const std::vector<TKey> &grams, const TPostings<TKey> &postings)
    {
        const typename TPostings<TKey>::THead *rarest = nullptr;
        for (TKey gram : grams) {
            const auto *head = postings.Find(gram);
            if (!head)
                return false;
            if (!rarest || head->count < rarest->count)
                rarest = head;
        }
        if (!rarest)
            return false;
        return postings.AnyOf(*rarest,
                              [&](std::uint32_t index) { return m_kept[index].find(candidate) != std::string::npos; });
    }

    std::vector<std::string> TakeKept()
    {
        return {std::make_move_iterator(m_kept.begin()), std::make_move_iterator(m_kept.end())};
    }

private:
    void AddShortPieces(std::string_view text)
    {
        for (std::size_t length = 1; length < kGram; ++length) {
            for (std::size_t at = 0; at + length <= text.size(); ++at)
                m_shortPieces.insert(ShortKey(text.substr(at, length)));
        }
    }

    void AddAllGrams(std::string_view text, std::uint32_t index)
    {
        for (std::size_t at = 0; at + kGram <= text.size(); ++at)
            m_allGrams.Add(GramAt(text, at), index);
    }

    void BuildShortPieces()
    {
        if (m_shortPiecesBuilt)
            return;
        m_shortPiecesBuilt = true;
        for (const auto &kept : m_kept)
            AddShortPieces(kept);
    }

    void BuildAllGrams()
    {
        if (m_allGramsBuilt)
            return;
        m_allGramsBuilt = true;
        for (std::size_t index = 0; index < m_kept.size(); ++index)
            AddAllGrams(m_kept[index], static_cast<std::uint32_t>(index));
    }

    std::deque<std::string> m_kept;
    TPostings<std::uint64_t> m_sampled;
    std::vector<std::uint64_t> m_sample;  // the sampled grams of the last candidate
    bool m_sampledReady = false;
    std::vector<std::uint64_t> m_mixed;
    std::vector<std::size_t> m_window;
    bool m_shortPiecesBuilt = false;
    std::unordered_set<std::uint32_t> m_shortPieces;
    bool m_allGramsBuilt = false;
    TPostings<std::uint32_t> m_allGrams;
};

struct TCandidate {
    std::string_view text;
    bool insideOwnMatch = false;  // a group lying within the match it belongs to
};

std::vector<std::string> KeepCandidates(const std::vector<TCandidate> &candidates)
{
    TSubstringIndex index;
    for (const auto &candidate : candidates) {
        if (!candidate.insideOwnMatch)
            index.Keep(candidate.text);
    }
    return index.TakeKept();
}

}  // namespace

std::vector<std::string> KeepStringsNotInsideEarlierOnes(std::vector<std::string> strings)
{
    std::vector<TCandidate> candidates;
    candidates.reserve(strings.size());
    for (const auto &text : strings)
        candidates.push_back({text, false});
    return KeepCandidates(candidates);
}

TCollectedMatches CollectMatches(const TRegex &regex, std::string_view text, int budgetMs, const TClock &clock)
{
    // Each give-up costs a whole search at the limits: a few are enough to get
    // past a pathological spot, more would make the page cost limits squared.
    constexpr int kMaxLimitHits = 8;
    TCollectedMatches result;
    std::vector<TCandidate> candidates;
    const TBudget budget(budgetMs, clock);
    std::size_t from = 0;
    TRegexMatch match;
    while (from <= text.size()) {
        try {
            if (!regex.Search(text, from, match))
                break;
        } catch (const ERegexLimit &) {
            if (++result.limitHits >= kMaxLimitHits)
                break;
            ++from;
            continue;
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
        if (budget.Spent()) {
            result.timedOut = from <= text.size();
            break;
        }
    }
    result.strings = KeepCandidates(candidates);
    return result;
}

TCollectedMatches CollectMatches(std::string_view pattern, std::string_view text, int budgetMs, const TClock &clock)
{
    return CollectMatches(*TRegex::Compile(pattern, TRepetition::Lazy), text, budgetMs, clock);
}

}  // namespace skiffmark
