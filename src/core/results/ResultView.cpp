/*
 * Presents the store's rows in display order, either as found or sorted by one column, optionally
 * passed through a TResultFilter. Advance is called again and again. It treats a bumped generation
 * or a shrinking store as a new list, feeds the filter a budget of rows, and then either lays the
 * order out again when filtered rows or status keys moved, or appends the newly arrived rows. In a
 * sorted view, m_order holds rows placed in view order up to m_placed, followed by waiting rows;
 * PlaceNewRows merges the waiting rows in. Count, StoreRow and PositionOf translate between view
 * positions and store rows.
 */
#include "core/results/ResultView.h"

#include "core/regex/Regex.h"
#include "core/rules/ExtensionManager.h"
#include "core/rules/ProtocolCatalogue.h"

#include <algorithm>
#include <numeric>

namespace skiffmark {

namespace {

// Kinds past the last protocol row are file-type kinds, and TypeText names only those.
constexpr std::int32_t kFirstTypeKind = kLastProtocolRow + 1;

// Kind codes run from -1 (refused) to the last file-type code.
constexpr std::size_t kKindSlots = kSchemeRowCount + 1;

std::size_t KindSlot(std::int32_t kind)
{
    // Maps kinds from -1 to kSchemeRowCount - 1 onto slots from 0 upward, so kind 5 goes to slot
    // 6. Any kind out of that range shares slot 0 with -1.
    return kind < -1 || kind >= kSchemeRowCount ? 0 : static_cast<std::size_t>(kind + 1);
}

// The character (from 1) at a byte offset of UTF-8 text.
std::size_t CharacterAt(std::string_view text, std::size_t offset)
{
    // Counts, starting from 1, the bytes before offset that are not UTF-8 continuation bytes
    // (10xxxxxx). For "éab" at offset 3 it passes a lead byte, a continuation byte and "a", giving
    // character 3: the "b".
    std::size_t characters = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            ++characters;
    }
    return characters;
}

// The ranks of texts in alphabetical order; equal texts share a rank.
std::vector<std::uint32_t> Ranks(const std::vector<std::string> &texts)
{
    std::vector<std::size_t> order(texts.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Indices are sorted by their text, and the stable sort keeps equal texts in input order.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return texts[a] < texts[b]; });
    std::vector<std::uint32_t> ranks(texts.size());
    // Ranks are dense and rise only when the text changes: {"b", "a", "b"} gives {1, 0, 1}.
    std::uint32_t rank = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && texts[order[i]] != texts[order[i - 1]])
            ++rank;
        ranks[order[i]] = rank;
    }
    return ranks;
}

}  // namespace

TResultView::TResultView(const TResultStore &store) : m_store(store), m_generation(store.Generation())
{
    // The rows already in the store are shown at once.
    m_shown = store.Count();
}

std::string TResultView::TypeText(std::int32_t kind)
{
    const TExtensionManager *catalogue = ExtensionManager();
    if (kind < kFirstTypeKind || kind >= kSchemeRowCount || !catalogue)
        return "-";
    // A category's code is odd; the secured form of its links is the next one.
    const int code = kind % 2 == 1 ? kind : kind - 1;
    // Kinds 7 and 8 both look up code 7. The categories are scanned in order, and "-" is returned
    // when none has the code.
    for (int index = 0; index < catalogue->CategoryCount(); ++index) {
        if (catalogue->Category(index).Code() == code)
            return catalogue->CategoryLabel(index);
    }
    return "-";
}

std::string TResultView::ProtocolText(std::string_view item)
{
    const int row = SchemeIndexOf(item);
    return row == kSchemeUnknown ? std::string("-") : SchemeName(row);
}

