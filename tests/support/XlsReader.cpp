#include "support/XlsReader.h"

#include "text/StringUtil.h"

#include <cstdio>
#include <sys/wait.h>

namespace skiffmark::test {

namespace {

std::string Unescape(const std::string &text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char next = text[++i];
            out.push_back(next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next);
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

} // namespace

TXlsReadBook ReadXlsWithXlrd(const std::string &path)
{
    TXlsReadBook book;
    const std::string command = "/usr/bin/python3 " SKIFFMARK_TEST_SUPPORT_DIR "/read_xls.py '" + path + "' 2>&1";
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe) {
        book.error = "cannot run the reader";
        return book;
    }
    std::string output;
    char buffer[65536];
    std::size_t read = 0;
    while ((read = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        output.append(buffer, read);
    const int status = pclose(pipe);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        book.error = output;
        return book;
    }
    for (const auto &line : Split(output, '\n', false)) {
        const auto fields = Split(line, '\t');
        if (fields.size() == 4 && fields[0] == "sheet") {
            TXlsReadSheet sheet;
            sheet.name = Unescape(fields[1]);
            ParseInt32(fields[2], sheet.rows);
            ParseInt32(fields[3], sheet.columns);
            book.sheets.push_back(std::move(sheet));
        } else if (fields.size() == 3 && !book.sheets.empty()) {
            int row = 0;
            int column = 0;
            ParseInt32(fields[0], row);
            ParseInt32(fields[1], column);
            book.sheets.back().cells[{row, column}] = Unescape(fields[2]);
        }
    }
    book.ok = true;
    return book;
}

} // namespace skiffmark::test
