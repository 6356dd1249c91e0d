/*
 * Writes .xlsx workbooks with WriteXlsxWorkbook and checks them through an openpyxl reader. The
 * tests cover layout, exact text including a lone Latin-1 byte read as that character, which cells
 * become hyperlinks, frozen panes, column widths, text format, cutting past the cell limit without
 * splitting a character, the link limit per sheet, splitting at the last row, and failures that
 * keep the old file. Some tests also call the helpers IsWorkbookLink, KeepLiteralEscapes and
 * CutToUtf16Units directly. The TXlsxWriteReport passed in counts cut cells and addresses written
 * without a link.
 */
#include "core/export/XlsxWriter.h"
#include "support/TempHive.h"
#include "support/XlsxReader.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace skiffmark;
using namespace skiffmark::test;

namespace {

// Same as the .xls tests' Table, with a fourth Host column. The lambda owns the rows it is given.
TWorkbookSheet Table(const std::string &name, std::vector<std::vector<std::string>> rows,
                     std::vector<std::string> header = {"URL", "Level", "Pages", "Host"})
{
    TWorkbookSheet sheet;
    sheet.name = name;
    sheet.header = std::move(header);
    sheet.dataRows = rows.size();
    sheet.dataRow = [rows = std::move(rows)](std::size_t index, std::vector<std::string> &cells) {
        cells = rows[index];
    };
    return sheet;
}

TEST(XlsxWriterTest, TableLayoutTextsLinksPanesWidthsAndTextFormat)
{
    TTempDirectory directory;
    const std::string path = directory.File("sites.xlsx");
    const std::vector<std::vector<std::string>> rows = {
        {"http://www.caf\xC3\xA9.example/", "0", "12 / 40", "www.x.example"},
        {"https://a.example/x?y=1&z=%41#top", "1", "? / ?", "-"},
        {"tab\there & <b>\"quotes\"</b>", "2", "\xE2\x82\xAC 5 \xF0\x9F\x98\x80", ""},
        {"http://a.example/caf\xE9.html", "3", "byte E9 alone", "line\nbreak"},
        {"javascript:alert(1)", "4", "_x0041_ stays as typed, \x01 and \x1F too", "mailto:me@mail.example"},
    };
    TXlsxWriteReport report;
    // An empty header: the bare sheet gets no header row.
    TWorkbookSheet bare = Table("Bare", {{"x"}}, {});
    ASSERT_TRUE(WriteXlsxWorkbook(path, {Table("Sites", rows), bare}, &report));
    const TXlsxReadBook book = ReadXlsxWithOpenpyxl(path);
    ASSERT_TRUE(book.ok) << book.error;
    ASSERT_EQ(book.sheets.size(), 2u);
    EXPECT_TRUE(book.sheets[1].frozenAt.empty());  // no header, nothing frozen
    EXPECT_EQ(book.sheets[1].Cell(3, 1), "x");
    const TXlsxReadSheet &sheet = book.sheets[0];
    EXPECT_EQ(sheet.name, "Sites");
    // Empty first row and column, header on row 2, an empty row 3, data from row 4.
    EXPECT_EQ(sheet.Cell(1, 1), "URL");
    EXPECT_EQ(sheet.Cell(1, 4), "Host");
    EXPECT_EQ(sheet.Cell(0, 1), "");
    EXPECT_EQ(sheet.Cell(2, 1), "");
    const std::vector<std::vector<std::string>> expected = {
        rows[0],
        rows[1],
        rows[2],
        {"http://a.example/caf\xC3\xA9.html", "3", "byte E9 alone", "line\nbreak"},  // the byte read as Latin-1
        rows[4],
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        for (std::size_t k = 0; k < expected[i].size(); ++k) {
            SCOPED_TRACE(testing::Message() << "row " << i << " cell " << k);
            EXPECT_EQ(sheet.Cell(3 + static_cast<int>(i), 1 + static_cast<int>(k)), expected[i][k]);
        }
    }
    // Eight rows are three above the data plus five data rows. Five columns are the empty column A
    // plus four.
    EXPECT_EQ(sheet.rows, 8);
    EXPECT_EQ(sheet.columns, 5);
    // Only the address column links, and only what Excel takes as it is.
    EXPECT_EQ(sheet.Link(3, 1), "");  // not ASCII
    EXPECT_EQ(sheet.Link(4, 1), "https://a.example/x?y=1&z=%41#top");
    EXPECT_EQ(sheet.Link(5, 1), "");
    EXPECT_EQ(sheet.Link(6, 1), "");
    EXPECT_EQ(sheet.Link(7, 1), "");       // never a script
    EXPECT_EQ(sheet.Link(7, 4), "");       // an address, but not in the address column
    // Every URL-column cell written without a link counts: rows 3, 5, 6 and 7, plus the bare
    // sheet's "x", which make 5.
    EXPECT_EQ(report.plainAddresses, 5u);  // with the "x" of the bare sheet
    EXPECT_EQ(report.cutCells, 0u);
    // The rows above the data stay in view; columns as wide as their texts.
    EXPECT_EQ(sheet.frozenAt, "A4");
    ASSERT_TRUE(sheet.widths.count(1));
    // The width follows the longest text in the column, between the two bounds.
    EXPECT_GE(sheet.widths.at(1), 33.0);
    EXPECT_LT(sheet.widths.at(1), 60.0);
    EXPECT_GE(sheet.widths.at(2), 5.0);
    // The fourth sheet column holds text, as in the .xls.
    EXPECT_EQ(sheet.formats.count({3, 4}), 1u);
    EXPECT_EQ(sheet.formats.at({3, 4}), "@");
    EXPECT_EQ(sheet.formats.count({3, 2}), 0u);
}

TEST(XlsxWriterTest, WhatBecomesAHyperlink)
{
    struct TCase {
        std::string address;
        bool link;
    };
    const TCase kCases[] = {
        {"http://a.example/", true},
        {"HTTPS://A.EXAMPLE/x?q=%7E#f", true},
        {"ftp://files.example/pub/a.zip", true},
        {"mailto:me@mail.example", true},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"skype:someone?call", false},
        {"http://a.example/a b", false},
        {"http://a.example/%zz", false},
        {"http://a.example/%4", false},
        {"http://[::1]/", false},
        {"http://a.example/{x}", false},
        {"http://a.example/\xC3\xA9", false},
        {"http://a.example/" + std::string(kXlsxMaxLinkLength - 17, 'a'), true},
        {"http://a.example/" + std::string(kXlsxMaxLinkLength - 16, 'a'), false},
    };
    for (const auto &c : kCases) {
        // Only the first 60 characters are traced, so the long cases keep the failure message
        // short.
        SCOPED_TRACE(c.address.substr(0, 60));
        EXPECT_EQ(IsWorkbookLink(c.address), c.link);
    }
}

