// The status of each collected link in the exports of results, and the
// export of the broken links alone, read back from the files written.
#include "core/config/Options.h"
#include "core/export/StatusFields.h"
#include "core/export/WorkbookLayout.h"
#include "core/i18n/Messages.h"
#include "core/text/StringUtil.h"
#include "support/TextExportReader.h"
#include "support/WorkspaceHarness.h"
#include "support/XlsReader.h"
#include "support/XlsxReader.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace skiffmark;
using namespace skiffmark::test;

namespace {

// A checked HTTP answer: the code and response time are set, and every other field keeps its
// default, which the expected cells show as empty.
TLinkStatus Answered(std::uint16_t code, std::uint32_t ms)
{
    TLinkStatus status;
    status.state = TLinkCheckState::Checked;
    status.code = code;
    status.responseMs = ms;
    return status;
}

// A checked status with a failure instead of an HTTP code; the response time defaults to 0 when
// the failure has none.
TLinkStatus Failed(TLinkFailure failure, std::uint32_t ms = 0)
{
    TLinkStatus status;
    status.state = TLinkCheckState::Checked;
    status.failure = failure;
    status.responseMs = ms;
    return status;
}

// One link of the fixture, with what every export is expected to show for it.
struct TStatusCase {
    const char *item;
    // Pages the item was found on, in the order they are added; per-page rows in the exports
    // follow this order.
    std::vector<const char *> pages;
    TLinkStatus status;
    // When false the store is never told, and the item's default status shows as not checked.
    bool told;
    // In the order of StatusFieldCaptions; an empty string marks a field with no value.
    std::vector<std::string> cells;  // the seven status fields
    const char *name;                // the language-free name of the CSV and JSON Lines exports
    // Whether the item belongs in the broken-link exports: the 404, the 500 and the time-out do,
    // the rest do not.
    bool broken;
};

// Seven items, one per kind of outcome; only the 404 is found on three pages, so per-page exports
// hold nine item rows in all.
std::vector<TStatusCase> StatusCases()
{
    TLinkStatus ok = Answered(200, 15);
    ok.contentType = "text/html";
    ok.contentLength = 1234;
    TLinkStatus moved = Answered(301, 20);
    moved.hops = 1;
    moved.finalURL = "http://s.example/new";
    TLinkStatus missing = Answered(404, 30);
    missing.contentType = "text/html";
    // Checked with neither code nor failure; for the mailto item the expected text is well-formed
    // address, with every other cell empty.
    TLinkStatus mail;
    mail.state = TLinkCheckState::Checked;
    return {
        {"http://s.example/ok.html",
         {"http://s.example/"},
         ok,
         true,
         {"200 OK", "200", "", "0", "text/html", "1234", "15"},
         "http",
         false},
        {"http://s.example/moved",
         {"http://s.example/"},
         moved,
         true,
         {"301 Moved Permanently", "301", "http://s.example/new", "1", "", "", "20"},
         "http",
         false},
        {"http://s.example/missing",
         {"http://s.example/", "http://s.example/a", "http://s.example/b"},
         missing,
         true,
         {"404 Not Found", "404", "", "0", "text/html", "", "30"},
         "http",
         true},
        {"http://t.example/error",
         {"http://s.example/b"},
         Answered(500, 40),
         true,
         {"500 Internal Server Error", "500", "", "0", "", "", "40"},
         "http",
         true},
        {"http://slow.example/",
         {"http://s.example/a"},
         Failed(TLinkFailure::Timeout, 5000),
         true,
         {"time-out", "", "", "0", "", "", "5000"},
         "timeout",
         true},
        {"ftp://files.example/pub/x.zip",
         {"http://s.example/"},
         {},
         false,
         {"not checked", "", "", "", "", "", ""},
         "not-checked",
         false},
        {"mailto:me@mail.example",
         {"http://s.example/a"},
         mail,
         true,
         {"well-formed address", "", "", "", "", "", ""},
         "mail-well-formed",
         false},
    };
}

// Builds one workspace whose result store holds the seven items in case order, with their statuses
// told, for every test below.
class StatusExportsTest : public testing::Test {
protected:
    void SetUp() override
    {
        harness.Add("http://s.example/");
        // Each page adds the item again; the store merges repeats into one row, which the count
        // check at the end of SetUp relies on.
        for (const auto &c : cases) {
            for (const char *page : c.pages)
                harness.Workspace().AddFoundItem(c.item, page, 1);
        }
        // The link checker tells the workspace's store; here the test tells it.
        auto &store = const_cast<TResultStore &>(harness.Workspace().Results());
        for (const auto &c : cases) {
            if (c.told) {
                ASSERT_TRUE(store.SetLinkStatus(c.item, c.status));
            }
        }
        // One row per case makes row numbers and case indices line up, which the tests use when
        // they index cases by row.
        ASSERT_EQ(store.Count(), cases.size());
    }

