// The workbooks the program writes (sites, simple results, the six result
// reports), laid out once for every workbook format: sheet names, where the
// table sits, which cells are addresses, and the rows, made when asked for.
// A format's writer only places the cells (XlsWriter, XlsxWriter).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace skiffmark {

class TReportTable;
class TResultStore;
struct TXlsSheet;

// What one sheet of a format holds.
struct TSheetLimits {
    std::size_t rows;
    std::size_t columns;
};
inline constexpr TSheetLimits kXlsSheetLimits{65536, 256};
inline constexpr TSheetLimits kXlsxSheetLimits{1048576, 16384};

enum class TWorkbookFormat {
    Xls,   // BIFF8 (XlsWriter)
    Xlsx,  // Excel 2007+ (XlsxWriter)
};

constexpr const TSheetLimits &SheetLimitsOf(TWorkbookFormat format)
{
    return format == TWorkbookFormat::Xlsx ? kXlsxSheetLimits : kXlsSheetLimits;
}

// One sheet: an optional header row, then data rows, placed from a first row
// and column. Rows and columns are 0-based.
struct TWorkbookSheet {
    std::string name;  // already fit for a sheet name (see WorkbookSheetName)
    std::vector<std::string> header;
    int headerRow = 1;
    int firstDataRow = 3;
    int firstColumn = 1;
    int textColumn = 4;        // sheet column whose cells are text-formatted; -1 none
    int addressColumn = 0;     // cell of a row (0-based in its cells) that holds an address; -1 none
    int firstPageColumn = -1;  // cell from which the cells of a row are page addresses; -1 none
    int pageColumns = -1;      // how many cells from firstPageColumn are pages; -1 all the rest
    std::size_t dataRows = 0;
    // Fills the cells of data row index (UTF-8 texts).
    std::function<void(std::size_t index, std::vector<std::string> &cells)> dataRow;

    bool IsAddressCell(std::size_t cell) const
    {
        return (addressColumn >= 0 && cell == static_cast<std::size_t>(addressColumn)) ||
               (firstPageColumn >= 0 && cell >= static_cast<std::size_t>(firstPageColumn) &&
                (pageColumns < 0 || cell < static_cast<std::size_t>(firstPageColumn + pageColumns)));
    }
};

// The characters []:*?/\ become "_", the name is cut at 31 characters, and
// an empty name becomes "Sheet".
std::string WorkbookSheetName(const std::string &name);

// A table longer than a sheet holds goes on in sheets "name 2", "name 3"...,
// each with the header again.
std::vector<TWorkbookSheet> SplitSheet(const TWorkbookSheet &sheet, const TSheetLimits &limits);

// The sheets below read the table or the results when they are written:
// those must outlive the sheets and not change meanwhile.

// The site table on one sheet "Sites" (more past the row limit).
std::vector<TWorkbookSheet> SiteWorkbook(const TReportTable &sites, const TSheetLimits &limits);

// Only the items, one per row from cell A1, without header.
std::vector<TWorkbookSheet> SimpleResultWorkbook(const TResultStore &results, const TSheetLimits &limits);

// report: 0 simple, 1 complete, 2 detailed, 3 extended, 4 complete and 5
// extended segmented by protocol (the export wizard's first index), 6 the
// broken links; empty for any other value. Every report but the simple one
// ends its rows with the status fields (StatusFields); the detailed one
// leaves an empty column between the pages and them.
inline constexpr int kBrokenLinksReport = 6;

std::vector<TWorkbookSheet> ResultReportWorkbook(const TResultStore &results, int report, const TSheetLimits &limits);

// The same sheet for the .xls writer.
TXlsSheet XlsSheetOf(const TWorkbookSheet &sheet);
std::vector<TXlsSheet> XlsSheetsOf(const std::vector<TWorkbookSheet> &sheets);

}  // namespace skiffmark
