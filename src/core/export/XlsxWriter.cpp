/*
 * Writes report sheets as an .xlsx file through libxlsxwriter, streaming one row at a time from
 * each sheet's dataRow callback. WriteXlsxWorkbook builds the workbook in TXlsxBook at the atomic
 * writer's temporary path, sheet by sheet, and commits the file only after the library has closed
 * it without error. Each cell is cleaned before it is written: invalid UTF-8 is read as Latin-1,
 * the text is cut to Excel's length and literal "_xHHHH_" runs are protected. Address cells become
 * hyperlinks when IsWorkbookLink accepts them. Cut cells and address cells left as plain text are
 * counted in the caller's report.
 */
#include "core/export/XlsxWriter.h"

#include "core/export/ReportTables.h"
#include "core/platform/AtomicFile.h"
#include "core/text/Cp1252.h"
#include "core/text/StringUtil.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>

namespace skiffmark {

namespace {

// Column widths in characters: the longest text, a little room, and a bound
// so that one long address does not make a column pages wide.
constexpr double kWidthPadding = 2;
constexpr double kMaxColumnWidth = 100;

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Owns one libxlsxwriter workbook; Close must be called for success, and the destructor only frees
// a workbook that was never closed.
class TXlsxBook {
public:
    TXlsxBook(const std::string &path, TXlsxWriteReport &report) : m_report(report)
    {
        lxw_workbook_options options{};
        // Constant-memory mode writes each row to disk as it is finished, so rows must come in
        // ascending order, as WriteSheet gives them.
        options.constant_memory = LXW_TRUE;
        options.use_zip64 = LXW_TRUE;  // a sheet of a million rows passes 4 GiB before compression
        m_book = workbook_new_opt(path.c_str(), &options);
        // On failure m_book stays null and Opened() reports it; no format is made.
        if (!m_book)
            return;
        m_textFormat = workbook_add_format(m_book);
        format_set_num_format(m_textFormat, "@");
    }
    ~TXlsxBook()
    {
        if (m_book)
            workbook_close(m_book);  // only after a failure: frees what was made
    }
    TXlsxBook(const TXlsxBook &) = delete;
    TXlsxBook &operator=(const TXlsxBook &) = delete;

    bool Opened() const { return m_book != nullptr; }

    bool WriteSheet(const TWorkbookSheet &sheet, const std::function<void()> &rowDone)
    {
        lxw_worksheet *worksheet = workbook_add_worksheet(m_book, sheet.name.c_str());
        if (!worksheet)  // a name Excel refuses or one already taken: Excel's own "SheetN"
            worksheet = workbook_add_worksheet(m_book, nullptr);
        if (!worksheet)
            return false;
        // Widths and the hyperlink cap are per sheet, so both start again on each new sheet.
        m_widths.clear();
        m_linksOnSheet = 0;
        if (!sheet.header.empty()) {
            if (!WriteRow(worksheet, sheet, sheet.headerRow, sheet.header, false))
                return false;
            // Freezing at firstDataRow keeps every row above the data visible, including any gap
            // row between the header and the data.
            worksheet_freeze_panes(worksheet, static_cast<lxw_row_t>(sheet.firstDataRow), 0);
        }
        std::vector<std::string> cells;
        for (std::size_t i = 0; i < sheet.dataRows; ++i) {
            cells.clear();
            sheet.dataRow(i, cells);
            if (!WriteRow(worksheet, sheet, sheet.firstDataRow + static_cast<int>(i), cells, true))
                return false;
            rowDone();
        }
        // Widths are set only after every row has been seen, because a column is as wide as its
        // longest text. Columns with width 0 never had a written cell and keep Excel's default.
        for (std::size_t column = 0; column < m_widths.size(); ++column) {
            if (m_widths[column] == 0)
                continue;
            // For a longest text of 30 the width is 32; for 150 it is capped at 100.
            const double width = std::min(kMaxColumnWidth, m_widths[column] + kWidthPadding);
            const auto at = static_cast<lxw_col_t>(column);
            if (worksheet_set_column(worksheet, at, at, width, nullptr) != LXW_NO_ERROR)
                return false;
        }
        return true;
    }

