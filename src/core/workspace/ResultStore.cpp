/*
 * Keeps the collected items as rows, plus an index from each item to its newest row, so adding a
 * found page costs one hash lookup. Once a row's joined source list reaches the limit, that row is
 * left alone and a new row for the same item takes the following pages.
 */
#include "workspace/ResultStore.h"

namespace skiffmark {

bool TResultStore::AddFoundItem(const std::string &item, const std::string &pageURL, std::int32_t category)
{
    const auto found = m_lastRowOfItem.find(item);
    if (found != m_lastRowOfItem.end()) {
        TResultRow &row = m_rows[found->second];
        // The limit counts characters of the joined text, not pages. A row takes pages while its
        // text is shorter than 50000 characters, so the page added last can carry it past the
        // limit.
        if (row.sources.size() < kSourceListLimit) {
            row.sources += '|';
            row.sources += pageURL;
            return false;
        }
    }
    m_rows.push_back({item, category, pageURL});
    // The index now points at the new row, so the full row before it is never looked up again.
    m_lastRowOfItem[item] = m_rows.size() - 1;
    return true;
}

void TResultStore::Clear()
{
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_lastRowOfItem.clear();
}

std::vector<std::string_view> TResultStore::SourcePages(std::string_view sources)
{
    std::vector<std::string_view> pages;
    std::size_t start = 0;
    // An empty list gives one empty page, and a trailing bar gives an empty last page: "a|" gives
    // "a" and "".
    while (start <= sources.size()) {
        const std::size_t bar = sources.find('|', start);
        pages.push_back(sources.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
        if (bar == std::string_view::npos)
            break;
        start = bar + 1;
    }
    return pages;
}

} // namespace skiffmark
