// Which result rows a filter lets through: those whose item holds a piece of
// text (letter case ignored), or those an expression of the rule syntax
// matches. The rows are looked at a slice at a time, so that a million of
// them are filtered without holding up the window, and the rows a run adds
// are looked at as they come.
//
// It may also keep only the broken links (a 4xx, a 5xx or a failure),
// alone or with the text: rows whose status changes after they were looked
// at come or go as it does.
#pragma once

#include "core/results/ResultStore.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace skiffmark {

class TRegex;

class TResultFilter {
public:
    enum class TMode {
        Substring,
        Expression
    };

    TResultFilter();
    ~TResultFilter();

    // Starts filtering for text; an empty text lets every row through.
    // False, with the engine's message and the byte where it stopped reading,
    // for an expression that does not compile; the filter is then off.
    bool Set(const std::string &text, TMode mode, std::string *error = nullptr, std::size_t *errorOffset = nullptr);
    void Clear() { Set(std::string(), TMode::Substring); }
    // Keeps only the broken links (with the text, when one is set); the rows
    // are looked at again from the first.
    void SetBrokenOnly(bool brokenOnly);
    bool BrokenOnly() const { return m_brokenOnly; }
    // Whether any row is held back: a text or the broken links only.
    bool Active() const { return m_active || m_brokenOnly; }

    // Looks at up to budget more rows of store; true once every row is looked at.
    bool Advance(const TResultStore &store, std::size_t budget);
    // Rows already looked at came or went since the last call (their status changed).
    bool TakeRowsChanged()
    {
        const bool changed = m_rowsChanged;
        m_rowsChanged = false;
        return changed;
    }
    // The rows let through so far, in order.
    const std::vector<std::uint32_t> &Rows() const { return m_rows; }
    std::size_t Examined() const { return m_examined; }

    // Whether the text lets item through (the status aside).
    bool Accepts(std::string_view item) const;
    bool AcceptsRow(const TResultStore &store, std::size_t row) const;

private:
    // Rows looked at whose broken state changed since: in or out they go.
    void FollowBrokenChanges(const TResultStore &store);

    bool m_active = false;
    bool m_brokenOnly = false;
    bool m_rowsChanged = false;
    std::size_t m_brokenChangesSeen = 0;
    TMode m_mode = TMode::Substring;
    std::string m_lowerText;
    std::shared_ptr<const TRegex> m_regex;
    std::vector<std::uint32_t> m_rows;
    std::size_t m_examined = 0;
    std::uint64_t m_generation = 0;
};

}  // namespace skiffmark
