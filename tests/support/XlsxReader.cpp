/*
 * Runs read_xlsx.py, with --cells-only when asked, and turns its tab-separated lines into sheets.
 * A sheet line opens a sheet, and the link, format, frozen, width and plain cell lines after it
 * fill the latest one. Rows and columns come as text and go through Position to form the map keys.
 */
#include "support/XlsxReader.h"

#include "core/text/StringUtil.h"
#include "support/ReaderScript.h"

#include <cstdlib>

namespace skiffmark::test {

namespace {

std::pair<int, int> Position(const std::string &row, const std::string &column)
{
    int r = 0;
    int c = 0;
    ParseInt32(row, r);
    ParseInt32(column, c);
    return {r, c};
}

}  // namespace

TXlsxReadBook ReadXlsxWithOpenpyxl(const std::string &path, bool cellsOnly)
{
    TXlsxReadBook book;
    const TReaderOutput reader = RunReaderScript(
        "read_xlsx.py", (cellsOnly ? std::vector<std::string>{"--cells-only"} : std::vector<std::string>{}), path);
    if (!reader.ok) {
        book.error = reader.text;
        return book;
    }
    for (const auto &line : Split(reader.text, '\n', false)) {
        const auto fields = Split(line, '\t');
        if (fields.size() == 4 && fields[0] == "sheet") {
            TXlsxReadSheet sheet;
            sheet.name = UnescapeReaderField(fields[1]);
            ParseInt32(fields[2], sheet.rows);
            ParseInt32(fields[3], sheet.columns);
            book.sheets.push_back(std::move(sheet));
        } else if (book.sheets.empty()) {
            continue;
        } else if (fields.size() == 4 && fields[0] == "link") {
            book.sheets.back().links[Position(fields[1], fields[2])] = UnescapeReaderField(fields[3]);
        } else if (fields.size() == 4 && fields[0] == "format") {
            book.sheets.back().formats[Position(fields[1], fields[2])] = UnescapeReaderField(fields[3]);
        } else if (fields.size() == 2 && fields[0] == "frozen") {
            book.sheets.back().frozenAt = fields[1];
        } else if (fields.size() == 3 && fields[0] == "width") {
            int column = 0;
            ParseInt32(fields[1], column);
            book.sheets.back().widths[column] = std::strtod(fields[2].c_str(), nullptr);
        } else if (fields.size() == 3) {
            book.sheets.back().cells[Position(fields[0], fields[1])] = UnescapeReaderField(fields[2]);
        }
    }
    book.ok = true;
    return book;
}

}  // namespace skiffmark::test
