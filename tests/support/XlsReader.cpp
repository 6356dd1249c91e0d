/*
 * Runs read_xls.py on a workbook and parses its tab-separated output into sheets. A four-field
 * sheet line opens a sheet with its name, row count and column count, and each three-field line
 * after it gives row, column and text for a cell of the latest sheet.
 */
#include "support/XlsReader.h"

#include "core/text/StringUtil.h"
#include "support/ReaderScript.h"

namespace skiffmark::test {

TXlsReadBook ReadXlsWithXlrd(const std::string &path)
{
    TXlsReadBook book;
    const TReaderOutput reader = RunReaderScript("read_xls.py", {}, path);
    if (!reader.ok) {
        book.error = reader.text;
        return book;
    }
    for (const auto &line : Split(reader.text, '\n', false)) {
        const auto fields = Split(line, '\t');
        if (fields.size() == 4 && fields[0] == "sheet") {
            TXlsReadSheet sheet;
            sheet.name = UnescapeReaderField(fields[1]);
            ParseInt32(fields[2], sheet.rows);
            ParseInt32(fields[3], sheet.columns);
            book.sheets.push_back(std::move(sheet));
        } else if (fields.size() == 3 && !book.sheets.empty()) {
            int row = 0;
            int column = 0;
            ParseInt32(fields[0], row);
            ParseInt32(fields[1], column);
            book.sheets.back().cells[{row, column}] = UnescapeReaderField(fields[2]);
        }
    }
    book.ok = true;
    return book;
}

}  // namespace skiffmark::test