bool TResultView::SetFilter(const std::string &text, TResultFilter::TMode mode, std::size_t *errorPosition)
{
    std::size_t offset = 0;
    const bool ok = m_filter.Set(text, mode, nullptr, &offset);
    // The filter reports a byte offset, and the caller gets a 1-based character position instead.
    if (!ok && errorPosition)
        *errorPosition = CharacterAt(text, offset);
    // The order and its counters start over, and later Advance calls fill the view again.
    m_order.clear();
    m_placed = 0;
    m_taken = 0;
    m_shown = m_store.Count();
    m_generation = m_store.Generation();
    return ok;
}

void TResultView::SetBrokenOnly(bool brokenOnly)
{
    m_filter.SetBrokenOnly(brokenOnly);
    m_order.clear();
    m_placed = 0;
    m_taken = 0;
    m_shown = m_store.Count();
    m_generation = m_store.Generation();
}

void TResultView::SetSort(int column, bool descending)
{
    // A column out of range falls back to found order.
    m_sortColumn = column >= 0 && column < kColumnCount ? column : kFoundOrder;
    m_descending = descending;
    m_order.clear();
    m_placed = 0;
    m_taken = 0;
    if (Sorted()) {
        // The ranks are rebuilt at each sort because the labels follow the current language.
        ComputeRanks();
        Sort();
    }
}

void TResultView::ComputeRanks()
{
    // The labels are those of the current language.
    std::vector<std::string> kinds;
    for (std::size_t slot = 0; slot < kKindSlots; ++slot)
        kinds.push_back(TypeText(static_cast<std::int32_t>(slot) - 1));
    m_kindRank = Ranks(kinds);
    std::vector<std::string> schemes;
    for (int row = 0; row <= kLastProtocolRow; ++row)
        schemes.push_back(row == kSchemeUnknown ? std::string("-") : SchemeName(row));
    m_schemeRank = Ranks(schemes);
}

std::uint32_t TResultView::SmallKey(std::uint32_t row) const
{
    switch (m_sortColumn) {
    // Type and protocol sort by the rank of their label, not by their code.
    case kTypeColumn: return m_kindRank[KindSlot(m_store.Category(row))];
    case kProtocolColumn: return m_schemeRank[static_cast<std::size_t>(SchemeIndexOf(m_store.Item(row)))];
    case kStatusColumn: return m_store.StatusOrderKey(row);
    // Any other column sorts by the row's source count.
    default: return static_cast<std::uint32_t>(m_store.SourceCount(row));
    }
}

int TResultView::Compare(std::uint32_t a, std::uint32_t b) const
{
    // The two text columns compare bytewise, and every other column compares its small key.
    if (m_sortColumn == kItemColumn || m_sortColumn == kFirstPageColumn) {
        const std::string_view left = m_sortColumn == kItemColumn ? m_store.Item(a) : m_store.FirstSource(a);
        const std::string_view right = m_sortColumn == kItemColumn ? m_store.Item(b) : m_store.FirstSource(b);
        const int order = left.compare(right);
        return order < 0 ? -1 : order > 0 ? 1 : 0;
    }
    const std::uint32_t left = SmallKey(a);
    const std::uint32_t right = SmallKey(b);
    return left < right ? -1 : left > right ? 1 : 0;
}

bool TResultView::Before(std::uint32_t a, std::uint32_t b) const
{
    const int order = Compare(a, b);
    if (order != 0)
        return m_descending ? order > 0 : order < 0;
    // Equal keys fall back to ascending store row, even when descending. This makes Before a
    // strict total order, which the binary searches in PlaceNewRows and PositionOf rely on, and it
    // matches Sort's tie-break.
    return a < b;
}

std::size_t TResultView::SourceCount() const
{
    return m_filter.Active() ? m_filter.Rows().size() : m_shown;
}

std::uint32_t TResultView::SourceRow(std::size_t index) const
{
    return m_filter.Active() ? m_filter.Rows()[index] : static_cast<std::uint32_t>(index);
}

