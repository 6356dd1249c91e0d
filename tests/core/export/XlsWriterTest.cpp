#include "export/XlsWriter.h"
#include "support/TempHive.h"
#include "support/XlsReader.h"

#include <gtest/gtest.h>

using namespace skiffmark;
using namespace skiffmark::test;

namespace {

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
    EXPECT_EQ(sheet.rows, 6);
    EXPECT_EQ(sheet.columns, 4);
}

TEST(XlsWriterTest, SegmentedSheetsAndSimpleSheetFromA1)
{
    TTempDirectory directory;
    const std::string path = directory.File("results.xls");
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
    EXPECT_EQ(book.sheets[2].Cell(3, 1), "c");
    EXPECT_EQ(book.sheets[3].name, "bad__name__with_many_chars and ");  // cut at 31 characters
    EXPECT_EQ(book.sheets[3].Cell(1, 2), "Level");
}

TEST(XlsWriterTest, SheetPastTheRowLimitGoesOnInANumberedSheet)
{
    TTempDirectory directory;
    const std::string path = directory.File("big.xls");
    TXlsSheet sheet;
    sheet.name = "URLs";
    sheet.header = {"URL"};
    sheet.dataRows = 70000;
    sheet.dataRow = [](std::size_t index, std::vector<std::string> &cells) {
        cells = {"http://www.site.example/page" + std::to_string(index)};
    };
    ASSERT_TRUE(WriteXlsWorkbook(path, SplitIntoSheets(sheet)));
    const TXlsReadBook book = ReadXlsWithXlrd(path);
    ASSERT_TRUE(book.ok) << book.error;
    ASSERT_EQ(book.sheets.size(), 2u);
    EXPECT_EQ(book.sheets[0].rows, 65536);
    EXPECT_EQ(book.sheets[0].Cell(65535, 1), "http://www.site.example/page65532");
    EXPECT_EQ(book.sheets[1].name, "URLs 2");
    EXPECT_EQ(book.sheets[1].Cell(1, 1), "URL");
    EXPECT_EQ(book.sheets[1].Cell(3, 1), "http://www.site.example/page65533");
    EXPECT_EQ(book.sheets[1].Cell(3 + 70000 - 65534, 1), "http://www.site.example/page69999");
}

TEST(XlsWriterTest, LongCellsAreCutAtWhatOneRecordHolds)
{
    TTempDirectory directory;
    const std::string path = directory.File("long.xls");
    const std::string ascii(20000, 'a');
    std::string accented;
    for (int i = 0; i < 6000; ++i)
        accented += "\xE2\x82\xAC";  // not Latin-1: stored as UTF-16
    ASSERT_TRUE(WriteXlsWorkbook(path, {Table("Long", {{ascii, accented, ""}})}));
    const TXlsReadBook book = ReadXlsWithXlrd(path);
    ASSERT_TRUE(book.ok) << book.error;
    EXPECT_EQ(book.sheets[0].Cell(3, 1), std::string(8215, 'a'));
    EXPECT_EQ(book.sheets[0].Cell(3, 2).size(), 4107u * 3);
    EXPECT_EQ(book.sheets[0].Cell(3, 3), "");
}

TEST(XlsWriterTest, EmptyWorkbookSheetAndFailures)
{
    TTempDirectory directory;
    const std::string path = directory.File("empty.xls");
    ASSERT_TRUE(WriteXlsWorkbook(path, {Table("Nothing", {})}));
    const TXlsReadBook book = ReadXlsWithXlrd(path);
    ASSERT_TRUE(book.ok) << book.error;
    EXPECT_EQ(book.sheets[0].Cell(1, 1), "URL");
    EXPECT_FALSE(WriteXlsWorkbook(directory.File("missing/folder/x.xls"), {Table("x", {})}));
}

} // namespace
