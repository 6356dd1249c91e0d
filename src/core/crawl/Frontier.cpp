/*
 * Keeps the walk's URLs in a vector with a parallel liveness mask and a set of comparison keys.
 * Taking a page marks its slot dead and appends a visited copy at the end, and CompactIfSparse
 * drops the dead slots once they dominate. m_firstWaiting lets each search for the next waiting
 * page start past the entries already known to hold none. Every method locks m_lock, except
 * CompactIfSparse, which runs under the caller's lock.
 */
#include "core/crawl/Frontier.h"

#include "core/crawl/HostName.h"
#include "core/platform/Random.h"

namespace skiffmark {

bool TFrontier::Knows(const std::string &url) const
{
    // The key is built before the lock is taken, so host conversion does not hold up other
    // threads.
    const std::string key = ComparisonForm(url);
    std::lock_guard guard(m_lock);
    return m_known.count(key) > 0;
}

bool TFrontier::AppendIfUnknown(const std::string &url)
{
    std::string key = ComparisonForm(url);
    std::lock_guard guard(m_lock);
    // The set is the only duplicate check: a URL that has been taken and moved to the end as
    // visited stays known.
    if (!m_known.insert(std::move(key)).second)
        return false;
    m_entries.push_back({url, false});
    m_live.push_back(true);
    ++m_liveCount;
    return true;
}

bool TFrontier::PopNextPage(std::string &url)
{
    std::lock_guard guard(m_lock);
    for (std::size_t i = m_firstWaiting; i < m_entries.size(); ++i) {
        if (!m_live[i] || m_entries[i].visited)
            continue;
        // Entries before i held nothing waiting, and i is about to become a hole, so the next
        // search may start after it.
        m_firstWaiting = i + 1;
        url = m_entries[i].url;
        m_live[i] = false;
        // The live count stays the same: one slot dies here and one is added.
        m_entries.push_back({std::move(m_entries[i].url), true});
        m_live.push_back(true);
        CompactIfSparse();
        return true;
    }
    m_firstWaiting = m_entries.size();
    return false;
}

bool TFrontier::HasPendingPage() const
{
    std::lock_guard guard(m_lock);
    for (std::size_t i = m_firstWaiting; i < m_entries.size(); ++i) {
        if (m_live[i] && !m_entries[i].visited)
            return true;
    }
    return false;
}

std::string TFrontier::RandomURL() const
{
    std::lock_guard guard(m_lock);
    if (m_liveCount == 0)
        return {};
    // target counts down over live slots only, so a holed vector still picks uniformly among the
    // Count() entries; for example, a target of 2 returns the third live entry.
    std::size_t target = static_cast<std::size_t>(Random(static_cast<int>(m_liveCount)));
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (!m_live[i])
            continue;
        if (target-- == 0)
            return m_entries[i].url;
    }
    return {};
}

std::size_t TFrontier::Count() const
{
    std::lock_guard guard(m_lock);
    return m_liveCount;
}

void TFrontier::Clear()
{
    std::lock_guard guard(m_lock);
    m_entries.clear();
    m_live.clear();
    m_known.clear();
    m_liveCount = 0;
    m_firstWaiting = 0;
}

std::vector<TFrontier::TEntry> TFrontier::Entries() const
{
    std::lock_guard guard(m_lock);
    std::vector<TEntry> entries;
    entries.reserve(m_liveCount);
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (m_live[i])
            entries.push_back(m_entries[i]);
    }
    return entries;
}

void TFrontier::CompactIfSparse()
{
    // Compacts only when there are at least 64 slots and at least half of them are holes; 64 slots
    // with 32 live compacts, 64 with 33 does not.
    if (m_entries.size() < 64 || m_entries.size() < 2 * m_liveCount)
        return;
    std::vector<TEntry> entries;
    entries.reserve(m_liveCount);
    std::size_t firstWaiting = std::string::npos;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (!m_live[i])
            continue;
        if (firstWaiting == std::string::npos && !m_entries[i].visited)
            firstWaiting = entries.size();
        entries.push_back(std::move(m_entries[i]));
    }
    m_entries = std::move(entries);
    m_live.assign(m_entries.size(), true);
    // npos means no waiting entry survived, so the search start goes past the end.
    m_firstWaiting = firstWaiting == std::string::npos ? m_entries.size() : firstWaiting;
}

}  // namespace skiffmark
