// Excel workbooks in the binary .xls format (BIFF8 inside a compound file),
// text cells only. Rows are asked for twice (once to measure, once to write)
// and written as they come, so a workbook of a million rows needs no more
// memory than one row.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace skiffmark {

// One sheet: an optional header row, then data rows, placed from a first row
// and column; the cells of one sheet column are marked as text ("@").
struct TXlsSheet {
    std::string name;  // at most 31 characters; []:*?/\ are replaced
    std::vector<std::string> header;
    int headerRow = 1;     // sheet row of the header (0-based)
    int firstDataRow = 3;  // sheet row of the first data row
    int firstColumn = 1;
    int textColumn = 4;    // sheet column whose cells are text-formatted; -1 none
    std::size_t dataRows = 0;
    // Fills the cells of data row index (UTF-8 texts).
    std::function<void(std::size_t index, std::vector<std::string> &cells)> dataRow;
};

inline constexpr std::size_t kXlsMaxRows = 65536;
inline constexpr std::size_t kXlsMaxColumns = 256;

// Writes the workbook to path, whole or not at all; false on failure.
// progress is told how far the writing is (0 to 100) each time it moves.
bool WriteXlsWorkbook(const std::string &path, const std::vector<TXlsSheet> &sheets,
                      const std::function<void(int percent)> &progress = {});

// Splits a table into sheets of at most kXlsMaxRows rows; the sheets after the
// first are named "name 2", "name 3"...
std::vector<TXlsSheet> SplitIntoSheets(const TXlsSheet &sheet);

// UTF-8 to UTF-16 code units (invalid bytes are taken as Latin-1).
std::u16string Utf16(std::string_view text);

} // namespace skiffmark
