/*
 * Lays out the program's workbooks as lists of sheets whose rows are made on demand by dataRow
 * callbacks, which read the report table or result store only when a writer asks for a row. Each
 * builder makes one logical sheet per table view (a trimmed table, the detailed report, the broken
 * links or a one-column list) and passes it through SplitSheet, which cuts it into parts that fit
 * the format's row limit. Tables are shared into the callbacks by shared_ptr, while the result
 * store is captured by reference. XlsSheetOf copies a sheet's placement, header and row callback
 * into the .xls writer's type.
 */
#include "core/export/WorkbookLayout.h"

#include "core/export/BrokenLinks.h"
#include "core/export/ReportTables.h"
#include "core/export/StatusFields.h"
#include "core/export/XlsWriter.h"
#include "core/i18n/Messages.h"
#include "core/results/ResultStore.h"
#include "core/rules/ProtocolCatalogue.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

namespace skiffmark {

namespace {

// Cells of a result row before its page addresses.
constexpr std::size_t kItemColumns = 6;
// Cell of a result row that holds the protocol; per-protocol sheets drop it.
constexpr int kProtocolColumn = 2;
constexpr std::size_t kSheetNameLength = 31;

// The first count characters of UTF-8 text.
std::string FirstCharacters(const std::string &text, std::size_t count)
{
    std::size_t at = 0;
    for (std::size_t characters = 0; at < text.size(); ++at) {
        // A byte not of the form 10xxxxxx starts a character, and the loop stops at the start of
        // character number count: count 2 on "aé" followed by "b" stops at byte 3 and keeps "aé".
        if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 && characters++ == count)
            break;
    }
    return text.substr(0, at);
}

// A sheet of a report table: header on row 2 from column B, data from row 4.
// firstColumns keeps only the first cells of each row (0: all of them);
// leaveOutColumn drops one of them; statusOf, when given, appends the status
// fields of each row after the cells kept.
TWorkbookSheet TableSheet(const std::string &name, std::shared_ptr<const TReportTable> table,
                          std::vector<std::size_t> rows = {}, int leaveOutColumn = -1, std::size_t firstColumns = 0,
                          std::shared_ptr<const TResultTable> statusOf = nullptr)
{
    TWorkbookSheet sheet;
    sheet.name = WorkbookSheetName(name);
    // Cuts to firstColumns first, then erases leaveOutColumn counted within the kept cells; the
    // header and every row get the same trim, so they stay aligned.
    auto trim = [leaveOutColumn, firstColumns](std::vector<std::string> &cells) {
        if (firstColumns && cells.size() > firstColumns)
            cells.resize(firstColumns);
        if (leaveOutColumn >= 0 && static_cast<std::size_t>(leaveOutColumn) < cells.size())
            cells.erase(cells.begin() + leaveOutColumn);
    };
    sheet.header = table->Header();
    trim(sheet.header);
    const std::size_t kept = sheet.header.size();
    if (statusOf) {
        for (auto &caption : StatusFieldCaptions())
            sheet.header.push_back(std::move(caption));
    }
    // An empty rows list means every table row in order; otherwise data row i is table row
    // rows[i].
    const bool everyRow = rows.empty();
    sheet.dataRows = everyRow ? table->RowCount() : rows.size();
    sheet.dataRow = [table, rows = std::move(rows), everyRow, trim, kept, statusOf](std::size_t index,
                                                                                    std::vector<std::string> &cells) {
        const std::size_t row = everyRow ? index : rows[index];
        table->Row(row, cells);
        trim(cells);
        if (statusOf) {
            // Pads or cuts each row to the trimmed header's width, so the status cells always
            // start under their captions.
            cells.resize(kept);
            statusOf->AppendStatus(row, cells);
        }
    };
    return sheet;
}

// The detailed report. The pages of an item found on more pages than the
// columns left after its six cells go on in the rows below, each repeating
// the six cells, so that no page is lost.
TWorkbookSheet DetailedResultSheet(const std::string &name, const TResultStore &results,
                                   std::shared_ptr<const TResultTable> table, const TSheetLimits &limits)
{
    TWorkbookSheet sheet;
    sheet.name = WorkbookSheetName(name);
    sheet.header = table->Header();
    sheet.firstPageColumn = static_cast<int>(kItemColumns);
    // The status fields follow the page columns of the item found on the most
    // pages, after an empty column, so that a reader that takes pages up to
    // the first empty cell still gets only pages. A sheet too narrow for them
    // keeps its columns for the pages.
    const std::size_t room = limits.columns - static_cast<std::size_t>(sheet.firstColumn) - kItemColumns;
    // Status needs one empty column plus seven cells, so room must exceed 8.
    const bool withStatus = room > 1 + kStatusFieldCount;
    const std::size_t pagesPerRow =
        withStatus ? std::min(std::max<std::size_t>(1, table->MostPages()), room - 1 - kStatusFieldCount) : room;
    sheet.pageColumns = static_cast<int>(pagesPerRow);
    // 0 means no status; otherwise the cell after the page columns and one empty cell, e.g. 6 +
    // 241 + 1 = 248.
    const std::size_t statusColumn = withStatus ? kItemColumns + pagesPerRow + 1 : 0;
    if (withStatus) {
        // Pads or cuts the header to the status column, so the gap stays empty and the captions
        // land after it.
        sheet.header.resize(statusColumn);
        for (auto &caption : StatusFieldCaptions())
            sheet.header.push_back(std::move(caption));
    }
    // The first sheet row of each item, and one past the last.
    auto firstRow = std::make_shared<std::vector<std::size_t>>();
    firstRow->reserve(results.Count() + 1);
    std::size_t rows = 0;
    for (std::size_t row = 0; row < results.Count(); ++row) {
        firstRow->push_back(rows);
        const std::size_t pages = results.SourceCount(row);
        // An item takes ceil(pages / pagesPerRow) rows, at least one even with no pages; 500 pages
        // at 241 per row take 3 rows.
        rows += std::max<std::size_t>(1, (pages + pagesPerRow - 1) / pagesPerRow);
    }
    // The total closes the list, so item i spans rows firstRow[i] up to firstRow[i + 1].
    firstRow->push_back(rows);
    sheet.dataRows = rows;
    sheet.dataRow = [table, firstRow, pagesPerRow, statusColumn](std::size_t index, std::vector<std::string> &cells) {
        // The first item starting after index is found; the one before it owns the row. With
        // firstRow {0, 1, 4, 5}, index 2 gives item 1, its second row.
        const auto after = std::upper_bound(firstRow->begin(), firstRow->end(), index);
        const auto item = static_cast<std::size_t>(after - firstRow->begin()) - 1;
        table->Row(item, cells);
        // Row k of an item shows the pages from cell 6 + k * pagesPerRow onward.
        const std::size_t first = kItemColumns + (index - (*firstRow)[item]) * pagesPerRow;
        const std::size_t last = std::min(cells.size(), first + pagesPerRow);
        // Drops the cells past this row's pages, never the six item cells, then the pages shown on
        // earlier rows; each bound is clamped to the row's size.
        cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(std::max(last, kItemColumns)), cells.end());
        cells.erase(cells.begin() + kItemColumns,
                    cells.begin() + static_cast<std::ptrdiff_t>(std::min(first, cells.size())));
        if (statusColumn > 0) {
            // Pads or cuts to statusColumn, so the status starts in the same column on every row
            // whatever its page count.
            cells.resize(statusColumn);
            table->AppendStatus(item, cells);
        }
    };
    return sheet;
}

