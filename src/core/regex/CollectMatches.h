// Every distinct match and sub-match of a pattern in a text.
#pragma once

#include "core/platform/Clock.h"

#include <string>
#include <string_view>
#include <vector>

namespace skiffmark {

class TRegex;

struct TCollectedMatches {
    std::vector<std::string> strings;
    bool timedOut = false;  // the budget ran out before the end of the text
    int limitHits = 0;      // searches the engine's limits gave up on
};

// Searches text from the start; for every match takes the whole match and then
// every capture group that matched a non-empty text. Once more than budgetMs
// has passed on clock (0: no budget) no further match is sought. A search the
// engine's limits give up on is skipped: the search goes on one byte further,
// a few times at most. Then keeps, in order, each string that does not occur
// inside a string already kept.
TCollectedMatches CollectMatches(const TRegex &regex, std::string_view text, int budgetMs,
                                 const TClock &clock = SteadyClock());
// The same with the pattern compiled through the cache, greedy repetition off
// unless the pattern switches it on; raises ERegexError.
TCollectedMatches CollectMatches(std::string_view pattern, std::string_view text, int budgetMs,
                                 const TClock &clock = SteadyClock());

// The de-duplication step alone: keeps each string that is not a substring of
// an earlier string of the list. Linear in the total length for ordinary input.
std::vector<std::string> KeepStringsNotInsideEarlierOnes(std::vector<std::string> strings);

}  // namespace skiffmark
