// The two tables every export lays out: the site table and the result table
// (simple, complete, detailed, extended). Rows are made when asked for, so a
// million results are never held twice.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace skiffmark {

class TResultStore;

class TReportTable {
public:
    virtual ~TReportTable() = default;
    const std::vector<std::string> &Header() const { return m_header; }
    virtual std::size_t RowCount() const = 0;
    virtual void Row(std::size_t index, std::vector<std::string> &cells) const = 0;
    // For each column the greatest length (in characters) among its header and cells.
    virtual std::vector<int> Widths() const;

protected:
    std::vector<std::string> m_header;
};

// The ten columns of the site list, as the list shows them.
class TSiteTable final : public TReportTable {
public:
    explicit TSiteTable(std::vector<std::vector<std::string>> rows);
    std::size_t RowCount() const override { return m_rows.size(); }
    void Row(std::size_t index, std::vector<std::string> &cells) const override { cells = m_rows[index]; }

private:
    std::vector<std::vector<std::string>> m_rows;
};

enum class TResultForm {
    Detailed,  // one row per item, its pages in columns 7, 8, ...
    Extended,  // one row per item and page, the page in column 7
};

class TResultTable final : public TReportTable {
public:
    TResultTable(const TResultStore &results, TResultForm form);
    std::size_t RowCount() const override;
    void Row(std::size_t index, std::vector<std::string> &cells) const override;
    // Column 7 measures the joined source list (detailed) or the longest page (extended).
    std::vector<int> Widths() const override;
    TResultForm Form() const { return m_form; }
    // The item a row shows (its index in the result store).
    std::size_t ItemOfRow(std::size_t index) const;
    // The status fields of a row's item (StatusFields), appended to cells;
    // the exports place them after the columns above.
    void AppendStatus(std::size_t index, std::vector<std::string> &cells) const;
    // For each status field the greatest length among its caption and cells.
    std::vector<int> StatusWidths() const;
    // The most pages any item was found on (the detailed form's page columns).
    std::size_t MostPages() const;

private:
    const TResultStore &m_results;
    TResultForm m_form;
    std::vector<std::size_t> m_firstRowOfItem;  // extended form: prefix counts of pages
};

// Columns 1 to 6 of an item: URL, type, protocol, host, domain, top-level domain.
std::vector<std::string> ItemCells(std::string_view item);

// Character count of UTF-8 text.
int TextWidth(const std::string &text);

}  // namespace skiffmark
