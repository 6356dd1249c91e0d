/*
 * Keeps found items as rows. Each row holds its first page id inline and its further page ids in
 * linked segments of three slots, with every page address interned once through a hash index and
 * all texts kept in an arena. Both add paths meet in AddOne, which either extends the item's last
 * row or opens a new row once that row's source list has reached the limit, linking the new row
 * back to the one before it. Statuses belong to an item but are written to each of its rows:
 * SetLinkStatus adjusts the item counters, bumps the status version, then walks back through the
 * chain of earlier rows.
 */
#include "core/results/ResultStore.h"

#include "core/text/TextHash.h"

namespace skiffmark {

// The hash only narrows the search. A candidate id counts only when its stored address equals
// pageURL, so two addresses sharing a hash still get separate ids. A new page's id is its index in
// m_pages.
std::uint32_t TResultStore::PageId(std::string_view pageURL, std::uint64_t pageHash)
{
    const std::uint32_t known = m_pageIndex.Find(pageHash, [&](std::uint32_t id) { return m_pages[id] == pageURL; });
    if (known != THashIndex::kNone)
        return known;
    const auto id = static_cast<std::uint32_t>(m_pages.size());
    m_pages.push_back(m_texts.Keep(pageURL));
    m_pageIndex.Insert(pageHash, id);
    return id;
}

void TResultStore::AppendSource(TRow &row, std::uint32_t page)
{
    // Needs a sourceCount of at least 1. With sourceCount 1 the page opens a new segment at slot
    // 0. At sourceCount 4 the first segment's three slots are full (inSegments 3, and 3 % 3 is 0),
    // so a second segment is linked after it.
    const std::uint32_t inSegments = row.sourceCount - 1;  // the first source is in the row
    if (inSegments % kSegmentPages == 0) {
        const auto segment = static_cast<std::uint32_t>(m_segments.size());
        m_segments.push_back(TSegment{{0, 0, 0}, kNoSegment});
        if (row.firstSegment == kNoSegment)
            row.firstSegment = segment;
        else
            m_segments[row.lastSegment].next = segment;
        row.lastSegment = segment;
    }
    m_segments[row.lastSegment].pages[inSegments % kSegmentPages] = page;
    // One for the "|" before this page plus the page's length, so that sourceChars stays the exact
    // length of the joined list.
    row.sourceChars += 1 + static_cast<std::uint32_t>(m_pages[page].size());
    ++row.sourceCount;
}

bool TResultStore::AddOne(std::string_view item, std::uint64_t itemHash, std::int32_t category, std::uint32_t page,
                          std::uint8_t linkSource)
{
    const auto sameItem = [&](std::uint32_t row) { return m_rows[row].item == item; };
    const std::uint32_t last = m_lastRowOfItem.Find(itemHash, sameItem);
    // The limit is checked before appending, so a row may end above it by one page and its
    // separator.
    if (last != THashIndex::kNone && m_rows[last].sourceChars < kSourceListLimit) {
        AppendSource(m_rows[last], page);
        return false;
    }
    const auto row = static_cast<std::uint32_t>(m_rows.size());
    // A later row of the same item reuses the text already kept for the earlier row instead of
    // keeping it again.
    const std::string_view kept = last != THashIndex::kNone ? m_rows[last].item : m_texts.Keep(item);
    m_rows.push_back(
        TRow{kept, category, page, 1, static_cast<std::uint32_t>(m_pages[page].size()), kNoSegment, kNoSegment});
    // m_linkSources is padded with zeros so that its index is the row; rows past its end read as 0
    // through LinkSource.
    if (linkSource != 0) {
        while (m_linkSources.size() < row)
            m_linkSources.push_back(0);
        m_linkSources.push_back(linkSource);
    }
    if (last == THashIndex::kNone) {
        m_lastRowOfItem.Insert(itemHash, row);
    } else {
        m_lastRowOfItem.Replace(itemHash, sameItem, row);
        // Each new row points back to the row it followed, which makes a chain from the last row
        // to the first that SetLinkStatus walks. The new row also copies the earlier row's status,
        // so every row of the item agrees.
        m_earlierRowOfItem.emplace(row, last);
        if (last < m_statuses.size())
            SetRowStatus(row, m_statuses[last]);
    }
    return true;
}

bool TResultStore::AddFoundItem(std::string_view item, std::string_view pageURL, std::int32_t category,
                                std::uint8_t linkSource)
{
    return AddOne(item, HashText(item), category, PageId(pageURL, HashText(pageURL)), linkSource);
}

void TResultStore::AddFoundItems(const TFoundItems &found, std::vector<std::uint32_t> &madeRows)
{
    const auto &items = found.items;
    if (items.empty())
        return;
    // The page is resolved once for all the items. madeRows receives positions in found.items, not
    // row numbers, and an item that only extended a row adds nothing.
    const std::uint32_t page = PageId(found.pageURL, found.pageHash);
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (AddOne(items[i].item, items[i].hash, items[i].category, page, items[i].linkSource))
            madeRows.push_back(static_cast<std::uint32_t>(i));
    }
}