    bool Close()
    {
        // m_book is cleared even when closing fails, so the destructor never closes the workbook a
        // second time.
        const lxw_error error = workbook_close(m_book);
        m_book = nullptr;
        return error == LXW_NO_ERROR;
    }

private:
    bool WriteRow(lxw_worksheet *worksheet, const TWorkbookSheet &sheet, int row, const std::vector<std::string> &cells,
                  bool data)
    {
        for (std::size_t cell = 0; cell < cells.size(); ++cell) {
            const std::size_t column = static_cast<std::size_t>(sheet.firstColumn) + cell;
            // Empty cells are not written and do not widen their column. Cells past Excel's column
            // limit are dropped silently.
            if (cells[cell].empty() || column >= kXlsxSheetLimits.columns)
                continue;
            bool cut = false;
            // The Latin-1 repair comes before the cut, so that the UTF-16 units are counted on
            // valid UTF-8.
            const std::string text = CutToUtf16Units(Latin1ForInvalidUtf8(cells[cell]), kXlsxMaxCellCharacters, cut);
            if (cut)
                ++m_report.cutCells;
            const auto at = static_cast<lxw_row_t>(row);
            const auto columnAt = static_cast<lxw_col_t>(column);
            // The library writes control characters as "_xHHHH_"; a text that
            // holds such a sequence itself must not be read as one.
            const std::string shown = KeepLiteralEscapes(text);
            lxw_error error = LXW_NO_ERROR;
            // A cut text is never made a link, because its address is no longer whole. Once a
            // sheet has kXlsxMaxLinksPerSheet links, the remaining addresses are written as text.
            if (data && sheet.IsAddressCell(cell) && !cut && m_linksOnSheet < kXlsxMaxLinksPerSheet &&
                IsWorkbookLink(text)) {
                // The text shown is the whole address ("mailto:" included).
                error = worksheet_write_url_opt(worksheet, at, columnAt, text.c_str(), nullptr, shown.c_str(), nullptr);
                ++m_linksOnSheet;
            } else {
                // Counts every address cell that did not become a link, for whatever reason (cut,
                // over the cap, or refused by IsWorkbookLink).
                if (data && sheet.IsAddressCell(cell))
                    ++m_report.plainAddresses;
                lxw_format *format = static_cast<int>(column) == sheet.textColumn ? m_textFormat : nullptr;
                error = worksheet_write_string(worksheet, at, columnAt, shown.c_str(), format);
            }
            if (error != LXW_NO_ERROR)
                return false;
            // The width is measured on text, not on shown, so the "_x005F" prefixes do not widen
            // the column. It is recorded only after a successful write.
            if (m_widths.size() <= column)
                m_widths.resize(column + 1, 0);
            m_widths[column] = std::max(m_widths[column], static_cast<double>(TextWidth(text)));
        }
        return true;
    }

