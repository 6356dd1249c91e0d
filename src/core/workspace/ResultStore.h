// The collected items of a session: one row per item, with the pages where it
// was found. Adding costs the same whatever the number of rows already held.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace skiffmark {

struct TResultRow {
    std::string item;        // the row caption: the link as classified
    std::int32_t category;   // the icon: protocol or file-type code
    std::string sources;     // pages where it was found, joined by "|"
};

class TResultStore {
public:
    static constexpr std::size_t kSourceListLimit = 50000;

    // Adds page to the row of item whose source list is still below the
    // limit, or makes a new row; true when a row was made.
    bool AddFoundItem(const std::string &item, const std::string &pageURL, std::int32_t category);

    std::size_t Count() const { return m_rows.size(); }
    const TResultRow &Row(std::size_t index) const { return m_rows[index]; }
    const std::vector<TResultRow> &Rows() const { return m_rows; }
    void Clear();

    // The pages of a source list, in order.
    static std::vector<std::string_view> SourcePages(std::string_view sources);

private:
    std::vector<TResultRow> m_rows;
    // Only the last row of an item can still take pages: the ones before are full.
    std::unordered_map<std::string, std::size_t> m_lastRowOfItem;
};

} // namespace skiffmark