std::string_view TResultStore::FirstSource(std::size_t row) const
{
    return m_rows[row].sourceCount > 0 ? m_pages[m_rows[row].firstPage] : std::string_view();
}

std::vector<std::string_view> TResultStore::SourcePages(std::size_t row) const
{
    std::vector<std::string_view> pages;
    pages.reserve(m_rows[row].sourceCount);
    ForEachSource(row, [&](std::string_view page) { pages.push_back(page); });
    return pages;
}

std::string TResultStore::SourceList(std::size_t row) const
{
    std::string list;
    // Reserving sourceChars fits the list exactly: pages "a" and "bc" give 1 + (1 + 2) = 4
    // characters, "a|bc".
    list.reserve(m_rows[row].sourceChars);
    bool first = true;
    ForEachSource(row, [&](std::string_view page) {
        if (!first)
            list += '|';
        list += page;
        first = false;
    });
    return list;
}

void TResultStore::Clear()
{
    // Bumped so that views holding row numbers can tell the old list from the new one.
    ++m_generation;
    m_rows.clear();
    m_segments.clear();
    m_pages.clear();
    m_pageIndex.Clear();
    m_lastRowOfItem.Clear();
    m_linkSources.clear();
    m_statuses.clear();
    // Only entry 0 is kept: the empty text that content type id 0 names.
    m_contentTypes.resize(1);
    m_contentTypeIds.clear();
    m_finalURLs.clear();
    m_earlierRowOfItem.clear();
    m_checkedItems = m_brokenItems = m_pendingItems = 0;
    m_brokenChanges.clear();
    m_texts.Clear();
}

std::size_t TResultStore::MemoryBytes() const
{
    // The map's entries are estimated at two 32-bit numbers and two pointers each, not measured.
    return m_texts.MemoryBytes() + m_pages.MemoryBytes() + m_pageIndex.MemoryBytes() + m_rows.MemoryBytes() +
           m_segments.MemoryBytes() + m_lastRowOfItem.MemoryBytes() + m_linkSources.MemoryBytes() +
           m_statuses.MemoryBytes() + m_finalURLs.MemoryBytes() + m_brokenChanges.MemoryBytes() +
           m_earlierRowOfItem.size() * (sizeof(std::uint32_t) * 2 + sizeof(void *) * 2);
}

// What the class of a status depends on.
TLinkStatus TResultStore::Outline(const TStoredStatus &stored)
{
    // Copies only state, failure and code, which is all that IsBroken and ClassOf are given in
    // this file.
    TLinkStatus outline;
    outline.state = stored.state;
    outline.failure = stored.failure;
    outline.code = stored.code;
    return outline;
}

TResultStore::TStoredStatus TResultStore::Store(const TLinkStatus &status)
{
    TStoredStatus stored;
    stored.contentLength = status.contentLength;
    stored.responseMs = status.responseMs;
    stored.code = status.code;
    stored.state = status.state;
    stored.failure = status.failure;
    stored.hops = status.hops;
    stored.walked = status.walked;
    // Content types are interned as 16-bit ids, with 0 as the empty text. Once the table holds
    // 65536 entries, a new type is stored as 0 and reads back empty.
    if (!status.contentType.empty()) {
        const auto known = m_contentTypeIds.find(status.contentType);
        if (known != m_contentTypeIds.end()) {
            stored.contentType = known->second;
        } else if (m_contentTypes.size() <= UINT16_MAX) {  // past that many kinds, the rest go unnamed
            stored.contentType = static_cast<std::uint16_t>(m_contentTypes.size());
            m_contentTypeIds.emplace(status.contentType, stored.contentType);
            m_contentTypes.push_back(status.contentType);
        }
    }
    // Final addresses are not deduplicated: each non-empty one gets a new id. The first time, a
    // placeholder is put at id 0.
    if (!status.finalURL.empty()) {
        if (m_finalURLs.empty())
            m_finalURLs.push_back(std::string_view());  // id 0 is "none"
        stored.finalURL = static_cast<std::uint32_t>(m_finalURLs.size());
        m_finalURLs.push_back(m_texts.Keep(status.finalURL));
    }
    return stored;
}

