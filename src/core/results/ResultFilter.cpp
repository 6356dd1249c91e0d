/*
 * Keeps the ascending list of store rows that pass a text filter, substring or expression, and an
 * optional broken-links filter. Set and SetBrokenOnly empty the list, and Advance rebuilds it in
 * slices of a given budget, first applying the broken-state changes the store logged for rows
 * already looked at.
 */
#include "core/results/ResultFilter.h"

#include "core/regex/Regex.h"
#include "core/text/StringUtil.h"

#include <algorithm>

namespace skiffmark {

TResultFilter::TResultFilter() = default;
TResultFilter::~TResultFilter() = default;

// Every call starts the scan over, and an empty text turns the text filter off. On a bad
// expression the message and offset go to the caller and the filter stays off, so every item
// passes.
bool TResultFilter::Set(const std::string &text, TMode mode, std::string *error, std::size_t *errorOffset)
{
    m_rows.clear();
    m_examined = 0;
    m_mode = mode;
    m_regex.reset();
    m_lowerText.clear();
    m_active = !text.empty();
    if (!m_active)
        return true;
    if (mode == TMode::Expression) {
        try {
            m_regex = TRegex::Compile(text);
        } catch (const ERegexError &failure) {
            if (error)
                *error = failure.EngineMessage();
            if (errorOffset)
                *errorOffset = failure.Offset();
            m_active = false;
            return false;
        }
    } else {
        m_lowerText = ToLowerAscii(text);
    }
    return true;
}

void TResultFilter::SetBrokenOnly(bool brokenOnly)
{
    m_brokenOnly = brokenOnly;
    m_rows.clear();
    m_examined = 0;
}

bool TResultFilter::AcceptsRow(const TResultStore &store, std::size_t row) const
{
    return (!m_brokenOnly || store.IsBrokenRow(row)) && Accepts(store.Item(row));
}

void TResultFilter::FollowBrokenChanges(const TResultStore &store)
{
    const std::size_t changes = store.BrokenChangeCount();
    if (!m_brokenOnly) {
        m_brokenChangesSeen = changes;
        return;
    }
    // m_rows stays ascending, since Advance appends in row order and this inserts at lower_bound:
    // row 5 turning broken while rows {2, 7} are shown gives {2, 5, 7}.
    for (; m_brokenChangesSeen < changes; ++m_brokenChangesSeen) {
        const std::uint32_t row = store.BrokenChange(m_brokenChangesSeen);
        if (row >= m_examined)
            continue;  // looked at when its turn comes
        const auto place = std::lower_bound(m_rows.begin(), m_rows.end(), row);
        const bool shown = place != m_rows.end() && *place == row;
        const bool accepted = AcceptsRow(store, row);
        if (accepted && !shown)
            m_rows.insert(place, row);
        else if (!accepted && shown)
            m_rows.erase(place);
        else
            continue;
        m_rowsChanged = true;
    }
}

bool TResultFilter::Accepts(std::string_view item) const
{
    if (!m_active)
        return true;
    if (m_mode == TMode::Substring)
        return FindIgnoringCase(item, m_lowerText) != std::string_view::npos;
    try {
        return m_regex->Matches(item);
    } catch (const ERegexLimit &) {
        return false;  // an expression that gives up on an item lets it not through
    }
}

bool TResultFilter::Advance(const TResultStore &store, std::size_t budget)
{
    if (store.Generation() != m_generation || store.Count() < m_examined) {
        // A new session: the rows looked at are gone.
        m_generation = store.Generation();
        m_rows.clear();
        m_examined = 0;
        m_brokenChangesSeen = 0;
    }
    FollowBrokenChanges(store);
    // At most budget rows a call: with 1000 rows, 900 examined and a budget of 256, end is 1000
    // and the call returns true.
    const std::size_t end = std::min(store.Count(), m_examined + budget);
    for (; m_examined < end; ++m_examined) {
        if (AcceptsRow(store, m_examined))
            m_rows.push_back(static_cast<std::uint32_t>(m_examined));
    }
    return m_examined == store.Count();
}

}  // namespace skiffmark
