/*
 * Builds the cells and column widths that the exports lay out. TReportTable::Widths measures the
 * header and every row through the virtual Row. TSiteTable serves rows it was given, while
 * TResultTable keeps a reference to a TResultStore and builds each row when asked, so the store
 * must outlive the table. In the extended form a prefix-count vector maps each table row back to
 * its item and page; in the detailed form row and item coincide.
 */
#include "core/export/ReportTables.h"

#include "core/export/StatusFields.h"

#include "core/crawl/URI.h"
#include "core/crawl/URIScheme.h"
#include "core/i18n/Messages.h"
#include "core/results/ResultStore.h"
#include "core/rules/ExtensionManager.h"
#include "core/rules/ProtocolCatalogue.h"

#include <algorithm>

namespace skiffmark {

// Counts every byte except UTF-8 continuation bytes (10xxxxxx), so "é" (two bytes) adds 1 and
// "abc" gives 3.
int TextWidth(const std::string &text)
{
    int width = 0;
    for (char c : text)
        width += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return width;
}

// The result grows to the widest row: a row with more cells than the header adds columns, starting
// at width 0.
std::vector<int> TReportTable::Widths() const
{
    std::vector<int> widths;
    auto measure = [&](const std::vector<std::string> &cells) {
        if (widths.size() < cells.size())
            widths.resize(cells.size(), 0);
        for (std::size_t i = 0; i < cells.size(); ++i)
            widths[i] = std::max(widths[i], TextWidth(cells[i]));
    };
    measure(m_header);
    std::vector<std::string> cells;
    for (std::size_t row = 0; row < RowCount(); ++row) {
        cells.clear();
        Row(row, cells);
        measure(cells);
    }
    return widths;
}

TSiteTable::TSiteTable(std::vector<std::vector<std::string>> rows) : m_rows(std::move(rows))
{
    // Ten captions in the display language, in the same order as the cells of each row.
    m_header = {MessageText(Msg::WebSiteColumn),   MessageText(Msg::Level),           MessageText(Msg::Links),
                MessageText(Msg::Pages),           MessageText(Msg::UrlsColumn),      MessageText(Msg::MinResponseTime),
                MessageText(Msg::AvgResponseTime), MessageText(Msg::MaxResponseTime), MessageText(Msg::ScannedPage),
                MessageText(Msg::Progress)};
}

std::vector<std::string> ItemCells(std::string_view item)
{
    const TURI uri = ParseURI(item);
    const TExtensionManager *catalogue = ExtensionManager();
    // Without a catalogue the type cell is "-" and CategoryLabel is never called.
    const int category = catalogue ? catalogue->CategoryIndexOf(uri.Extension()) : -1;
    return {std::string(item),         catalogue ? catalogue->CategoryLabel(category) : std::string("-"),
            SchemeDescriptionOf(item), HostNameCell(uri.Host),
            DomainNameCell(uri.Host),  TopLevelDomainCell(uri.Host)};
}

TResultTable::TResultTable(const TResultStore &results, TResultForm form) : m_results(results), m_form(form)
{
    m_header = {MessageText(Msg::UrlColumn),    MessageText(Msg::TypeColumn),   MessageText(Msg::ProtocolColumn),
                MessageText(Msg::HostColumn),   MessageText(Msg::DomainColumn), MessageText(Msg::TldColumn),
                MessageText(Msg::SourcesColumn)};
    if (m_form == TResultForm::Extended) {
        // Extended form: entry k is the first table row of item k, and a trailing total follows.
        // Page counts 2, 0, 3 give {0, 2, 2, 5}. The detailed form leaves the vector empty.
        m_firstRowOfItem.reserve(results.Count() + 1);
        std::size_t rows = 0;
        for (std::size_t row = 0; row < results.Count(); ++row) {
            m_firstRowOfItem.push_back(rows);
            rows += results.SourceCount(row);
        }
        m_firstRowOfItem.push_back(rows);
    }
}

std::size_t TResultTable::RowCount() const
{
    // The trailing total is the extended row count: 5 in the example above.
    return m_form == TResultForm::Extended ? m_firstRowOfItem.back() : m_results.Count();
}

std::size_t TResultTable::ItemOfRow(std::size_t index) const
{
    if (m_form == TResultForm::Detailed)
        return index;
    // Finds the last entry not above index. With {0, 2, 2, 5}, row 2 stops at 5, so the item is 3
    // - 1 = 2. An item with no pages, like item 1, owns no row.
    const auto after = std::upper_bound(m_firstRowOfItem.begin(), m_firstRowOfItem.end(), index);
    return static_cast<std::size_t>(after - m_firstRowOfItem.begin()) - 1;
}

void TResultTable::AppendStatus(std::size_t index, std::vector<std::string> &cells) const
{
    AppendStatusCells(m_results.LinkStatusOf(ItemOfRow(index)), cells);
}

std::vector<int> TResultTable::StatusWidths() const
{
    std::vector<int> widths;
    for (const auto &caption : StatusFieldCaptions())
        widths.push_back(TextWidth(caption));
    std::vector<std::string> cells;
    // The status belongs to the item, so it is measured once per item even in the extended form.
    // The widths start from the caption widths.
    for (std::size_t row = 0; row < m_results.Count(); ++row) {
        cells.clear();
        AppendStatusCells(m_results.LinkStatusOf(row), cells);
        for (std::size_t i = 0; i < cells.size(); ++i)
            widths[i] = std::max(widths[i], TextWidth(cells[i]));
    }
    return widths;
}

std::size_t TResultTable::MostPages() const
{
    std::size_t most = 0;
    for (std::size_t row = 0; row < m_results.Count(); ++row)
        most = std::max(most, m_results.SourceCount(row));
    return most;
}

void TResultTable::Row(std::size_t index, std::vector<std::string> &cells) const
{
    const std::size_t item = ItemOfRow(index);
    cells = ItemCells(m_results.Item(item));
    if (m_form == TResultForm::Extended) {
        // In the extended form only the page at that offset in the item's source order is kept.
        // Row 3 of the example is item 2's second page.
        const std::size_t wanted = index - m_firstRowOfItem[item];
        std::size_t at = 0;
        m_results.ForEachSource(item, [&](std::string_view page) {
            if (at++ == wanted)
                cells.emplace_back(page);
        });
    } else {
        m_results.ForEachSource(item, [&](std::string_view page) { cells.emplace_back(page); });
    }
}

// Works through the items rather than the rows, so the extended form is measured without building
// a row per page.
std::vector<int> TResultTable::Widths() const
{
    std::vector<int> widths(7, 0);
    for (std::size_t i = 0; i < m_header.size(); ++i)
        widths[i] = TextWidth(m_header[i]);
    for (std::size_t row = 0; row < m_results.Count(); ++row) {
        const auto cells = ItemCells(m_results.Item(row));
        for (std::size_t i = 0; i < cells.size(); ++i)
            widths[i] = std::max(widths[i], TextWidth(cells[i]));
        if (m_form == TResultForm::Extended) {
            m_results.ForEachSource(
                row, [&](std::string_view page) { widths[6] = std::max(widths[6], TextWidth(std::string(page))); });
        } else {
            // The joined width counts 3 characters between pages: pages of widths 10 and 12 give
            // 25.
            int joined = 0;
            bool first = true;
            m_results.ForEachSource(row, [&](std::string_view page) {
                joined += TextWidth(std::string(page)) + (first ? 0 : 3);
                first = false;
            });
            widths[6] = std::max(widths[6], joined);
        }
    }
    return widths;
}

}  // namespace skiffmark