    TWorkspaceHarness harness;
    TTempDirectory folder;
    // Initialised when the fixture is built, before SetUp reads it.
    const std::vector<TStatusCase> cases = StatusCases();
};

// Splits text on CR LF and drops the terminators; text that does not end in CR LF fails the check,
// and its tail is not returned. For a, CR LF, b, CR LF the lines are a and b, and start stops at
// 6, the text's size.
std::vector<std::string> Lines(const std::string &text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "the last line ends with CR LF";
    return lines;
}

TEST_F(StatusExportsTest, StatusCellsOfEachKind)
{
    // The seven captions, in the order every export puts the status fields.
    EXPECT_EQ(StatusFieldCaptions(),
              (std::vector<std::string>{"Status", "Status code", "Final URL", "Hops", "Content type", "Content length",
                                        "Response time (ms)"}));
    for (std::size_t row = 0; row < cases.size(); ++row) {
        SCOPED_TRACE(cases[row].item);
        std::vector<std::string> cells;
        // The cells are appended, so a fresh vector holds just the seven of this row.
        AppendStatusCells(harness.Workspace().Results().LinkStatusOf(row), cells);
        EXPECT_EQ(cells, cases[row].cells);
        // The name is language-free, unlike the first cell, so CSV and JSON Lines stay the same in
        // any language.
        EXPECT_STREQ(StatusName(harness.Workspace().Results().LinkStatusOf(row)), cases[row].name);
    }
    SetLanguage(kLanguageFrench);
    EXPECT_EQ(StatusFieldCaptions()[0], "État");
    std::vector<std::string> cells;
    // A default status renders as not checked, here in French.
    AppendStatusCells({}, cells);
    EXPECT_EQ(cells[0], "non vérifié");
    // English again, so later tests see their English captions.
    SetLanguage(kLanguageEnglish);
}

TEST_F(StatusExportsTest, XmlRecordsEndWithTheirStatusFields)
{
    ASSERT_TRUE(harness.Workspace().Exporter().ExportResultsAsXML(folder.File("links.xml")));
    const std::string xml = ReadWholeFile(folder.File("links.xml"));
    static const char *const kElements[] = {"Status",      "StatusCode",    "FinalURL",    "Hops",
                                            "ContentType", "ContentLength", "ResponseTime"};
    // Each search starts where the previous item was found, so records must appear in case order.
    std::size_t at = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.item);
        at = xml.find(std::string("<URIString>") + c.item, at);
        ASSERT_NE(at, std::string::npos);
        // End of the item's record; the status fields must fill the space between the sources list
        // and it.
        const std::size_t end = xml.find("</URI>", at);
        // The fields follow the sources, in order; an empty one is left out.
        std::string expected = "</SourcesList>\r\n";
        // For the moved link this gives Status, StatusCode, FinalURL, Hops and ResponseTime, with
        // no content elements.
        for (std::size_t i = 0; i < std::size(kElements); ++i) {
            if (!c.cells[i].empty())
                expected += std::string("<") + kElements[i] + ">" + c.cells[i] + "</" + kElements[i] + ">\r\n";
        }
        // The text from the sources list's closing tag up to the record's end must match exactly,
        // line endings included.
        EXPECT_EQ(xml.substr(xml.find("</SourcesList>", at), end - xml.find("</SourcesList>", at)), expected);
    }
}

