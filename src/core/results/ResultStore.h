// The collected items of a session: one row per item, with the pages where it
// was found, in the order found. Each page's address is kept once and the
// rows name their pages by a small number; texts live in arenas and storage
// grows a chunk at a time, so a result costs tens of bytes beyond its text
// and adding one costs the same whatever the number of rows held.
//
// A row's source list is the pages joined by "|" (the same page may come more
// than once); once it reaches kSourceListLimit characters the item's next
// page opens a new row for it.
//
// A row may also keep the tag and attribute its item came from on its first
// page (a TLinkSource, as a byte), when the walker told it.
//
// Each item may have a link status (a check's or a walk's); every row of the
// item shows the same. Statuses cost nothing while none is told, then 24
// bytes a row up to the last row told, plus the final addresses of redirects.
#pragma once

#include "core/results/ChunkedVector.h"
#include "core/results/FoundItems.h"
#include "core/results/HashIndex.h"
#include "core/results/LinkStatus.h"
#include "core/results/TextArena.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace skiffmark {

class TResultStore {
public:
    static constexpr std::size_t kSourceListLimit = 50000;

    // Adds page to the row of item whose source list is still below the
    // limit, or makes a new row; true when a row was made.
    bool AddFoundItem(std::string_view item, std::string_view pageURL, std::int32_t category,
                      std::uint8_t linkSource = 0);
    // The items of one page in order, as AddFoundItem would one by one; each
    // item that made a row adds its index in found.items to madeRows.
    void AddFoundItems(const TFoundItems &found, std::vector<std::uint32_t> &madeRows);

    std::size_t Count() const { return m_rows.size(); }
    std::string_view Item(std::size_t row) const { return m_rows[row].item; }
    std::int32_t Category(std::size_t row) const { return m_rows[row].category; }
    // Where the item was met on the row's first page (a TLinkSource); 0 when not told.
    std::uint8_t LinkSource(std::size_t row) const { return row < m_linkSources.size() ? m_linkSources[row] : 0; }
    std::size_t SourceCount(std::size_t row) const { return m_rows[row].sourceCount; }
    // Characters of the "|"-joined source list.
    std::size_t SourceListLength(std::size_t row) const { return m_rows[row].sourceChars; }
    std::string_view FirstSource(std::size_t row) const;

    // Calls visit(page) for every source of the row, in order.
    template <typename TVisit>
    void ForEachSource(std::size_t row, TVisit visit) const
    {
        const TRow &entry = m_rows[row];
        std::uint32_t left = entry.sourceCount;
        if (left == 0)
            return;
        visit(m_pages[entry.firstPage]);
        --left;
        for (std::uint32_t segment = entry.firstSegment; left > 0; segment = m_segments[segment].next) {
            const TSegment &pages = m_segments[segment];
            for (std::uint32_t k = 0; k < kSegmentPages && left > 0; ++k, --left)
                visit(m_pages[pages.pages[k]]);
        }
    }
    std::vector<std::string_view> SourcePages(std::size_t row) const;
    // The pages joined by "|", made when asked for.
    std::string SourceList(std::size_t row) const;

    // The status of the row's item; NotChecked when none was told.
    TLinkStatus LinkStatusOf(std::size_t row) const;
    TLinkStatusClass StatusClass(std::size_t row) const;
    // Sets the status of every row of item; false when no row holds it.
    bool SetLinkStatus(std::string_view item, const TLinkStatus &status);
    // Items (not rows) by the status told last: checked, broken among them, pending.
    std::size_t CheckedItems() const { return m_checkedItems; }
    std::size_t BrokenItems() const { return m_brokenItems; }
    std::size_t PendingItems() const { return m_pendingItems; }
    // Moves on at every status told, so that a view sorted by status knows to sort again.
    std::uint64_t StatusVersion() const { return m_statusVersion; }
    // The rows that became broken or stopped being broken, in the order they
    // did (a row may come more than once): what a broken-links view follows.
    std::size_t BrokenChangeCount() const { return m_brokenChanges.size(); }
    std::uint32_t BrokenChange(std::size_t index) const { return m_brokenChanges[index]; }
    // Orders the rows by status: its class, then its code and failure.
    std::uint32_t StatusOrderKey(std::size_t row) const;
    bool IsBrokenRow(std::size_t row) const { return StatusClass(row) >= TLinkStatusClass::ClientError; }

