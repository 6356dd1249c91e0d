/*
 * Records each link meeting by interning its "page|raw" text. A hash map from views of the stored
 * texts to their index lets a repeated link add only its index to the meetings, and sources are
 * padded so they stay aligned with meetings.
 */
#include "core/crawl/FoundLinks.h"

namespace skiffmark {

void TFoundLinks::Record(std::string_view rawLink, std::string_view pageURL, TLinkSource source)
{
    if (source != TLinkSource::Unknown) {
        // Pads with Unknown for the earlier meetings that were not told a source, so the new
        // source lands at the index this meeting gets in m_meetings.
        m_sources.resize(m_meetings.size(), TLinkSource::Unknown);
        m_sources.push_back(source);
    }
    m_scratch.clear();
    if (!pageURL.empty()) {
        m_scratch.append(pageURL);
        m_scratch.push_back('|');
    }
    m_scratch.append(rawLink);
    const auto found = m_index.find(m_scratch);
    if (found != m_index.end()) {
        m_meetings.push_back(found->second);
        return;
    }
    const auto distinct = static_cast<std::uint32_t>(m_texts.size());
    m_texts.push_back(m_scratch);
    // The key views the deque element just pushed, not m_scratch, which is overwritten by the next
    // call.
    m_index.emplace(m_texts.back(), distinct);
    m_meetings.push_back(distinct);
}

void TFoundLinks::Swap(TFoundLinks &other) noexcept
{
    m_texts.swap(other.m_texts);
    m_index.swap(other.m_index);
    m_meetings.swap(other.m_meetings);
    m_sources.swap(other.m_sources);
}

void TFoundLinks::Release()
{
    TFoundLinks empty;
    Swap(empty);
}

}  // namespace skiffmark