void TResultView::Sort()
{
    const std::size_t count = SourceCount();
    m_order.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        m_order[i] = SourceRow(i);
    if (m_sortColumn == kItemColumn || m_sortColumn == kFirstPageColumn) {
        // The texts taken out once, so that a comparison reads two texts and
        // not two rows of the store first.
        struct TKeyed {
            std::string_view text;
            std::uint32_t row;
        };
        std::vector<TKeyed> keyed(count);
        for (std::size_t i = 0; i < count; ++i)
            keyed[i] = {m_sortColumn == kItemColumn ? m_store.Item(m_order[i]) : m_store.FirstSource(m_order[i]),
                        m_order[i]};
        const bool descending = m_descending;
        std::sort(keyed.begin(), keyed.end(), [descending](const TKeyed &a, const TKeyed &b) {
            const int order = a.text.compare(b.text);
            if (order != 0)
                return descending ? order > 0 : order < 0;
            return a.row < b.row;
        });
        for (std::size_t i = 0; i < count; ++i)
            m_order[i] = keyed[i].row;
    } else {
        // Small keys: computed once each, then sorted with the row as tie-break.
        std::vector<std::uint64_t> keyed(count);
        for (std::size_t i = 0; i < count; ++i) {
            std::uint64_t key = SmallKey(m_order[i]);
            // Only the key is flipped, so equal keys still order by ascending row, as in Before.
            if (m_descending)
                key = UINT32_MAX - key;
            // The key takes the high 32 bits and the row the low ones: key 5 at row 7 packs to 5
            // << 32 | 7, so one integer comparison orders by key, then row.
            keyed[i] = key << 32 | m_order[i];
        }
        std::sort(keyed.begin(), keyed.end());
        for (std::size_t i = 0; i < count; ++i)
            m_order[i] = static_cast<std::uint32_t>(keyed[i]);
    }
    // Remembered so that Advance can tell when statuses have changed since this sort.
    m_sortedStatusVersion = m_store.StatusVersion();
    // Every source row is now both taken and placed.
    m_taken = count;
    m_placed = count;
}

void TResultView::PlaceNewRows()
{
    // The waiting rows in view order, each after the rows it follows: a
    // search per new row, then one pass from the back that moves the old
    // rows up in blocks, in place.
    const auto less = [this](std::uint32_t a, std::uint32_t b) { return Before(a, b); };
    // The rows past m_placed are the waiting ones.
    std::vector<std::uint32_t> added(m_order.begin() + static_cast<std::ptrdiff_t>(m_placed), m_order.end());
    std::sort(added.begin(), added.end(), less);
    std::vector<std::size_t> places(added.size());
    std::size_t from = 0;
    for (std::size_t k = 0; k < added.size(); ++k) {
        // from only grows because added is sorted, so each search starts where the previous one
        // landed.
        from = static_cast<std::size_t>(std::upper_bound(m_order.begin() + static_cast<std::ptrdiff_t>(from),
                                                         m_order.begin() + static_cast<std::ptrdiff_t>(m_placed),
                                                         added[k], less) -
                                        m_order.begin());
        places[k] = from;
    }
    std::size_t oldEnd = m_placed;       // old rows not yet moved: [0, oldEnd)
    std::size_t write = m_order.size();  // the slots from here on are final
    // Take placed rows [10, 20, 30] and added [5, 25], with rows ordered by their numbers. The
    // places are 0 and 2. The back pass moves 30 to slot 4, writes 25 to slot 3, moves 10 and 20
    // to slots 1 and 2, and writes 5 to slot 0.
    for (std::size_t k = added.size(); k-- > 0;) {
        const std::size_t block = oldEnd - places[k];
        std::move_backward(m_order.begin() + static_cast<std::ptrdiff_t>(places[k]),
                           m_order.begin() + static_cast<std::ptrdiff_t>(oldEnd),
                           m_order.begin() + static_cast<std::ptrdiff_t>(write));
        write -= block;
        m_order[--write] = added[k];
        oldEnd = places[k];
    }
    m_placed = m_order.size();
}

