// Excel workbooks in the binary .xls format (BIFF8 inside a compound file),
// text cells only. Rows are asked for twice (once to measure, once to write)
// and written as they come, so a workbook of a million rows needs no more
// memory than one row and its texts of more than about 8 000 characters.
#pragma once

#include <cstddef>
#include <cstdint>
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
    int textColumn = 4;  // sheet column whose cells are text-formatted; -1 none
    std::size_t dataRows = 0;
    // Fills the cells of data row index (UTF-8 texts).
    std::function<void(std::size_t index, std::vector<std::string> &cells)> dataRow;
};

inline constexpr std::size_t kXlsMaxRows = 65536;
inline constexpr std::size_t kXlsMaxColumns = 256;
// The most characters (UTF-16 code units) a cell holds, as Excel counts them.
inline constexpr std::size_t kXlsMaxCellCharacters = 32767;

struct TXlsWriteResult {
    bool written = false;
    int errorNumber = 0;       // the system's reason when not written (errno)
    std::size_t cellsCut = 0;  // texts longer than kXlsMaxCellCharacters, cut to it
    explicit operator bool() const { return written; }
};

// Writes the workbook to path, whole or not at all. progress is told how far
// the writing is (0 to 100) each time it moves.
TXlsWriteResult WriteXlsWorkbook(const std::string &path, const std::vector<TXlsSheet> &sheets,
                                 const std::function<void(int percent)> &progress = {});

// UTF-8 to UTF-16 code units (invalid bytes are taken as Latin-1).
std::u16string Utf16(std::string_view text);
// The code point at index, read as Utf16 reads it; index moves past it.
std::uint32_t NextCodePoint(std::string_view text, std::size_t &index);

}  // namespace skiffmark
