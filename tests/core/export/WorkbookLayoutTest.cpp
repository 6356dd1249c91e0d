/*
 * Checks the workbook layouts that build sheets from a workspace: sites, simple results and the
 * six result reports. Each layout must give the same cells when written as .xlsx and as .xls.
 * Writing a layout with the .xls writer must give the same bytes as the workspace exporter's own
 * .xls. Other tests check which report cells link, how detailed rows wrap at a narrow column
 * limit, and how SplitSheet and WorkbookSheetName split and name sheets. The fixture's texts
 * include accents, a lone Latin-1 byte and markup characters. One address is found on 40 pages so
 * that a report row must wrap.
 */
#include "core/export/ReportTables.h"
#include "core/export/WorkbookLayout.h"
#include "core/export/XlsWriter.h"
#include "core/export/XlsxWriter.h"
#include "support/WorkspaceHarness.h"
#include "support/XlsReader.h"
#include "support/XlsxReader.h"

#include <gtest/gtest.h>

#include <functional>

using namespace skiffmark;
using namespace skiffmark::test;

namespace {

// A session with three sites and results of several protocols, with texts
// of every kind: accents, a byte that is not UTF-8, markup characters.
class WorkbookLayoutTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The second site's host holds an é in UTF-8, so site names are not all ASCII.
        for (const char *url : {"http://a.example/", "http://caf\xC3\xA9.example/", "http://c.example/"})
            harness.Add(url);
        TWorkspace &workspace = harness.Workspace();
        workspace.AddFoundItem("http://a.example/doc.pdf", "http://a.example/", 35);
        workspace.AddFoundItem("http://a.example/doc.pdf", "http://b.example/x", 35);
        workspace.AddFoundItem("http://a.example/doc.pdf", "http://c.example/y?a=1&b=<2>", 35);
        workspace.AddFoundItem("mailto:me@mail.example", "http://b.example/", 9);
        workspace.AddFoundItem("https://secure.example/x.zip", "http://c.example/", 56);
        workspace.AddFoundItem("http://a.example/caf\xE9.html", "http://a.example/men\xC3\xBC", 1);
        workspace.AddFoundItem("ftp://files.example/pub/\"q\".tar", "http://a.example/", 3);
        // All 40 pages point at one address, giving a single result with 40 sources; the wrapping
        // test depends on that count.
        for (int page = 0; page < 40; ++page)
            workspace.AddFoundItem("https://secure.example/", "http://a.example/p" + std::to_string(page), 2);
    }

    // Copies each site-list row's cells into a table, so the layout functions read the same text
    // the site list shows.
    TSiteTable Sites()
    {
        std::vector<std::vector<std::string>> rows;
        for (std::size_t i = 0; i < harness.Workspace().SiteList().RowCount(); ++i) {
            const auto &cells = harness.Workspace().SiteList().Row(i).cells;
            rows.emplace_back(cells.begin(), cells.end());
        }
        return TSiteTable(std::move(rows));
    }

    // Sheet by sheet, cell by cell.
    static void ExpectSameBook(const TXlsReadBook &xls, const TXlsxReadBook &xlsx)
    {
        ASSERT_TRUE(xls.ok) << xls.error;
        ASSERT_TRUE(xlsx.ok) << xlsx.error;
        ASSERT_EQ(xls.sheets.size(), xlsx.sheets.size());
        for (std::size_t i = 0; i < xls.sheets.size(); ++i) {
            SCOPED_TRACE(xls.sheets[i].name);
            EXPECT_EQ(xlsx.sheets[i].name, xls.sheets[i].name);
            EXPECT_EQ(xlsx.sheets[i].cells, xls.sheets[i].cells);
            // Without this, two books whose sheets were all empty would compare equal and pass.
            EXPECT_FALSE(xls.sheets[i].cells.empty());
        }
    }

    TWorkspaceHarness harness;
    TTempDirectory folder;
};