TEST_F(StatusExportsTest, CsvAndJsonLinesEndWithTheStatusForPrograms)
{
    ASSERT_TRUE(harness.Workspace().Exporter().ExportResultsAsCSV({}, folder.File("links.csv")));
    ASSERT_TRUE(harness.Workspace().Exporter().ExportResultsAsJsonLines(folder.File("links.jsonl")));
    // Read back outside this code, so quoting and field splitting are checked by an independent
    // reader.
    const TTextExportRead csv = ReadCsvWithPython(folder.File("links.csv"));
    ASSERT_TRUE(csv.ok) << csv.error;
    // Fifteen columns: eight about the link and where it was found, then the status name and six
    // status fields.
    EXPECT_EQ(csv.records[0], nlohmann::ordered_json::parse(
                                  R"(["url","category","protocol","type","host","domain","tld","source",
                                      "status","status_code","final_url","hops","content_type","content_length",
                                      "response_ms"])"));
    const TTextExportRead lines = ReadJsonLinesWithPython(folder.File("links.jsonl"));
    ASSERT_TRUE(lines.ok) << lines.error;
    ASSERT_EQ(lines.records.size(), cases.size());
    // Record 0 is the header, so CSV data starts at 1 and runs one record per item and page.
    std::size_t record = 1;
    for (std::size_t row = 0; row < cases.size(); ++row) {
        const auto &c = cases[row];
        SCOPED_TRACE(c.item);
        for (const char *page : c.pages) {
            const auto &fields = csv.records[record++];
            ASSERT_EQ(fields.size(), 15u);
            EXPECT_EQ(fields[0], c.item);
            EXPECT_EQ(fields[7], page);
            // Column 8 holds the language-free name, not the first status cell.
            EXPECT_EQ(fields[8], c.name);
            // Columns 9 to 14 take cells 1 to 6; cell 0, the status text, has no column of its
            // own.
            for (std::size_t i = 1; i < 7; ++i)
                EXPECT_EQ(fields[8 + i], c.cells[i]) << i;
        }
        // JSON Lines has one object per item, whatever its number of pages.
        const auto &object = lines.records[row];
        EXPECT_EQ(object["status"], c.name);
        static const char *const kKeys[] = {"status_code",  "final_url",      "hops",
                                            "content_type", "content_length", "response_ms"};
        for (std::size_t i = 0; i < std::size(kKeys); ++i) {
            const auto &value = object[kKeys[i]];
            // An empty cell must be JSON null rather than an empty string.
            if (c.cells[i + 1].empty()) {
                EXPECT_TRUE(value.is_null()) << kKeys[i];
            } else {
                // Strings compare as they are and numbers through dump, so hops 1 and code 404
                // match their cells.
                EXPECT_EQ(value.is_string() ? value.get<std::string>() : value.dump(), c.cells[i + 1]) << kKeys[i];
            }
        }
    }
    // Every CSV record is consumed: the header plus nine item-page rows gives ten.
    EXPECT_EQ(record, csv.records.size());
}

TEST_F(StatusExportsTest, WorkbookReportsEndTheirRowsWithTheStatusFields)
{
    // Which workbook report, where its status fields start, and whether it repeats an item on one
    // row per page.
    struct TReportCase {
        int report;
        int statusColumn;  // sheet column of "Status"; 0: none
        bool rowPerPage;
    };
    // The detailed report: six cells, three page columns (the most pages), an empty column.
    const TReportCase kReports[] = {{0, 0, false}, {1, 7, false}, {2, 11, false},
                                    {3, 8, true},  {4, 7, false}, {5, 8, true}};
    for (const auto &r : kReports) {
        SCOPED_TRACE(r.report);
        for (const bool xlsx : {false, true}) {
            SCOPED_TRACE(xlsx ? "xlsx" : "xls");
            const std::string path = folder.File("report" + std::to_string(r.report) + (xlsx ? ".xlsx" : ".xls"));
            ASSERT_TRUE(xlsx ? harness.Workspace().Exporter().ExportResultsAsXLSX(r.report, path)
                             : harness.Workspace().Exporter().ExportResultsAsXLS(r.report, path));
            TXlsReadSheet sheet;
            if (xlsx) {
                const TXlsxReadBook book = ReadXlsxWithOpenpyxl(path);
                ASSERT_TRUE(book.ok) << book.error;
                sheet = book.sheets[0];
            } else {
                const TXlsReadBook book = ReadXlsWithXlrd(path);
                ASSERT_TRUE(book.ok) << book.error;
                sheet = book.sheets[0];
            }
            if (r.statusColumn == 0) {
                // Report 0 has no status fields; its column count, like the others, is one past
                // the last filled column.
                EXPECT_EQ(sheet.columns, 2);  // the links alone
                continue;
            }
            // Seven status columns from statusColumn on, and the count one past them.
            EXPECT_EQ(sheet.columns, r.statusColumn + 7);
            const std::vector<std::string> captions = StatusFieldCaptions();
            for (int i = 0; i < 7; ++i)
                EXPECT_EQ(sheet.Cell(1, r.statusColumn + i), captions[static_cast<std::size_t>(i)]);
            // The detailed report keeps an empty column just before the status, in the caption row
            // and in each data row.
            if (r.report == 2) {
                EXPECT_EQ(sheet.Cell(1, r.statusColumn - 1), "");
            }
            // Captions are on row 1 and data starts on row 3.
            int row = 3;
            for (const auto &c : cases) {
                SCOPED_TRACE(c.item);
                // Reports 3 and 5 repeat the item for each page, so the 404 takes three rows; the
                // others give one row per item.
                const std::size_t rows = r.rowPerPage ? c.pages.size() : 1;
                for (std::size_t k = 0; k < rows; ++k, ++row) {
                    EXPECT_EQ(sheet.Cell(row, 1), c.item);
                    for (int i = 0; i < 7; ++i)
                        EXPECT_EQ(sheet.Cell(row, r.statusColumn + i), c.cells[static_cast<std::size_t>(i)]) << i;
                    if (r.report == 2) {
                        EXPECT_EQ(sheet.Cell(row, r.statusColumn - 1), "");
                    }
                }
            }
            // Rows are counted like columns: one past the last data row.
            EXPECT_EQ(sheet.rows, row);
        }
    }
}

