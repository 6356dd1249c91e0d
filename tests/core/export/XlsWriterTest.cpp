/*
 * Writes .xls workbooks with WriteXlsWorkbook and reads them back with xlrd through a test helper.
 * The tests cover the sheet layout, text in many scripts, sheets that start at A1, cleaned and cut
 * sheet names, splitting past 65 536 rows, cells cut past 32 767 characters, many long cells
 * across sheets, and write failures. Table builds a sheet from fixed rows and the default
 * three-column header.
 */
#include "core/export/WorkbookLayout.h"
#include "core/export/XlsWriter.h"
#include "support/TempHive.h"
#include "support/XlsReader.h"

#include <gtest/gtest.h>

#include <cerrno>

using namespace skiffmark;
using namespace skiffmark::test;

namespace {

// The rows are moved into the dataRow lambda, so the sheet owns its data after Table returns.
// dataRow copies the requested row into cells, and rows.size() keeps index in range.
TXlsSheet Table(const std::string &name, std::vector<std::vector<std::string>> rows,
                std::vector<std::string> header = {"URL", "Level", "Pages"})
{
    TXlsSheet sheet;
    sheet.name = name;
    sheet.header = std::move(header);
    sheet.dataRows = rows.size();
    sheet.dataRow = [rows = std::move(rows)](std::size_t index, std::vector<std::string> &cells) {
        cells = rows[index];
    };
    return sheet;
}

TEST(XlsWriterTest, TableLayoutAndTextOfEveryKindReadBack)
{
    TTempDirectory directory;
    const std::string path = directory.File("sites.xls");
    // The rows include a two-byte accent, CJK characters with a four-byte emoji, a tab, markup
    // characters and the euro sign, which is not Latin-1.
    const std::vector<std::vector<std::string>> rows = {
        {"http://www.caf\xC3\xA9.example/", "0", "12 / 40"},
        {"http://\xE4\xB8\xAD\xE6\x96\x87.example/\xF0\x9F\x98\x80", "1", "? / ?"},
        {"tab\there & <b>\"quotes\"</b>", "2", "\xE2\x82\xAC 5"},
    };
    ASSERT_TRUE(WriteXlsWorkbook(path, {Table("Sites", rows)}));
    const TXlsReadBook book = ReadXlsWithXlrd(path);
    ASSERT_TRUE(book.ok) << book.error;
    ASSERT_EQ(book.sheets.size(), 1u);
    const TXlsReadSheet &sheet = book.sheets[0];
    EXPECT_EQ(sheet.name, "Sites");
    // Empty first row and column, header on row 2, an empty row 3, data from row 4.
    EXPECT_EQ(sheet.Cell(1, 1), "URL");
    EXPECT_EQ(sheet.Cell(1, 3), "Pages");
    EXPECT_EQ(sheet.Cell(0, 1), "");
    EXPECT_EQ(sheet.Cell(2, 1), "");
    for (std::size_t i = 0; i < rows.size(); ++i) {
        for (std::size_t k = 0; k < rows[i].size(); ++k)
            EXPECT_EQ(sheet.Cell(3 + static_cast<int>(i), 1 + static_cast<int>(k)), rows[i][k]) << i << "," << k;
    }
    // Six rows are the three above the data plus three data rows. Four columns are the empty
    // column A plus three.
    EXPECT_EQ(sheet.rows, 6);
    EXPECT_EQ(sheet.columns, 4);
}

TEST(XlsWriterTest, SegmentedSheetsAndSimpleSheetFromA1)
{
    TTempDirectory directory;
    const std::string path = directory.File("results.xls");
    // A sheet with first column 0, first data row 0 and no header, so its data starts at A1.
    TXlsSheet simple;
    simple.name = "URLs";
    simple.firstColumn = 0;
    simple.firstDataRow = 0;
    simple.textColumn = -1;
    simple.dataRows = 2;
    simple.dataRow = [](std::size_t index, std::vector<std::string> &cells) {
        cells = {index == 0 ? "http://one.example/" : "mailto:me@example.org"};
    };
    ASSERT_TRUE(WriteXlsWorkbook(path, {simple, Table("all", {{"a", "b"}}), Table("http", {{"c"}}),
                                        Table("bad:[name]/with*many?chars and far too long", {})}));
    const TXlsReadBook book = ReadXlsWithXlrd(path);
    ASSERT_TRUE(book.ok) << book.error;
    ASSERT_EQ(book.sheets.size(), 4u);
    EXPECT_EQ(book.sheets[0].Cell(0, 0), "http://one.example/");
    EXPECT_EQ(book.sheets[0].Cell(1, 0), "mailto:me@example.org");
    EXPECT_EQ(book.sheets[1].name, "all");
    EXPECT_EQ(book.sheets[2].name, "http");
    // The other sheets keep the default layout, with data from row index 3.
    EXPECT_EQ(book.sheets[2].Cell(3, 1), "c");
    EXPECT_EQ(book.sheets[3].name, "bad__name__with_many_chars and ");  // cut at 31 characters
    EXPECT_EQ(book.sheets[3].Cell(1, 2), "Level");
}

TEST(XlsWriterTest, SheetPastTheRowLimitGoesOnInANumberedSheet)
{
    TTempDirectory directory;
    const std::string path = directory.File("big.xls");
    TWorkbookSheet sheet;
    sheet.name = "URLs";
    sheet.header = {"URL"};
    sheet.dataRows = 70000;
    sheet.dataRow = [](std::size_t index, std::vector<std::string> &cells) {
        cells = {"http://www.site.example/page" + std::to_string(index)};
    };
    // SplitSheet with the .xls limits produces the second sheet; the writer itself is given two
    // sheets.
    ASSERT_TRUE(WriteXlsWorkbook(path, XlsSheetsOf(SplitSheet(sheet, kXlsSheetLimits))));
    const TXlsReadBook book = ReadXlsWithXlrd(path);
    ASSERT_TRUE(book.ok) << book.error;
    ASSERT_EQ(book.sheets.size(), 2u);
    EXPECT_EQ(book.sheets[0].rows, 65536);
    // Data fills indices 3 to 65535, which is 65 533 rows, so the first sheet ends with page
    // 65532.
    EXPECT_EQ(book.sheets[0].Cell(65535, 1), "http://www.site.example/page65532");
    EXPECT_EQ(book.sheets[1].name, "URLs 2");
    EXPECT_EQ(book.sheets[1].Cell(1, 1), "URL");
    EXPECT_EQ(book.sheets[1].Cell(3, 1), "http://www.site.example/page65533");
    // The second sheet holds the remaining 70000 - 65533 = 4467 rows, on indices 3 to 4469. 3 +
    // 70000 - 65534 = 4469 holds page 69999.
    EXPECT_EQ(book.sheets[1].Cell(3 + 70000 - 65534, 1), "http://www.site.example/page69999");
}

std::string Repeated(const std::string &piece, std::size_t times)
{
    std::string text;
    // Reserving the final size means the appends never reallocate.
    text.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

// cut is 1 when each occurrence of text is cut, and 0 when it is kept whole.
struct TLongCellCase {
    const char *name;
    std::string text;
    std::string expected;  // as read back
    std::size_t cut;       // cells reported cut
};

TEST(XlsWriterTest, LongCellsKeepUpTo32767CharactersAndAreCutPastThat)
{
    // The euro sign turns a cell into UTF-16 text, so limits count UTF-16 units rather than bytes.
    const std::string euro = "\xE2\x82\xAC";      // not Latin-1: stored as UTF-16
    const std::string face = "\xF0\x9F\x98\x80";  // two UTF-16 code units
    // The first two cases sit on either side of the length one record holds, as their names say.
    // 20 000 faces are 40 000 units. Cutting at 32 767 would split a pair, so 16 383 faces (32 766
    // units) remain.
    const TLongCellCase kCases[] = {
        {"ASCII that one record holds", std::string(8215, 'a'), std::string(8215, 'a'), 0},
        {"ASCII past one record", std::string(8216, 'a'), std::string(8216, 'a'), 0},
        {"10 000 ASCII", std::string(10000, 'a'), std::string(10000, 'a'), 0},
        {"32 767 ASCII", std::string(32767, 'b'), std::string(32767, 'b'), 0},
        {"40 000 ASCII", std::string(40000, 'c'), std::string(32767, 'c'), 1},
        {"10 000 euro signs", Repeated(euro, 10000), Repeated(euro, 10000), 0},
        {"32 767 euro signs", Repeated(euro, 32767), Repeated(euro, 32767), 0},
        {"33 000 euro signs", Repeated(euro, 33000), Repeated(euro, 32767), 1},
        {"accented Latin-1", Repeated("\xC3\xA9", 20000), Repeated("\xC3\xA9", 20000), 0},
        // A pair is never cut in half, neither at the limit nor between two records.
        {"pairs past the limit", Repeated(face, 20000), Repeated(face, 16383), 1},
        {"pairs across records", Repeated(face, 9000), Repeated(face, 9000), 0},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        TTempDirectory directory;
        const std::string path = directory.File("long.xls");
        // Long and short cells mixed, so that the shared texts meet their cells again.
        const TXlsWriteResult written =
            WriteXlsWorkbook(path, {Table("Long", {{c.text, "short", c.text}, {"next", c.text, ""}})});
        ASSERT_TRUE(written);
        // Three cells hold the text, so a cut case counts three.
        EXPECT_EQ(written.cellsCut, 3 * c.cut);
        const TXlsReadBook book = ReadXlsWithXlrd(path);
        ASSERT_TRUE(book.ok) << book.error;
        const TXlsReadSheet &sheet = book.sheets[0];
        EXPECT_EQ(sheet.Cell(3, 1), c.expected);
        EXPECT_EQ(sheet.Cell(3, 2), "short");
        EXPECT_EQ(sheet.Cell(3, 3), c.expected);
        EXPECT_EQ(sheet.Cell(4, 1), "next");
        EXPECT_EQ(sheet.Cell(4, 2), c.expected);
        EXPECT_EQ(sheet.Cell(4, 3), "");
    }
}

TEST(XlsWriterTest, ManyLongCellsOnSeveralSheets)
{
    TTempDirectory directory;
    const std::string path = directory.File("many.xls");
    auto longText = [](std::size_t sheet, std::size_t row) {
        // The sheet and row prefix makes every text differ, and the length grows by 7 with each
        // row, so a text that lands in the wrong cell shows up.
        return std::to_string(sheet) + ":" + std::to_string(row) + std::string(9000 + row * 7, 'z');
    };
    std::vector<TXlsSheet> sheets;
    for (std::size_t s = 0; s < 3; ++s) {
        TXlsSheet sheet;
        sheet.name = "S" + std::to_string(s);
        sheet.header = {"URL"};
        sheet.dataRows = 40;
        // s and longText are captured by value, because the lambda is called after the loop has
        // moved on.
        sheet.dataRow = [s, longText](std::size_t index, std::vector<std::string> &cells) {
            cells = {longText(s, index), "p" + std::to_string(index)};
        };
        sheets.push_back(sheet);
    }
    ASSERT_TRUE(WriteXlsWorkbook(path, sheets));
    const TXlsReadBook book = ReadXlsWithXlrd(path);
    ASSERT_TRUE(book.ok) << book.error;
    ASSERT_EQ(book.sheets.size(), 3u);
    for (std::size_t s = 0; s < 3; ++s) {
        for (std::size_t row = 0; row < 40; ++row) {
            ASSERT_EQ(book.sheets[s].Cell(3 + static_cast<int>(row), 1), longText(s, row)) << s << "," << row;
            ASSERT_EQ(book.sheets[s].Cell(3 + static_cast<int>(row), 2), "p" + std::to_string(row));
        }
    }
}

TEST(XlsWriterTest, EmptyWorkbookSheetAndFailures)
{
    TTempDirectory directory;
    const std::string path = directory.File("empty.xls");
    ASSERT_TRUE(WriteXlsWorkbook(path, {Table("Nothing", {})}));
    const TXlsReadBook book = ReadXlsWithXlrd(path);
    ASSERT_TRUE(book.ok) << book.error;
    // A sheet with no rows is still written with its header.
    EXPECT_EQ(book.sheets[0].Cell(1, 1), "URL");
    const TXlsWriteResult failed = WriteXlsWorkbook(directory.File("missing/folder/x.xls"), {Table("x", {})});
    EXPECT_FALSE(failed);
    // The failure carries the errno of the open that failed, here ENOENT for the missing folder.
    EXPECT_EQ(failed.errorNumber, ENOENT);
}

}  // namespace
