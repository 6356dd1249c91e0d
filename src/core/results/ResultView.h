// The rows the result view shows, in the order it shows them: every row of
// the store in the order found, or only those a filter lets through, sorted
// by one of the view's columns when the user asks. The rows a run adds are
// taken in as they come, a slice at a time, so that a million of them never
// hold up the window: unsorted they are appended, sorted each one goes to
// its place without sorting again what is already in order.
#pragma once

#include "core/results/ResultFilter.h"
#include "core/results/ResultStore.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace skiffmark {

class TResultView {
public:
    enum TColumn : int {
        kItemColumn,       // the collected item
        kTypeColumn,       // the file-type category its kind names, "-" for none
        kProtocolColumn,   // the scheme it begins with
        kPageCountColumn,  // on how many pages it was found
        kFirstPageColumn,  // the first of them
        kStatusColumn,     // its link status: by class, then code
        kColumnCount
    };
    static constexpr int kFoundOrder = -1;
    static constexpr std::size_t kNotShown = static_cast<std::size_t>(-1);

    explicit TResultView(const TResultStore &store);

    // As TResultFilter::Set; the rows are looked at again from the first.
    // errorPosition: for an expression that does not compile, the character
    // (counted from 1) where the engine stopped reading it.
    bool SetFilter(const std::string &text, TResultFilter::TMode mode, std::size_t *errorPosition = nullptr);
    bool Filtered() const { return m_filter.Active(); }
    // Only the broken links (with the text filter, when one is set).
    void SetBrokenOnly(bool brokenOnly);
    bool BrokenOnly() const { return m_filter.BrokenOnly(); }
    const TResultFilter &Filter() const { return m_filter; }

    // Sorts the rows shown by column (kFoundOrder: the order found); rows of
    // equal value keep the order found, whichever the direction.
    void SetSort(int column, bool descending);
    int SortColumn() const { return m_sortColumn; }
    bool Descending() const { return m_descending; }

    // What one Advance changed in the rows shown.
    struct TChange {
        bool reset = false;            // made again (a new session): the view starts again
        std::size_t appendedFrom = 0;  // otherwise the rows from here to Count() are new
        // Rows already shown came, went or moved (their status changed):
        // Count() and the order are new throughout.
        bool reordered = false;
    };
    // Takes in up to budget more rows of the store; they are shown at the end.
    TChange Advance(std::size_t budget);
    // In a sorted view the rows Advance took in wait at the end until they
    // are moved to their places (a change of order only, no row comes or goes).
    bool HasUnplacedRows() const { return m_placed < m_order.size(); }
    void PlaceNewRows();
    // Every row of the store was looked at.
    bool Done() const;

    std::size_t Count() const;
    std::uint32_t StoreRow(std::size_t position) const;
    // Where a row of the store is shown; kNotShown when it is not.
    std::size_t PositionOf(std::uint32_t storeRow) const;

    // The items shown, in view order (what "Export what is shown" writes).
    std::vector<std::string_view> ShownItems() const;

    // The texts of the columns that are not the store's own.
    static std::string TypeText(std::int32_t kind);
    static std::string ProtocolText(std::string_view item);

private:
    bool Sorted() const { return m_sortColumn != kFoundOrder; }
    // Before in the view's order (ties in the order found).
    bool Before(std::uint32_t a, std::uint32_t b) const;
    int Compare(std::uint32_t a, std::uint32_t b) const;
    std::uint32_t SmallKey(std::uint32_t row) const;
    // The rows taken in so far, in the order found.
    std::size_t SourceCount() const;
    std::uint32_t SourceRow(std::size_t index) const;
    void Sort();
    void ComputeRanks();

    const TResultStore &m_store;
    TResultFilter m_filter;
    std::uint64_t m_generation = 0;
    int m_sortColumn = kFoundOrder;
    bool m_descending = false;
    // Sorted: the rows shown in view order (the first m_placed in their
    // places, then those that wait), and how many of the rows in found order
    // they hold.
    std::vector<std::uint32_t> m_order;
    std::size_t m_placed = 0;
    std::size_t m_taken = 0;
    // Unsorted and unfiltered: how many rows of the store are shown.
    std::size_t m_shown = 0;
    std::vector<std::uint32_t> m_kindRank;    // by kind code + 1
    std::vector<std::uint32_t> m_schemeRank;  // by protocol row
    std::uint64_t m_sortedStatusVersion = 0;  // sorted by status: the statuses the order follows
};

}  // namespace skiffmark