TEST_F(StatusExportsTest, TemplateRecordsEndWithTheStatusFields)
{
    struct TTemplateCase {
        int report;
        std::size_t leading;  // fields before the status
    };
    // Reports 1, 2 and 3 of the templates, with six, seven and seven fields before the status.
    for (const auto &t : {TTemplateCase{1, 6}, TTemplateCase{2, 7}, TTemplateCase{3, 7}}) {
        SCOPED_TRACE(t.report);
        const std::string path = folder.File("report" + std::to_string(t.report) + ".csv");
        ASSERT_TRUE(harness.Workspace().Exporter().ExportResultsAsHTF(t.report, 1, path));  // CSV with ";"
        const std::vector<std::string> lines = Lines(ReadWholeFile(path));
        ASSERT_FALSE(lines.empty());
        const std::vector<std::string> header = Split(lines[0], ';');
        ASSERT_EQ(header.size(), t.leading + 7);
        EXPECT_EQ(std::vector<std::string>(header.begin() + static_cast<std::ptrdiff_t>(t.leading), header.end()),
                  StatusFieldCaptions());
        std::size_t line = 1;
        for (const auto &c : cases) {
            SCOPED_TRACE(c.item);
            // Report 3 writes one record per page, the others one per item.
            const std::size_t records = t.report == 3 ? c.pages.size() : 1;
            for (std::size_t k = 0; k < records; ++k) {
                ASSERT_LT(line, lines.size());
                const std::vector<std::string> fields = Split(lines[line++], ';');
                ASSERT_EQ(fields.size(), t.leading + 7);
                EXPECT_EQ(fields[0], c.item);
                EXPECT_EQ(
                    std::vector<std::string>(fields.begin() + static_cast<std::ptrdiff_t>(t.leading), fields.end()),
                    c.cells);
            }
        }
        // No lines are left after the last item's records.
        EXPECT_EQ(line, lines.size());
    }
    // The simple report stays the links alone; the printer template pads the status fields too.
    ASSERT_TRUE(harness.Workspace().Exporter().ExportResultsAsHTF(0, 1, folder.File("simple.csv")));
    // The first record after the header holds only the first item's URL.
    EXPECT_EQ(Lines(ReadWholeFile(folder.File("simple.csv")))[1], cases[0].item);
    ASSERT_TRUE(harness.Workspace().Exporter().ExportResultsAsHTF(1, 3, folder.File("complete.prn")));
    const std::vector<std::string> printed = Lines(ReadWholeFile(folder.File("complete.prn")));
    // The printer form pads every line to the header's width, so each record, status fields
    // included, has the same length.
    for (std::size_t i = 1; i < printed.size(); ++i)
        EXPECT_EQ(printed[i].size(), printed[0].size()) << printed[i];
}

TEST_F(StatusExportsTest, BrokenLinksTextListsEachWithItsPages)
{
    ASSERT_TRUE(harness.Workspace().Exporter().ExportBrokenLinksAsText(folder.File("broken.txt")));
    // Each broken item gives a line with its URL, a tab and its status text, then one tab-led line
    // per page where it was found.
    std::vector<std::string> expected;
    for (const auto &c : cases) {
        if (!c.broken)
            continue;
        expected.push_back(std::string(c.item) + "\t" + c.cells[0]);
        for (const char *page : c.pages)
            expected.push_back(std::string("\t") + page);
    }
    EXPECT_EQ(Lines(ReadWholeFile(folder.File("broken.txt"))), expected);

    // From the chooser, with its own title.
    harness.UI().files.push_back(folder.File("chosen"));
    ASSERT_TRUE(harness.Workspace().Exporter().ExportBrokenLinksAsText());
    // The chooser's title tells this export from the others.
    EXPECT_EQ(harness.UI().choices.back().title, "Export the broken links as text file");
    EXPECT_EQ(Lines(ReadWholeFile(folder.File("chosen.txt"))), expected);
}