    std::size_t PageCount() const { return m_pages.size(); }
    void Clear();
    // Moves on at every Clear(), so that a view tells a new list from the old.
    std::uint64_t Generation() const { return m_generation; }
    // What the store holds in memory, for the benchmarks.
    std::size_t MemoryBytes() const;

    // The pages of a "|"-joined source list, in order.
    static std::vector<std::string_view> SplitSourceList(std::string_view sources);

private:
    static constexpr std::uint32_t kSegmentPages = 3;
    static constexpr std::uint32_t kNoSegment = UINT32_MAX;

    struct TRow {
        std::string_view item;
        std::int32_t category;
        std::uint32_t firstPage;  // the first source is held in the row itself
        std::uint32_t sourceCount;
        std::uint32_t sourceChars;
        std::uint32_t firstSegment;  // the other sources, kSegmentPages to a segment
        std::uint32_t lastSegment;
    };
    struct TSegment {
        std::uint32_t pages[kSegmentPages];
        std::uint32_t next;
    };

    // A status as a row holds it: the texts are ids of m_contentTypes and m_finalURLs.
    struct TStoredStatus {
        std::int64_t contentLength = -1;
        std::uint32_t responseMs = 0;
        std::uint32_t finalURL = 0;  // 0: none
        std::uint16_t code = 0;
        std::uint16_t contentType = 0;  // 0: none
        TLinkCheckState state = TLinkCheckState::NotChecked;
        TLinkFailure failure = TLinkFailure::None;
        std::uint8_t hops = 0;
        bool walked = false;
    };
    static_assert(sizeof(TStoredStatus) == 24);

    std::uint32_t PageId(std::string_view pageURL, std::uint64_t pageHash);
    TStoredStatus Store(const TLinkStatus &status);
    static TLinkStatus Outline(const TStoredStatus &stored);
    // told: status is now an item's; otherwise it no longer is.
    void CountStatus(const TStoredStatus &status, bool told);
    void SetRowStatus(std::uint32_t row, const TStoredStatus &status);
    bool AddOne(std::string_view item, std::uint64_t itemHash, std::int32_t category, std::uint32_t page,
                std::uint8_t linkSource);
    void AppendSource(TRow &row, std::uint32_t page);

    TTextArena m_texts;
    TChunkedVector<std::string_view> m_pages;
    THashIndex m_pageIndex;
    TChunkedVector<TRow> m_rows;
    TChunkedVector<TSegment> m_segments;
    // Only the last row of an item can still take pages: the ones before are full.
    THashIndex m_lastRowOfItem;
    // By row, up to the last row told its source: nothing while no walker tells.
    TChunkedVector<std::uint8_t> m_linkSources;
    // By row, up to the last row told its status.
    TChunkedVector<TStoredStatus> m_statuses;
    std::vector<std::string> m_contentTypes{std::string()};
    std::unordered_map<std::string, std::uint16_t> m_contentTypeIds;
    TChunkedVector<std::string_view> m_finalURLs;
    // An item's rows before its last, for the rare item whose sources fill more than one row.
    std::unordered_map<std::uint32_t, std::uint32_t> m_earlierRowOfItem;
    std::size_t m_checkedItems = 0;
    std::size_t m_brokenItems = 0;
    std::size_t m_pendingItems = 0;
    std::uint64_t m_statusVersion = 0;
    TChunkedVector<std::uint32_t> m_brokenChanges;
    std::uint64_t m_generation = 0;
};

}  // namespace skiffmark
