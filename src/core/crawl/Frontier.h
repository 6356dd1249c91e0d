// The pages of one walk in the order they are walked: each URL is waiting
// (state 0) or visited (state 1). The GUI thread may append to a running
// walker's frontier, so every operation takes the frontier's lock.
#pragma once

#include "core/text/TextHash.h"

#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

namespace skiffmark {

class TFrontier {
public:
    // A URL is known when the same URL is already waiting or visited; hosts
    // compare by their ASCII form. URLs are kept as written.
    bool Knows(const std::string &url) const;
    // Appends url in state 0 unless it is known; true when appended.
    bool AppendIfUnknown(const std::string &url);
    // Takes the first waiting URL and moves it to the end as visited.
    bool PopNextPage(std::string &url);
    bool HasPendingPage() const;
    // The URL at a random index (any state); empty for an empty frontier.
    std::string RandomURL() const;
    std::size_t Count() const;
    void Clear();

    struct TEntry {
        std::string url;
        bool visited = false;
    };
    std::vector<TEntry> Entries() const;

private:
    void CompactIfSparse();

    mutable std::mutex m_lock;
    // Entries in frontier order; taken ones leave a hole until compaction.
    std::vector<TEntry> m_entries;
    std::vector<bool> m_live;
    std::size_t m_liveCount = 0;
    std::size_t m_firstWaiting = 0;  // no waiting entry before this index
    std::unordered_set<std::string, TSeededTextHash> m_known;
};

}  // namespace skiffmark