// The broken links, one row per link and page: the link, its status text and
// code, and the page it was found on (empty when it was found on none).
TWorkbookSheet BrokenLinksSheet(const TResultStore &results)
{
    TWorkbookSheet sheet;
    sheet.name = WorkbookSheetName(MessageText(Msg::BrokenLinksSheet));
    sheet.header = {MessageText(Msg::UrlColumn), MessageText(Msg::Status), MessageText(Msg::StatusCode),
                    MessageText(Msg::FoundOnHeader)};
    sheet.textColumn = -1;
    // The page is cell 3, the only page column; cell 0 stays an address by the sheet's default
    // addressColumn.
    sheet.firstPageColumn = 3;
    sheet.pageColumns = 1;
    struct TLine {
        std::size_t row;
        std::string_view page;
    };
    // One line per link and page, so a link found on three pages gives three rows.
    auto lines = std::make_shared<std::vector<TLine>>();
    for (const TBrokenLink &link : BrokenLinksOf(results)) {
        for (const std::size_t row : link.rows) {
            results.ForEachSource(row, [&](std::string_view page) { lines->push_back({row, page}); });
            if (results.SourceCount(row) == 0)
                lines->push_back({row, {}});
        }
    }
    sheet.dataRows = lines->size();
    sheet.dataRow = [&results, lines](std::size_t index, std::vector<std::string> &cells) {
        const TLine &line = (*lines)[index];
        std::vector<std::string> status;
        // Of the seven status cells, only the text and the code are kept.
        AppendStatusCells(results.LinkStatusOf(line.row), status);
        cells = {std::string(results.Item(line.row)), status[0], status[1], std::string(line.page)};
    };
    return sheet;
}