    TXlsxWriteReport &m_report;
    lxw_workbook *m_book = nullptr;
    lxw_format *m_textFormat = nullptr;
    std::vector<double> m_widths;
    std::size_t m_linksOnSheet = 0;
};

}  // namespace

std::string KeepLiteralEscapes(const std::string &text)
{
    std::string out;
    std::size_t from = 0;
    bool changed = false;
    // The search restarts one past each match, so sequences that overlap are all found. The first
    // test keeps text[at + 6] in range.
    for (std::size_t at = text.find("_x"); at != std::string::npos; at = text.find("_x", at + 1)) {
        if (at + 7 > text.size() || text[at + 6] != '_' ||
            !std::all_of(text.begin() + static_cast<std::ptrdiff_t>(at + 2),
                         text.begin() + static_cast<std::ptrdiff_t>(at + 6), IsHexDigit))
            continue;
        out.append(text, from, at - from);
        out += "_x005F";
        // Only "_x005F" is inserted and the original sequence is copied after it. "a_x0041_b"
        // becomes "a_x005F_x0041_b", which Excel reads back as "a_x0041_b".
        from = at;
        changed = true;
    }
    // When nothing matched, the text is returned unchanged.
    if (!changed)
        return text;
    out.append(text, from, std::string::npos);
    return out;
}

bool IsWorkbookLink(std::string_view address)
{
    if (address.size() > kXlsxMaxLinkLength)
        return false;
    const std::string lower = ToLowerAscii(address);
    const bool known = lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0 ||
                       lower.rfind("ftp://", 0) == 0 || lower.rfind("mailto:", 0) == 0;
    if (!known)
        return false;
    constexpr std::string_view kEscapedByExcel = " \"<>\\[]^{}|`";
    // Bytes of 0x80 and above are rejected by one of the two bounds, whether char is signed (they
    // are negative) or unsigned.
    for (std::size_t i = 0; i < address.size(); ++i) {
        const char c = address[i];
        if (c <= 0x20 || c >= 0x7F || kEscapedByExcel.find(c) != std::string_view::npos)
            return false;
        // "%" must be followed by two hex digits inside the address. "%4" at the end, or "%zz",
        // refuses the link.
        if (c == '%' && !(i + 2 < address.size() && IsHexDigit(address[i + 1]) && IsHexDigit(address[i + 2])))
            return false;
    }
    return true;
}

std::string CutToUtf16Units(const std::string &utf8, std::size_t maxUnits, bool &cut)
{
    cut = false;
    if (utf8.size() <= maxUnits)  // a UTF-8 byte is never less than a UTF-16 unit
        return utf8;
    std::size_t units = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        // Continuation bytes (10xxxxxx) add no unit, so only lead bytes are counted.
        if ((byte & 0xC0) == 0x80)
            continue;
        const std::size_t width = byte >= 0xF0 ? 2 : 1;  // past U+FFFF: a surrogate pair
        // The cut falls at a lead byte, before the character that no longer fits. With maxUnits 3,
        // "ab" followed by a four-byte emoji gives units 1, 2, then 2 + 2 > 3, so "ab" is
        // returned.
        if (units + width > maxUnits) {
            cut = true;
            return utf8.substr(0, i);
        }
        units += width;
    }
    return utf8;
}

bool WriteXlsxWorkbook(const std::string &path, const std::vector<TWorkbookSheet> &sheets, TXlsxWriteReport *report,
                       const std::function<void(int percent)> &progress)
{
    TXlsxWriteReport ignored;
    TXlsxWriteReport &told = report ? *report : ignored;
    // The report is reset even when the caller passed one, so counts never carry over from an
    // earlier export.
    told = TXlsxWriteReport();
    std::size_t rows = 0;
    for (const auto &sheet : sheets)
        rows += sheet.dataRows;
    std::size_t written = 0;
    // Starting at -1 makes the first tell() always report, either 0 or 100 when there are no rows.
    int percent = -1;
    auto tell = [&] {
        // progress is called only when the whole percent changes. With 200 rows, that happens
        // every second row.
        const int now = rows ? static_cast<int>(written * 100 / rows) : 100;
        if (progress && now != percent)
            progress(now);
        percent = now;
    };
    tell();

    TAtomicFileWriter file(path);
    if (!file.Opened()) {
        told.errorNumber = file.ErrorNumber();
        return false;
    }
    // The library says only that it failed; the system's last reason is the best guess why.
    auto failed = [&told] {
        told.errorNumber = errno;
        return false;
    };
    // Cleared first, so a library failure that sets no errno is reported as 0 (unknown).
    errno = 0;
    // book is declared after file, so it is destroyed first and any unclosed workbook is freed
    // before the atomic writer goes away.
    TXlsxBook book(file.TemporaryPath(), told);
    if (!book.Opened())
        return failed();
    for (const auto &sheet : sheets) {
        if (!book.WriteSheet(sheet, [&] {
                ++written;
                tell();
            }))
            return failed();
    }
    if (sheets.empty() && !book.WriteSheet(TWorkbookSheet(), [] {}))
        return failed();  // a workbook needs one sheet
    if (!book.Close())
        return failed();
    // Reports 100 only if the last row had not already done so.
    tell();
    if (file.Commit() != TFileWriteResult::Ok) {
        told.errorNumber = file.ErrorNumber();
        return false;
    }
    return true;
}

}  // namespace skiffmark