TEST(XlsxWriterTest, CellsPastTheLimitAreCutAndCounted)
{
    TTempDirectory directory;
    const std::string path = directory.File("long.xlsx");
    const std::string ascii(40000, 'a');
    std::string emoji;
    for (int i = 0; i < 20000; ++i)
        emoji += "\xF0\x9F\x98\x80";  // two UTF-16 units each
    const std::string longAddress = "http://a.example/" + std::string(40000, 'b');
    TXlsxWriteReport report;
    ASSERT_TRUE(
        WriteXlsxWorkbook(path, {Table("Long", {{longAddress, ascii, emoji, std::string(32767, 'c')}})}, &report));
    EXPECT_EQ(report.cutCells, 3u);
    // The cut address is still written but no longer links.
    EXPECT_EQ(report.plainAddresses, 1u);
    const TXlsxReadBook book = ReadXlsxWithOpenpyxl(path);
    ASSERT_TRUE(book.ok) << book.error;
    const TXlsxReadSheet &sheet = book.sheets[0];
    EXPECT_EQ(sheet.Cell(3, 1), longAddress.substr(0, kXlsxMaxCellCharacters));
    EXPECT_EQ(sheet.Link(3, 1), "");
    EXPECT_EQ(sheet.Cell(3, 2), std::string(kXlsxMaxCellCharacters, 'a'));
    // 16 383 faces make 32 766 units. One more would pass the limit the fourth cell just meets,
    // and half a pair is never kept.
    EXPECT_EQ(sheet.Cell(3, 3), emoji.substr(0, 16383 * 4));  // no pair cut in half
    EXPECT_EQ(sheet.Cell(3, 4), std::string(32767, 'c'));
    EXPECT_LE(sheet.widths.at(2), 102.0);  // one long text does not make a column pages wide
}