TResultView::TChange TResultView::Advance(std::size_t budget)
{
    TChange change;
    // A store holding fewer rows than are shown is also treated as a new list.
    if (m_store.Generation() != m_generation || m_store.Count() < m_shown) {
        // A new session: what was shown is gone.
        m_generation = m_store.Generation();
        m_shown = 0;
        m_order.clear();
        m_placed = 0;
        m_taken = 0;
        m_filter.Advance(m_store, 0);
        change.reset = true;
    }
    // Positions from before onward are what this call appends; after a reset, every position is
    // new.
    const std::size_t before = change.reset ? 0 : Count();
    if (m_filter.Active())
        m_filter.Advance(m_store, budget);
    else
        m_shown = m_store.Count();
    // Rows that came or went, or a status order that no longer holds: the
    // rows shown are laid out again (broken links are few; statuses change
    // a slice at a time).
    const bool rowsChanged = m_filter.TakeRowsChanged();
    const bool statusesMoved = m_sortColumn == kStatusColumn && m_store.StatusVersion() != m_sortedStatusVersion;
    // After a reset the order is already empty, so only the append path below runs.
    if (!change.reset && (rowsChanged || (statusesMoved && Count() > 0))) {
        m_order.clear();
        m_placed = 0;
        m_taken = 0;
        if (Sorted())
            Sort();
        change.reordered = true;
        return change;
    }
    if (Sorted()) {
        // Sorted views take the new source rows into the waiting part past m_placed. Only after a
        // reset are they placed here; otherwise they stay waiting, and PositionOf finds them by a
        // linear scan.
        for (; m_taken < SourceCount(); ++m_taken)
            m_order.push_back(SourceRow(m_taken));
        if (change.reset)
            PlaceNewRows();
    }
    change.appendedFrom = before;
    return change;
}

bool TResultView::Done() const
{
    // An unfiltered view has nothing left to look at.
    return !m_filter.Active() || m_filter.Examined() == m_store.Count();
}

std::size_t TResultView::Count() const
{
    return Sorted() ? m_order.size() : SourceCount();
}

std::uint32_t TResultView::StoreRow(std::size_t position) const
{
    return Sorted() ? m_order[position] : SourceRow(position);
}

std::size_t TResultView::PositionOf(std::uint32_t storeRow) const
{
    // Unsorted and unfiltered, the position is the store row itself, as long as the row is shown.
    if (!Sorted() && !m_filter.Active())
        return storeRow < m_shown ? storeRow : kNotShown;
    if (!Sorted()) {
        const auto &rows = m_filter.Rows();
        // The filter's rows are in store order, which lets a binary search find them.
        const auto found = std::lower_bound(rows.begin(), rows.end(), storeRow);
        return found != rows.end() && *found == storeRow ? static_cast<std::size_t>(found - rows.begin()) : kNotShown;
    }
    const auto placedEnd = m_order.begin() + static_cast<std::ptrdiff_t>(m_placed);
    // The placed part is searched in binary by Before, and the waiting part by a linear scan after
    // it.
    const auto found = std::lower_bound(m_order.begin(), placedEnd, storeRow,
                                        [this](std::uint32_t a, std::uint32_t b) { return Before(a, b); });
    if (found != placedEnd && *found == storeRow)
        return static_cast<std::size_t>(found - m_order.begin());
    const auto waiting = std::find(placedEnd, m_order.end(), storeRow);
    return waiting != m_order.end() ? static_cast<std::size_t>(waiting - m_order.begin()) : kNotShown;
}

std::vector<std::string_view> TResultView::ShownItems() const
{
    std::vector<std::string_view> items;
    items.reserve(Count());
    // Count() is read at each step, and it holds still because nothing in the loop changes the
    // view.
    for (std::size_t position = 0; position < Count(); ++position)
        items.push_back(m_store.Item(StoreRow(position)));
    return items;
}

}  // namespace skiffmark
