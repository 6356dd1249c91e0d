// The links a walker met on the current page, in the order it met them, each
// as "page URL|raw link" (or the raw link alone when it has no page). A page
// that holds the same link many times keeps its text once and a small index
// per meeting, so that it is classified once and costs little to hold. Each
// meeting also keeps the tag and attribute it came from, when told.
#pragma once

#include "core/crawl/LinkSource.h"

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace skiffmark {

class TFoundLinks {
public:
    void Record(std::string_view rawLink, std::string_view pageURL, TLinkSource source = TLinkSource::Unknown);

    // Every meeting, in order, as the index of its distinct text.
    const std::vector<std::uint32_t> &Meetings() const { return m_meetings; }
    // Where each meeting came from, in the order of Meetings(); empty while no
    // meeting was told its source.
    TLinkSource SourceOf(std::size_t meeting) const
    {
        return meeting < m_sources.size() ? m_sources[meeting] : TLinkSource::Unknown;
    }
    const std::string &Text(std::uint32_t distinct) const { return m_texts[distinct]; }
    std::size_t DistinctCount() const { return m_texts.size(); }
    bool Empty() const { return m_meetings.empty(); }

    void Swap(TFoundLinks &other) noexcept;
    // Empties the list and gives its memory back.
    void Release();

private:
    std::deque<std::string> m_texts;  // stable addresses: the index keys point into them
    std::unordered_map<std::string_view, std::uint32_t> m_index;
    std::vector<std::uint32_t> m_meetings;
    std::vector<TLinkSource> m_sources;  // by meeting, up to the last one told its source
    std::string m_scratch;
};

}  // namespace skiffmark