TEST_F(WorkbookLayoutTest, XlsxHoldsTheCellsOfTheXlsTheWorkspaceWrites)
{
    // Each case pairs the exporter's own .xls writer with the layout function that should describe
    // the same book.
    struct TCase {
        const char *name;
        std::function<bool(const std::string &)> writeXls;
        std::function<std::vector<TWorkbookSheet>(const TSheetLimits &)> layout;
    };
    const TSiteTable sites = Sites();
    const TResultStore &results = harness.Workspace().Results();
    std::vector<TCase> cases = {
        {"sites", [&](const std::string &path) { return harness.Workspace().Exporter().ExportSitesAsXLS(path); },
         [&](const TSheetLimits &limits) { return SiteWorkbook(sites, limits); }},
        {"simple",
         [&](const std::string &path) { return harness.Workspace().Exporter().ExportResultsAsSimpleXLS(path); },
         [&](const TSheetLimits &limits) { return SimpleResultWorkbook(results, limits); }},
    };
    // Reports 0 to 5. report is captured by value, so each lambda keeps its own number after the
    // loop moves on.
    for (int report = 0; report <= 5; ++report) {
        cases.push_back(
            {"report",
             [&, report](const std::string &path) {
                 return harness.Workspace().Exporter().ExportResultsAsXLS(report, path);
             },
             [&, report](const TSheetLimits &limits) { return ResultReportWorkbook(results, report, limits); }});
    }
    int number = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " " << number);
        // number gives every case its own file names, so no case reads a file left by another.
        const std::string xls = folder.File("book" + std::to_string(number) + ".xls");
        const std::string xlsx = folder.File("book" + std::to_string(number) + ".xlsx");
        const std::string sameXls = folder.File("layout" + std::to_string(number) + ".xls");
        ++number;
        ASSERT_TRUE(c.writeXls(xls));
        // The same layout is built twice, once for each format's limits, because sheet splitting
        // depends on the limits.
        ASSERT_TRUE(WriteXlsxWorkbook(xlsx, c.layout(kXlsxSheetLimits)));
        ExpectSameBook(ReadXlsWithXlrd(xls), ReadXlsxWithOpenpyxl(xlsx));
        // The layout also gives the .xls writer the very file the workspace writes.
        ASSERT_TRUE(WriteXlsWorkbook(sameXls, XlsSheetsOf(c.layout(kXlsSheetLimits))));
        // A byte-for-byte match requires the .xls writer to produce the same output for the same
        // input each time.
        EXPECT_EQ(ReadWholeFile(sameXls), ReadWholeFile(xls));
    }
}

TEST_F(WorkbookLayoutTest, AddressCellsOfEachReportAreLinks)
{
    const TResultStore &results = harness.Workspace().Results();
    struct TCase {
        int report;
        int sheet;
        int row, column;            // a cell that must link
        int plainRow, plainColumn;  // a cell that must not
    };
    // Row and column are zero-based. Data starts at row 3, below the header on row 1 and the empty
    // row 2, which is why the panes freeze at A4.
    const TCase kCases[] = {
        {1, 0, 3, 1, 3, 2},  // complete: the item, not its type
        {2, 0, 3, 8, 3, 9},  // detailed: the second page, not the third with its "<"
        {3, 0, 4, 7, 5, 7},  // extended: the page of the second row, not that of the third
        {5, 1, 3, 6, 3, 5},  // extended by protocol, without the protocol column: the page
        {4, 2, 3, 1, 3, 2},  // complete by protocol: a mailto item
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.report);
        const std::string path = folder.File("links" + std::to_string(c.report) + ".xlsx");
        ASSERT_TRUE(WriteXlsxWorkbook(path, ResultReportWorkbook(results, c.report, kXlsxSheetLimits)));
        const TXlsxReadBook book = ReadXlsxWithOpenpyxl(path);
        ASSERT_TRUE(book.ok) << book.error;
        const TXlsxReadSheet &sheet = book.sheets[static_cast<std::size_t>(c.sheet)];
        EXPECT_FALSE(sheet.Cell(c.row, c.column).empty());
        // A linked cell's target is its own displayed text.
        EXPECT_EQ(sheet.Link(c.row, c.column), sheet.Cell(c.row, c.column));
        EXPECT_EQ(sheet.Link(c.plainRow, c.plainColumn), "");
        EXPECT_EQ(sheet.Link(1, 1), "");  // never the header
        EXPECT_EQ(sheet.frozenAt, "A4");
    }
}