// An item whose sources exceed what one store row holds must still come out as one entry with all
// its pages.
TEST_F(StatusExportsTest, BrokenLinksOfAnItemWhosePagesFilledMoreThanOneRow)
{
    TWorkspaceHarness big;
    const std::string item = "http://s.example/gone";
    std::vector<std::string> pages;
    const std::string padding(200, 'p');
    // Adds pages of about 200 characters until they total twice the source-list limit, so the
    // item's sources cannot fit one row.
    for (int i = 0; pages.size() * padding.size() < 2 * TResultStore::kSourceListLimit; ++i) {
        pages.push_back("http://s.example/" + padding + std::to_string(i));
        big.Workspace().AddFoundItem(item, pages.back(), 1);
        // A second item, found on the fourth page, enters the store while the broken item is still
        // being added.
        if (i == 3)
            big.Workspace().AddFoundItem("http://s.example/fine", pages.back(), 1);
    }
    auto &store = const_cast<TResultStore &>(big.Workspace().Results());
    // More than two rows for two items shows the broken item's sources spread over several rows.
    ASSERT_GT(store.Count(), 2u);
    ASSERT_TRUE(store.SetLinkStatus(item, Answered(410, 1)));
    ASSERT_TRUE(store.SetLinkStatus("http://s.example/fine", Answered(200, 1)));
    ASSERT_TRUE(big.Workspace().Exporter().ExportBrokenLinksAsText(folder.File("broken.txt")));
    // The 410 item appears once, with every page in the order found; the 200 item is left out.
    std::vector<std::string> expected = {item + "\t410 Gone"};
    for (const auto &page : pages)
        expected.push_back("\t" + page);
    EXPECT_EQ(Lines(ReadWholeFile(folder.File("broken.txt"))), expected);
}

// The broken-link report in both workbook formats: one sheet, captions on row 1, then one row per
// broken item and page from row 3.
TEST_F(StatusExportsTest, BrokenLinksSheetOfTheWorkbookReports)
{
    for (const bool xlsx : {false, true}) {
        SCOPED_TRACE(xlsx ? "xlsx" : "xls");
        const std::string path = folder.File(xlsx ? "broken.xlsx" : "broken.xls");
        ASSERT_TRUE(xlsx ? harness.Workspace().Exporter().ExportResultsAsXLSX(kBrokenLinksReport, path)
                         : harness.Workspace().Exporter().ExportResultsAsXLS(kBrokenLinksReport, path));
        TXlsReadSheet sheet;
        if (xlsx) {
            const TXlsxReadBook book = ReadXlsxWithOpenpyxl(path);
            ASSERT_TRUE(book.ok) << book.error;
            ASSERT_EQ(book.sheets.size(), 1u);
            sheet = book.sheets[0];
            // In xlsx the page cell is also a link; row 3 is the 404's first page.
            EXPECT_EQ(book.sheets[0].Link(3, 4), "http://s.example/");
        } else {
            const TXlsReadBook book = ReadXlsWithXlrd(path);
            ASSERT_TRUE(book.ok) << book.error;
            ASSERT_EQ(book.sheets.size(), 1u);
            sheet = book.sheets[0];
        }
        EXPECT_EQ(sheet.name, "Broken links");
        EXPECT_EQ(sheet.Cell(1, 1), "URL");
        EXPECT_EQ(sheet.Cell(1, 2), "Status");
        EXPECT_EQ(sheet.Cell(1, 3), "Status code");
        EXPECT_EQ(sheet.Cell(1, 4), "Found on");
        int row = 3;
        for (const auto &c : cases) {
            if (!c.broken)
                continue;
            for (const char *page : c.pages) {
                SCOPED_TRACE(page);
                EXPECT_EQ(sheet.Cell(row, 1), c.item);
                // The status text and the code come from the same cells as in the other exports.
                EXPECT_EQ(sheet.Cell(row, 2), c.cells[0]);
                EXPECT_EQ(sheet.Cell(row, 3), c.cells[1]);
                EXPECT_EQ(sheet.Cell(row, 4), page);
                ++row;
            }
        }
        EXPECT_EQ(sheet.rows, row);
        // Four filled columns, so the count is five.
        EXPECT_EQ(sheet.columns, 5);
    }
}

}  // namespace