void TResultStore::CountStatus(const TStoredStatus &status, bool told)
{
    // One status may count in more than one counter, since broken is judged apart from the state.
    const auto count = [told](std::size_t &counter) { told ? ++counter : --counter; };
    if (status.state == TLinkCheckState::Pending)
        count(m_pendingItems);
    if (status.state == TLinkCheckState::Checked)
        count(m_checkedItems);
    if (IsBroken(Outline(status)))
        count(m_brokenItems);
}

void TResultStore::SetRowStatus(std::uint32_t row, const TStoredStatus &status)
{
    // Pads with default statuses so that the index is the row; the padding reads as NotChecked.
    while (m_statuses.size() <= row)
        m_statuses.push_back(TStoredStatus{});
    m_statuses[row] = status;
}

bool TResultStore::SetLinkStatus(std::string_view item, const TLinkStatus &status)
{
    // Only the item's last row is found here; the loop below reaches the earlier ones.
    std::uint32_t row = m_lastRowOfItem.Find(HashText(item), [&](std::uint32_t r) { return m_rows[r].item == item; });
    if (row == THashIndex::kNone)
        return false;
    bool wasBroken = false;
    // The counters are per item, so only the last row's old status is taken back. A row never told
    // has nothing to take back and counts as not broken.
    if (row < m_statuses.size()) {
        CountStatus(m_statuses[row], false);
        wasBroken = IsBroken(Outline(m_statuses[row]));
    }
    const TStoredStatus stored = Store(status);
    CountStatus(stored, true);
    ++m_statusVersion;
    const bool brokenChanged = wasBroken != IsBroken(Outline(stored));
    // For an item in rows 5, 9 and 12, the status is written to 12, then 9, then 5. When the
    // item's broken state flipped, all three rows are logged in m_brokenChanges in that order.
    for (;;) {
        SetRowStatus(row, stored);
        if (brokenChanged)
            m_brokenChanges.push_back(row);
        const auto earlier = m_earlierRowOfItem.find(row);
        if (earlier == m_earlierRowOfItem.end())
            return true;
        row = earlier->second;
    }
}

TLinkStatus TResultStore::LinkStatusOf(std::size_t row) const
{
    TLinkStatus status;
    // Rows past the end of m_statuses were never told, and they get a default status.
    if (row >= m_statuses.size())
        return status;
    const TStoredStatus &stored = m_statuses[row];
    status.state = stored.state;
    status.failure = stored.failure;
    status.code = stored.code;
    status.hops = stored.hops;
    status.walked = stored.walked;
    status.responseMs = stored.responseMs;
    status.contentLength = stored.contentLength;
    // Id 0 reads the empty first entry of m_contentTypes.
    status.contentType = m_contentTypes[stored.contentType];
    if (stored.finalURL != 0)
        status.finalURL = m_finalURLs[stored.finalURL];
    return status;
}

TLinkStatusClass TResultStore::StatusClass(std::size_t row) const
{
    if (row >= m_statuses.size())
        return TLinkStatusClass::NotChecked;
    return ClassOf(Outline(m_statuses[row]));
}

std::uint32_t TResultStore::StatusOrderKey(std::size_t row) const
{
    if (row >= m_statuses.size())
        return 0;
    const TStoredStatus &stored = m_statuses[row];
    // The class goes in bits 24 and up, the code in bits 8 to 23 and the failure in the low bits,
    // so one comparison orders by class, then code, then failure. A 404 adds 404 << 8 = 103424
    // within its class. Rows never told key 0.
    return static_cast<std::uint32_t>(ClassOf(Outline(stored))) << 24 | std::uint32_t{stored.code} << 8 |
           static_cast<std::uint32_t>(stored.failure);
}

std::vector<std::string_view> TResultStore::SplitSourceList(std::string_view sources)
{
    std::vector<std::string_view> pages;
    std::size_t start = 0;
    // The loop runs while start <= size, so empty parts are kept: "" gives one empty page, "a||b"
    // gives "a", "" and "b", and "a|" ends with an empty page.
    while (start <= sources.size()) {
        const std::size_t bar = sources.find('|', start);
        pages.push_back(sources.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
        if (bar == std::string_view::npos)
            break;
        start = bar + 1;
    }
    return pages;
}

}  // namespace skiffmark