TEST_F(WorkbookLayoutTest, DetailedRowsWrapAtTheColumnsOfTheFormat)
{
    // Six item cells from column B leave three page columns in a sheet of ten.
    const TSheetLimits narrow{100, 10};
    // Report 2 is the detailed report.
    const auto sheets = ResultReportWorkbook(harness.Workspace().Results(), 2, narrow);
    ASSERT_EQ(sheets.size(), 1u);
    const TWorkbookSheet &sheet = sheets[0];
    // The 40-page item takes ceil(40 / 3) rows; every other item one.
    EXPECT_EQ(sheet.dataRows, 5u + 14u);
    std::vector<std::string> cells;
    std::vector<std::string> pages;
    for (std::size_t row = 0; row < sheet.dataRows; ++row) {
        cells.clear();
        sheet.dataRow(row, cells);
        // Column A stays empty, so a ten-column sheet leaves nine cells per row: six for the item
        // and three for pages.
        ASSERT_LE(cells.size(), 9u);
        // Each continuation row repeats the item's cells, so its address in cell 0 finds every row
        // of that item, and cells from index 6 onward are its pages.
        if (cells[0] == "https://secure.example/")
            pages.insert(pages.end(), cells.begin() + 6, cells.end());
    }
    ASSERT_EQ(pages.size(), 40u);  // no page lost, none twice
    EXPECT_EQ(pages.front(), "http://a.example/p0");
    EXPECT_EQ(pages.back(), "http://a.example/p39");
}

// With a limit of 10 rows, the header sits on row index 1 and data on indices 3 to 9, which is 7
// rows per sheet. Seventeen rows become 7 + 7 + 3 in three sheets.
TEST(WorkbookSheetSplitTest, SplitsPastTheRowsOfTheFormatAndNamesTheParts)
{
    TWorkbookSheet sheet;
    sheet.name = WorkbookSheetName("a very long name of more than thirty-one characters");
    sheet.header = {"URL"};
    sheet.dataRows = 17;
    sheet.dataRow = [](std::size_t index, std::vector<std::string> &cells) { cells = {std::to_string(index)}; };
    const auto sheets = SplitSheet(sheet, TSheetLimits{10, 256});  // 7 data rows from row 4
    ASSERT_EQ(sheets.size(), 3u);
    EXPECT_EQ(sheets[0].name, "a very long name of more than t");
    // Later parts end in a space and their number, within the same 31 characters: 29 characters of
    // the name, then " 2".
    EXPECT_EQ(sheets[1].name, "a very long name of more than 2");
    EXPECT_EQ(sheets[2].name, "a very long name of more than 3");
    EXPECT_EQ(sheets[0].dataRows + sheets[1].dataRows + sheets[2].dataRows, 17u);
    std::vector<std::string> cells;
    sheets[2].dataRow(0, cells);
    // The third part starts at data row 7 + 7 = 14.
    EXPECT_EQ(cells, std::vector<std::string>{"14"});
    EXPECT_EQ(WorkbookSheetName("a[b]:c*d?e/f\\g"), "a_b__c_d_e_f_g");
    EXPECT_EQ(WorkbookSheetName(""), "Sheet");
    // The limit counts characters, not bytes. Forty x's are cut to 31, so the é never appears.
    EXPECT_EQ(WorkbookSheetName(std::string(40, 'x') + "\xC3\xA9"), std::string(31, 'x'));
    // Thirty x's and one é make 31 characters, and the two-byte é is kept whole.
    EXPECT_EQ(WorkbookSheetName(std::string(30, 'x') + "\xC3\xA9\xC3\xA9"), std::string(30, 'x') + "\xC3\xA9");
    EXPECT_EQ(SplitSheet(TWorkbookSheet(), TSheetLimits{10, 256}).size(), 1u);  // an empty table keeps its sheet
}

}  // namespace
