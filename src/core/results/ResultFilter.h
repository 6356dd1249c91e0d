// Which result rows a filter lets through: those whose item holds a piece of
// text (letter case ignored), or those an expression of the rule syntax
// matches. The rows are looked at a slice at a time, so that a million of
// them are filtered without holding up the window, and the rows a run adds
// are looked at as they come.
#pragma once

#include "results/ResultStore.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace skiffmark {

class TRegex;

class TResultFilter {
public:
    enum class TMode { Substring, Expression };

    TResultFilter();
    ~TResultFilter();

    // Starts filtering for text; an empty text lets every row through.
    // False, with the engine's message and the byte where it stopped reading,
    // for an expression that does not compile; the filter is then off.
    bool Set(const std::string &text, TMode mode, std::string *error = nullptr, std::size_t *errorOffset = nullptr);
    void Clear() { Set(std::string(), TMode::Substring); }
    bool Active() const { return m_active; }

    // Looks at up to budget more rows of store; true once every row is looked at.
    bool Advance(const TResultStore &store, std::size_t budget);
    // The rows let through so far, in order.
    const std::vector<std::uint32_t> &Rows() const { return m_rows; }
    std::size_t Examined() const { return m_examined; }

    bool Accepts(std::string_view item) const;

private:
    bool m_active = false;
    TMode m_mode = TMode::Substring;
    std::string m_lowerText;
    std::shared_ptr<const TRegex> m_regex;
    std::vector<std::uint32_t> m_rows;
    std::size_t m_examined = 0;
    std::uint64_t m_generation = 0;
};

} // namespace skiffmark