TEST(XlsxWriterTest, TextsThatLookLikeStoredEscapesAreKeptAsTyped)
{
    // A text shaped like _xHHHH_ with four hex digits gets its leading underscore stored as
    // _x005F_, so a reader shows it as typed. Non-hex or incomplete forms stay as they are. In
    // "__x0041_" only the second underscore starts the form.
    const std::pair<std::string, std::string> kCases[] = {
        {"_x0041_", "_x005F_x0041_"},
        {"a_x00e9_b_x1234_", "a_x005F_x00e9_b_x005F_x1234_"},
        {"_x00G1_ _x0041 x0041_", "_x00G1_ _x0041 x0041_"},
        {"__x0041_", "__x005F_x0041_"},
        {"plain", "plain"},
    };
    for (const auto &[text, stored] : kCases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(KeepLiteralEscapes(text), stored);
    }
}

TEST(XlsxWriterTest, CutsNeverSplitACharacter)
{
    bool cut = false;
    // With a limit of 3, "ab" takes two units and é takes one, so the c is dropped and cut is set.
    EXPECT_EQ(CutToUtf16Units("ab\xC3\xA9"
                              "c",
                              3, cut),
              "ab\xC3\xA9");
    EXPECT_TRUE(cut);
    // The face is two units. With one unit left after "a", it is dropped whole.
    EXPECT_EQ(CutToUtf16Units("a\xF0\x9F\x98\x80", 2, cut), "a");
    EXPECT_TRUE(cut);
    EXPECT_EQ(CutToUtf16Units("a\xF0\x9F\x98\x80", 3, cut), "a\xF0\x9F\x98\x80");
    // cut is set on every call, so the true from the call before is cleared.
    EXPECT_FALSE(cut);
}

TEST(XlsxWriterTest, HyperlinksStopAtExcelsLimitPerSheet)
{
    TTempDirectory directory;
    const std::string path = directory.File("links.xlsx");
    TWorkbookSheet sheet;
    sheet.name = "URLs";
    sheet.firstColumn = 0;
    sheet.firstDataRow = 0;
    // Five rows past the limit, so exactly five addresses stay plain on this sheet.
    sheet.dataRows = kXlsxMaxLinksPerSheet + 5;
    sheet.dataRow = [](std::size_t index, std::vector<std::string> &cells) {
        cells = {"http://a.example/" + std::to_string(index)};
    };
    // The second sheet copies the first but keeps one row. Its first address still links, because
    // the limit is counted per sheet.
    TWorkbookSheet second = sheet;
    second.name = "More";
    second.dataRows = 1;
    TXlsxWriteReport report;
    // The library itself refuses a link past Excel's limit: the write would fail.
    ASSERT_TRUE(WriteXlsxWorkbook(path, {sheet, second}, &report));
    EXPECT_EQ(report.plainAddresses, 5u);
    // Reading this many links back takes minutes: the texts are read, and the
    // links of a smaller sheet in the other tests.
    const TXlsxReadBook book = ReadXlsxWithOpenpyxl(path, true);
    ASSERT_TRUE(book.ok) << book.error;
    const int last = static_cast<int>(kXlsxMaxLinksPerSheet);
    // Data starts at A1, so row index last + 4 holds address last + 4, the last one.
    EXPECT_EQ(book.sheets[0].Cell(last + 4, 0), "http://a.example/" + std::to_string(last + 4));
    EXPECT_EQ(book.sheets[1].Cell(0, 0), "http://a.example/0");
}