void AppendSplit(std::vector<TWorkbookSheet> &sheets, const TWorkbookSheet &sheet, const TSheetLimits &limits)
{
    for (auto &part : SplitSheet(sheet, limits))
        sheets.push_back(std::move(part));
}

}  // namespace

std::string WorkbookSheetName(const std::string &name)
{
    std::string clean = name;
    for (char &c : clean) {
        if (c == '[' || c == ']' || c == ':' || c == '*' || c == '?' || c == '/' || c == '\\')
            c = '_';
    }
    // Cut after the replacement, by characters rather than bytes, so a multi-byte character is
    // never split.
    clean = FirstCharacters(clean, kSheetNameLength);
    return clean.empty() ? std::string("Sheet") : clean;
}

std::vector<TWorkbookSheet> SplitSheet(const TWorkbookSheet &sheet, const TSheetLimits &limits)
{
    // The row limit less the rows above the data: .xls data from row 3 gives 65536 - 3 = 65533
    // rows per part.
    const std::size_t perSheet = limits.rows - static_cast<std::size_t>(sheet.firstDataRow);
    std::vector<TWorkbookSheet> sheets;
    std::size_t done = 0;
    int number = 1;
    // The do/while makes at least one part, so an empty table still gets a sheet with its header.
    do {
        TWorkbookSheet part = sheet;
        const std::size_t first = done;
        part.dataRows = std::min(perSheet, sheet.dataRows - done);
        // Each part's callback shifts its index past the rows earlier parts took.
        part.dataRow = [source = sheet.dataRow, first](std::size_t index, std::vector<std::string> &cells) {
            source(first + index, cells);
        };
        if (number > 1) {
            const std::string suffix = " " + std::to_string(number);
            // The name is cut before the suffix so that the whole stays within 31 characters: part
            // 2 keeps 29 characters plus " 2".
            part.name = FirstCharacters(sheet.name, kSheetNameLength - suffix.size()) + suffix;
        }
        done += part.dataRows;
        sheets.push_back(std::move(part));
        ++number;
    } while (done < sheet.dataRows);
    return sheets;
}

std::vector<TWorkbookSheet> SiteWorkbook(const TReportTable &sites, const TSheetLimits &limits)
{
    // The caller keeps the table alive while the sheets are written.
    std::shared_ptr<const TReportTable> table(&sites, [](const TReportTable *) {});
    std::vector<TWorkbookSheet> sheets;
    AppendSplit(sheets, TableSheet("Sites", table), limits);
    return sheets;
}

std::vector<TWorkbookSheet> SimpleResultWorkbook(const TResultStore &results, const TSheetLimits &limits)
{
    TWorkbookSheet sheet;
    sheet.name = WorkbookSheetName(MessageText(Msg::UrlsTitle));
    sheet.firstColumn = 0;
    sheet.firstDataRow = 0;
    sheet.textColumn = -1;
    sheet.dataRows = results.Count();
    sheet.dataRow = [&results](std::size_t index, std::vector<std::string> &cells) {
        cells.assign(1, std::string(results.Item(index)));
    };
    std::vector<TWorkbookSheet> sheets;
    AppendSplit(sheets, sheet, limits);
    return sheets;
}

std::vector<TWorkbookSheet> ResultReportWorkbook(const TResultStore &results, int report, const TSheetLimits &limits)
{
    std::vector<TWorkbookSheet> sheets;
    // The broken-links report is handled first, as its value lies outside the 0 to 5 range checked
    // below.
    if (report == kBrokenLinksReport) {
        AppendSplit(sheets, BrokenLinksSheet(results), limits);
        return sheets;
    }
    if (report < 0 || report > 5)
        return sheets;
    // Reports 3 and 5 use the extended table form, the others the detailed one.
    const bool extended = report == 3 || report == 5;
    auto table =
        std::make_shared<const TResultTable>(results, extended ? TResultForm::Extended : TResultForm::Detailed);
    const std::string name = MessageText(Msg::UrlsTitle);
    // Row cut: 1 keeps only the link for the simple report, 6 the item cells for the complete
    // ones, 0 every cell for the extended ones.
    const std::size_t columns = report == 0 ? 1 : (report == 1 || report == 4) ? 6 : 0;
    // In the extended form the page address is the single cell after the six item cells.
    const int pageColumn = extended ? static_cast<int>(kItemColumns) : -1;
    if (report == 2) {
        AppendSplit(sheets, DetailedResultSheet(name, results, table, limits), limits);
        return sheets;
    }
    // The simple report stays one column of links.
    const auto statusOf = report == 0 ? nullptr : table;
    const int pageColumns = extended ? 1 : -1;
    if (report <= 3) {
        TWorkbookSheet sheet = TableSheet(name, table, {}, -1, columns, statusOf);
        sheet.firstPageColumn = pageColumn;
        sheet.pageColumns = pageColumns;
        AppendSplit(sheets, sheet, limits);
        return sheets;
    }
    // The whole table on "all", then one sheet per protocol without the protocol column.
    TWorkbookSheet all = TableSheet(MessageText(Msg::All), table, {}, -1, columns, statusOf);
    all.firstPageColumn = pageColumn;
    all.pageColumns = pageColumns;
    AppendSplit(sheets, all, limits);
    std::vector<std::string> order;
    std::unordered_map<std::string, std::vector<std::size_t>> rowsByProtocol;
    for (std::size_t row = 0; row < table->RowCount(); ++row) {
        // Rows are grouped by their item's scheme description; rows without one appear only on the
        // "all" sheet, and the sheets follow the order in which descriptions first appear.
        const std::string protocol = SchemeDescriptionOf(results.Item(table->ItemOfRow(row)));
        if (protocol.empty())
            continue;
        auto &rows = rowsByProtocol[protocol];
        if (rows.empty())
            order.push_back(protocol);
        rows.push_back(row);
    }
    for (const auto &protocol : order) {
        TWorkbookSheet sheet = TableSheet(SchemeByDescription(protocol), table, std::move(rowsByProtocol[protocol]),
                                          kProtocolColumn, columns, statusOf);
        // Dropping the protocol column, cell 2, moves the page cell one to the left, to cell 5.
        sheet.firstPageColumn = extended ? pageColumn - 1 : -1;
        sheet.pageColumns = pageColumns;
        AppendSplit(sheets, sheet, limits);
    }
    return sheets;
}

// The row callback is copied, so the .xls sheet reads the same table or store when it is written.
TXlsSheet XlsSheetOf(const TWorkbookSheet &sheet)
{
    TXlsSheet xls;
    xls.name = sheet.name;
    xls.header = sheet.header;
    xls.headerRow = sheet.headerRow;
    xls.firstDataRow = sheet.firstDataRow;
    xls.firstColumn = sheet.firstColumn;
    xls.textColumn = sheet.textColumn;
    xls.dataRows = sheet.dataRows;
    xls.dataRow = sheet.dataRow;
    return xls;
}

std::vector<TXlsSheet> XlsSheetsOf(const std::vector<TWorkbookSheet> &sheets)
{
    std::vector<TXlsSheet> out;
    out.reserve(sheets.size());
    for (const auto &sheet : sheets)
        out.push_back(XlsSheetOf(sheet));
    return out;
}

}  // namespace skiffmark