TEST(XlsxWriterTest, SheetPastTheRowLimitGoesOnInANumberedSheet)
{
    // A table placed near the bottom of the sheet reaches Excel's last row
    // (1 048 576) after six rows, without writing a million of them.
    TTempDirectory directory;
    const std::string path = directory.File("big.xlsx");
    TWorkbookSheet sheet;
    sheet.name = "URLs";
    sheet.header = {"URL"};
    // Indices are zero-based. Data from rows - 6 to rows - 1 leaves room for data rows 0 to 5, so
    // rows 6 to 9 go on a second sheet.
    sheet.headerRow = static_cast<int>(kXlsxSheetLimits.rows) - 8;
    sheet.firstDataRow = static_cast<int>(kXlsxSheetLimits.rows) - 6;
    sheet.dataRows = 10;
    sheet.dataRow = [](std::size_t index, std::vector<std::string> &cells) { cells = {std::to_string(index)}; };
    const auto sheets = SplitSheet(sheet, kXlsxSheetLimits);
    ASSERT_EQ(sheets.size(), 2u);
    ASSERT_TRUE(WriteXlsxWorkbook(path, sheets));
    const TXlsxReadBook book = ReadXlsxWithOpenpyxl(path, true);
    ASSERT_TRUE(book.ok) << book.error;
    ASSERT_EQ(book.sheets.size(), 2u);
    const int last = static_cast<int>(kXlsxSheetLimits.rows) - 1;
    EXPECT_EQ(book.sheets[0].rows, 1048576);
    EXPECT_EQ(book.sheets[0].Cell(last - 7, 1), "URL");
    EXPECT_EQ(book.sheets[0].Cell(last - 5, 1), "0");
    EXPECT_EQ(book.sheets[0].Cell(last, 1), "5");
    EXPECT_EQ(book.sheets[1].name, "URLs 2");
    // The second sheet keeps the same header and data rows, so "6" sits where "0" sat.
    EXPECT_EQ(book.sheets[1].Cell(last - 7, 1), "URL");
    EXPECT_EQ(book.sheets[1].Cell(last - 5, 1), "6");
    EXPECT_EQ(book.sheets[1].Cell(last - 2, 1), "9");
    // The last data row, "9", is at index last - 2, so the sheet reports 1 048 574 rows.
    EXPECT_EQ(book.sheets[1].rows, 1048576 - 2);
}

TEST(XlsxWriterTest, FailuresLeaveTheOldFile)
{
    TTempDirectory directory;
    EXPECT_FALSE(WriteXlsxWorkbook(directory.File("missing/folder/x.xlsx"), {Table("x", {})}));
    const std::string kept = directory.File("kept.xlsx");
    WriteWholeFile(kept, "old");
    // A row past the sheet's last row cannot be written.
    TWorkbookSheet tooLow = Table("x", {{"a"}});
    // firstDataRow equal to the row limit is one past the last zero-based index.
    tooLow.firstDataRow = static_cast<int>(kXlsxSheetLimits.rows);
    EXPECT_FALSE(WriteXlsxWorkbook(kept, {tooLow}));
    EXPECT_EQ(ReadWholeFile(kept), "old");
    std::size_t files = 0;
    // Only kept.xlsx may remain in the directory after the failed writes.
    for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator(directory.Path()))
        ++files;
    EXPECT_EQ(files, 1u);  // no temporary file left behind
}

}  // namespace
