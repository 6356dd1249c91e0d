/*
 * Tests the workspace exporter over a fixture of three sites and three results, one of which was
 * found on a page of every site. The formats covered are plain text, the clipboard, xls and xlsx
 * workbooks, report templates, XML, CSV, JSON Lines, and a hand-off folder of seeds and URL
 * filters; importing site lists is tested too. Each written file is read back, workbooks and CSV
 * or JSON Lines through external readers such as xlrd and openpyxl. Exports given no path ask the
 * scripted UI's chooser for a file, and an empty queue of file names makes it cancel. Failures are
 * judged by the dialogs and log lines they leave.
 */
#include "core/config/Options.h"
#include "core/export/Handoff.h"
#include "core/export/JavaPattern.h"
#include "core/i18n/Messages.h"
#include "core/rules/ExtensionManager.h"
#include "core/rules/ManagedRegEx.h"
#include "core/rules/RuleLists.h"
#include "core/text/Cp1252.h"
#include "core/workspace/RunOptions.h"
#include "support/TextExportReader.h"
#include "support/Unprivileged.h"
#include "support/WorkspaceHarness.h"
#include "support/XlsReader.h"
#include "support/XlsxReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

using namespace skiffmark;
using namespace skiffmark::test;

namespace {

class ExportsTest : public testing::Test {
protected:
    // Five finds on three items: doc.pdf from one page on each site, and the mailto and zip items
    // once each. The results therefore hold three rows and five item-page pairs, the counts the
    // report tests expect.
    void SetUp() override
    {
        for (const char *url : {"http://a.example/", "http://b.example/", "http://c.example/"})
            harness.Add(url);
        TWorkspace &workspace = harness.Workspace();
        workspace.AddFoundItem("http://a.example/doc.pdf", "http://a.example/", 35);
        workspace.AddFoundItem("http://a.example/doc.pdf", "http://b.example/x", 35);
        workspace.AddFoundItem("http://a.example/doc.pdf", "http://c.example/y", 35);
        workspace.AddFoundItem("mailto:me@mail.example", "http://b.example/", 9);
        workspace.AddFoundItem("https://secure.example/x.zip", "http://c.example/", 56);
    }
    TWorkspaceHarness harness;
    TTempDirectory folder;
};

TEST_F(ExportsTest, TextExportsOneLinePerRowWithTheChooserExtensionRule)
{
    // "sites" has no extension, so .txt is added, while "links.TXT.keep" is written under the name
    // given. Lines end in CRLF, with one line per result even though doc.pdf was found three
    // times.
    harness.UI().files.push_back(folder.File("sites"));
    ASSERT_TRUE(harness.Workspace().Exporter().ExportSitesAsText());
    EXPECT_EQ(ReadWholeFile(folder.File("sites.txt")),
              "http://a.example/\r\nhttp://b.example/\r\nhttp://c.example/\r\n");
    harness.UI().files.push_back(folder.File("links.TXT.keep"));
    ASSERT_TRUE(harness.Workspace().Exporter().ExportResultsAsText());
    EXPECT_EQ(ReadWholeFile(folder.File("links.TXT.keep")),
              "http://a.example/doc.pdf\r\nmailto:me@mail.example\r\nhttps://secure.example/x.zip\r\n");
    // These checks read the chooser of the last export; its filter pairs a label with a pattern,
    // separated by '|'.
    EXPECT_EQ(harness.UI().choices.back().title, "Export URLs as text file");
    EXPECT_EQ(harness.UI().choices.back().filter, "Text file (*.txt)|*.TXT");
}

TEST_F(ExportsTest, ClipboardExportsAndTheirNotice)
{
    // The first clipboard export shows the notice, since the option that allows it starts enabled.
    ASSERT_TRUE(harness.Workspace().Exporter().ExportSitesToClipboard());
    EXPECT_EQ(*harness.UI().clipboard, "http://a.example/\r\nhttp://b.example/\r\nhttp://c.example/\r\n");
    ASSERT_EQ(harness.UI().dialogs.size(), 1u);
    EXPECT_EQ(harness.UI().dialogs[0].instruction, "Exported datas");
    // Answering OK with the flag set turns AlertOnPastedDatas off. The third export therefore
    // shows no notice, and two dialogs remain.
    harness.UI().answers.push_back({kAnswerOK, true});
    harness.Workspace().Exporter().ExportResultsToClipboard();
    EXPECT_FALSE(harness.Options().Boolean(Opt::AlertOnPastedDatas));
    harness.Workspace().Exporter().ExportResultsToClipboard();
    EXPECT_EQ(harness.UI().dialogs.size(), 2u);
}

TEST_F(ExportsTest, ResultWorkbooksByReport)
{
    // rowsOnFirstSheet counts the data rows after the three header rows, and columnsOnFirstSheet
    // counts the columns after column 0. Reports 3 and 5 write a row per item and page, five in
    // all; the others write a row per item. In report 2, nine columns are six fields plus one per
    // page of doc.pdf's three, followed by an empty column and the seven status fields: 9 + 1 + 7.
    struct TCase {
        int report;
        std::vector<std::string> sheets;
        int rowsOnFirstSheet;  // data rows
        int columnsOnFirstSheet;
    };
    // Every report but the simple one ends with the seven status fields; the
    // detailed one after an empty column.
    const TCase kCases[] = {
        {0, {"URLs"}, 3, 1},
        {1, {"URLs"}, 3, 6 + 7},
        {2, {"URLs"}, 3, 9 + 1 + 7},
        {3, {"URLs"}, 5, 7 + 7},
        {4, {"all", "http", "mailto", "https"}, 3, 6 + 7},
        {5, {"all", "http", "mailto", "https"}, 5, 7 + 7},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.report);
        const std::string path = folder.File("report" + std::to_string(c.report) + ".xls");
        ASSERT_TRUE(harness.Workspace().Exporter().ExportResultsAsXLS(c.report, path));
        const TXlsReadBook book = ReadXlsWithXlrd(path);
        ASSERT_TRUE(book.ok) << book.error;
        std::vector<std::string> names;
        for (const auto &sheet : book.sheets)
            names.push_back(sheet.name);
        EXPECT_EQ(names, c.sheets);
        const TXlsReadSheet &first = book.sheets[0];
        // The three header rows and column 0 come on top of the counts given in each case.
        EXPECT_EQ(first.rows, 3 + c.rowsOnFirstSheet);
        EXPECT_EQ(first.columns, 1 + c.columnsOnFirstSheet);
        EXPECT_EQ(first.Cell(3, 1), "http://a.example/doc.pdf");
        // The http sheet holds only doc.pdf: three header rows plus one row in report 4, or one
        // row per page in report 5, giving 4 or 6.
        if (c.report >= 4) {
            // A protocol's sheet holds its rows only, without the protocol column.
            const TXlsReadSheet &http = book.sheets[1];
            EXPECT_EQ(http.Cell(1, 3), "Host");
            EXPECT_EQ(http.Cell(3, 2), "Bitmap images and bitmap graphic files");
            EXPECT_EQ(http.rows, c.report == 4 ? 4 : 6);
        }
    }
    const TXlsReadBook detailed = ReadXlsWithXlrd(folder.File("report2.xls"));
    EXPECT_EQ(detailed.sheets[0].Cell(1, 7), "Source(s)");
    EXPECT_EQ(detailed.sheets[0].Cell(3, 9), "http://c.example/y");
    EXPECT_EQ(detailed.sheets[0].Cell(1, 8), "");
    EXPECT_EQ(detailed.sheets[0].Cell(1, 10), "");
    EXPECT_EQ(detailed.sheets[0].Cell(1, 11), "Status");
    EXPECT_EQ(detailed.sheets[0].Cell(3, 11), "not checked");
}

TEST_F(ExportsTest, SiteWorkbookAndSimpleResultWorkbook)
{
    // The site workbook has its header at row 1 and its data from row 3, so the third site's cells
    // sit at row 5.
    ASSERT_TRUE(harness.Workspace().Exporter().ExportSitesAsXLS(folder.File("sites.xls")));
    TXlsReadBook book = ReadXlsWithXlrd(folder.File("sites.xls"));
    ASSERT_TRUE(book.ok) << book.error;
    EXPECT_EQ(book.sheets[0].Cell(1, 1), "Web site");
    EXPECT_EQ(book.sheets[0].Cell(1, 5), "URLs");
    EXPECT_EQ(book.sheets[0].Cell(3, 4), "? / ?");
    EXPECT_EQ(book.sheets[0].Cell(5, 10), "queued");
    ASSERT_TRUE(harness.Workspace().Exporter().ExportResultsAsSimpleXLS(folder.File("simple.xls")));
    book = ReadXlsWithXlrd(folder.File("simple.xls"));
    ASSERT_TRUE(book.ok) << book.error;
    // The simple result workbook has no header, so the first result is at row 0 and the third at
    // row 2.
    EXPECT_EQ(book.sheets[0].Cell(0, 0), "http://a.example/doc.pdf");
    EXPECT_EQ(book.sheets[0].Cell(2, 0), "https://secure.example/x.zip");
}

TEST_F(ExportsTest, HybridTextReports)
{
    const std::string path = folder.File("report.csv");
    // The first argument picks the report and the second the template; template 1 writes
    // semicolon-separated lines. The detailed report joins doc.pdf's three sources with " - " in
    // one field, and an item that was not checked leaves its other status fields empty.
    ASSERT_TRUE(harness.Workspace().Exporter().ExportResultsAsHTF(2, 1, path));
    const std::string csv = ReadWholeFile(path);
    EXPECT_EQ(csv.substr(0, csv.find("\r\n")), "URL;Type;Protocol;Host;Domain;TLD;Source(s);Status;Status code;"
                                               "Final URL;Hops;Content type;Content length;Response time (ms)");
    EXPECT_NE(csv.find("http://a.example/doc.pdf;Bitmap images and bitmap graphic files;HTTP / HyperText Transfer "
                       "Protocol;-;a.example;example;http://a.example/ - http://b.example/x - http://c.example/y;not "
                       "checked;;;;;;\r\n"),
              std::string::npos)
        << csv;

    ASSERT_TRUE(harness.Workspace().Exporter().ExportResultsAsHTF(3, 0, path));
    const std::string extended = ReadWholeFile(path);
    // Report 3 with template 0 writes a row per item and page: the header plus five rows.
    EXPECT_EQ(std::count(extended.begin(), extended.end(), '\n'), 6);  // the header and five page rows

    // Template 2 writes an HTML table, where each URL is a link whose text repeats the address.
    ASSERT_TRUE(harness.Workspace().Exporter().ExportResultsAsHTF(0, 2, folder.File("links.html")));
    const std::string html = ReadWholeFile(folder.File("links.html"));
    EXPECT_NE(html.find("\t\t<td><a href=\"http://a.example/doc.pdf\">http://a.example/doc.pdf</a></td>\r\n"),
              std::string::npos)
        << html;
    EXPECT_NE(html.find("\t\t<td>URL</td>"), std::string::npos);

    ASSERT_TRUE(harness.Workspace().Exporter().ExportSitesAsHTF(3, folder.File("sites.prn")));
    const std::string printer = ReadWholeFile(folder.File("sites.prn"));
    // Sites template 3 pads its columns to fixed widths; only the first 26 characters of the
    // header are compared.
    EXPECT_EQ(printer.substr(0, printer.find("\r\n")).substr(0, 26), "Web site          Level Li");
}

TEST_F(ExportsTest, LinksFromHostilePagesCannotInjectMarkup)
{
    // A found URL carrying a quote and a script tag must come out escaped, so the page gains no
    // script element.
    harness.Workspace().AddFoundItem("http://evil.example/\"><script>alert(1)</script>", "http://a.example/", 1);
    ASSERT_TRUE(harness.Workspace().Exporter().ExportResultsAsHTF(2, 2, folder.File("evil.html")));
    const std::string html = ReadWholeFile(folder.File("evil.html"));
    EXPECT_EQ(html.find("<script>"), std::string::npos);
    EXPECT_NE(html.find("&lt;script&gt;"), std::string::npos);
}

TEST_F(ExportsTest, XmlExportsAndAFailedWriteLeavesTheOldFile)
{
    ASSERT_TRUE(harness.Workspace().Exporter().ExportSitesAsXML(folder.File("sites.xml")));
    EXPECT_NE(ReadWholeFile(folder.File("sites.xml")).find("<Url>http://b.example/</Url>"), std::string::npos);
    WriteWholeFile(folder.File("kept.xml"), "old");
    // The queued answers are cleared, so the error dialog gets none. In the expected content,
    // "\\n" is a backslash followed by n, not a line break.
    harness.UI().answers.clear();
    EXPECT_FALSE(harness.Workspace().Exporter().ExportResultsAsXML(folder.File("no/folder/x.xml")));
    EXPECT_EQ(harness.UI().dialogs.back().instruction, "Unable to save file !");
    EXPECT_EQ(harness.UI().dialogs.back().content,
              "The file \"" + folder.File("no/folder/x.xml") +
                  "\" could not be written: its folder does not exist.\\n"
                  "This file is not writable. Please, verify that you have rights to execute this command.\\n");
    // A failed export to a missing folder leaves an unrelated file that already exists untouched.
    EXPECT_EQ(ReadWholeFile(folder.File("kept.xml")), "old");
}

TEST_F(ExportsTest, EveryFailedExportNamesItsFileAndWhy)
{
    SetLanguage(kLanguageEnglish);
    // Folders named like workbooks make those exports hit a folder. "plain" is a file, so a
    // hand-off folder can be made neither at its name nor below it.
    std::filesystem::create_directory(folder.File("a folder.xls"));
    std::filesystem::create_directory(folder.File("a folder.xlsx"));
    WriteWholeFile(folder.File("plain"), "x");
    struct TCase {
        const char *name;
        std::string path;
        std::function<bool(TWorkspace &, const std::string &)> run;
        const char *why;
    };
    // For the CSV exports the braces pass options; as the CSV test below shows, {true} adds the
    // byte-order mark.
    const TCase kCases[] = {
        {"sites text", folder.File("none/s.txt"),
         [](TWorkspace &w, const std::string &p) { return w.Exporter().ExportSitesAsText(p); },
         "its folder does not exist"},
        {"results workbook", folder.File("a folder.xls"),
         [](TWorkspace &w, const std::string &p) { return w.Exporter().ExportResultsAsXLS(2, p); }, "it is a folder"},
        {"sites XML", folder.File("none/s.xml"),
         [](TWorkspace &w, const std::string &p) { return w.Exporter().ExportSitesAsXML(p); },
         "its folder does not exist"},
        {"results template", folder.File("none/r.csv"),
         [](TWorkspace &w, const std::string &p) { return w.Exporter().ExportResultsAsHTF(1, 0, p); },
         "its folder does not exist"},
        {"sites xlsx workbook", folder.File("none/s.xlsx"),
         [](TWorkspace &w, const std::string &p) { return w.Exporter().ExportSitesAsXLSX(p); },
         "its folder does not exist"},
        {"results xlsx workbook", folder.File("a folder.xlsx"),
         [](TWorkspace &w, const std::string &p) { return w.Exporter().ExportResultsAsXLSX(5, p); }, "it is a folder"},
        {"results CSV", folder.File("none/r.csv"),
         [](TWorkspace &w, const std::string &p) { return w.Exporter().ExportResultsAsCSV({}, p); },
         "its folder does not exist"},
        {"sites CSV", folder.File("a folder.xls"),
         [](TWorkspace &w, const std::string &p) { return w.Exporter().ExportSitesAsCSV({true}, p); },
         "it is a folder"},
        {"sites JSON Lines", folder.File("none/s.jsonl"),
         [](TWorkspace &w, const std::string &p) { return w.Exporter().ExportSitesAsJsonLines(p); },
         "its folder does not exist"},
        {"results JSON Lines", folder.File("none/r.jsonl"),
         [](TWorkspace &w, const std::string &p) { return w.Exporter().ExportResultsAsJsonLines(p); },
         "its folder does not exist"},
        {"hand-off where a file is", folder.File("plain"),
         [](TWorkspace &w, const std::string &p) { return w.Exporter().ExportHandoff(p); },
         "a file already has that name"},
        {"hand-off below a file", folder.File("plain/sub"),
         [](TWorkspace &w, const std::string &p) { return w.Exporter().ExportHandoff(p); },
         "its folder does not exist"},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.run(harness.Workspace(), c.path));
        const TTaskDialog &dialog = harness.UI().dialogs.back();
        EXPECT_EQ(dialog.instruction, "Unable to save file !");
        // The dialog's content must begin with the quoted path and the reason; rfind from position
        // 0 is a prefix test.
        EXPECT_EQ(dialog.content.rfind("The file \"" + c.path + "\" could not be written: " + c.why + ".", 0), 0u)
            << dialog.content;
    }
}

TEST_F(ExportsTest, HtmlTemplateWritesForbiddenCharactersAsTheXmlExportsDo)
{
    // The address holds three control bytes, a tab and three high bytes. The HTML writes the
    // control bytes as %01%0B%1B, the tab as a space, and the high bytes as %EF%BF%BF; the
    // source's control byte becomes %02.
    harness.Workspace().AddFoundItem("http://a.example/\x01\x0B\x1B[x\tz\xEF\xBF\xBF", "http://b.example/\x02", 1);
    ASSERT_TRUE(harness.Workspace().Exporter().ExportResultsAsHTF(2, 2, folder.File("links.html")));
    const std::string html = ReadWholeFile(folder.File("links.html"));
    const std::string link = "http://a.example/%01%0B%1B[x z%EF%BF%BF";
    EXPECT_NE(html.find("<a href=\"" + link + "\">" + link + "</a>"), std::string::npos) << html;
    EXPECT_NE(html.find("<a href=\"http://b.example/%02\">"), std::string::npos) << html;
    ASSERT_TRUE(harness.Workspace().Exporter().ExportResultsAsXML(folder.File("links.xml")));
    // The XML export percent-encodes the same bytes but keeps the tab as it is.
    EXPECT_NE(ReadWholeFile(folder.File("links.xml")).find("http://a.example/%01%0B%1B[x\tz%EF%BF%BF"),
              std::string::npos);
    // The other templates keep turning control characters into spaces.
    ASSERT_TRUE(harness.Workspace().Exporter().ExportResultsAsHTF(0, 0, folder.File("links.csv")));
    // Template 0 writes each control byte and the tab as a space, so three spaces come before "[x"
    // and one between x and z.
    EXPECT_NE(ReadWholeFile(folder.File("links.csv")).find("http://a.example/   [x z"), std::string::npos);
}

TEST_F(ExportsTest, CellsCutInAWorkbookAreLoggedOncePerExport)
{
    SetLanguage(kLanguageEnglish);
    // Three addresses of more than 40000 characters must be cut to 32767 and counted in a single
    // log line. The one of 30000 characters fits and is kept whole.
    for (int i = 0; i < 3; ++i)
        harness.Workspace().AddFoundItem("http://long.example/" + std::to_string(i) + std::string(40000, 'q'),
                                         "http://a.example/", 1);
    harness.Workspace().AddFoundItem("http://fits.example/" + std::string(30000, 'f'), "http://a.example/", 1);
    const std::size_t before = harness.Workspace().Log().Count();
    const std::string path = folder.File("long.xls");
    ASSERT_TRUE(harness.Workspace().Exporter().ExportResultsAsXLS(0, path));
    ASSERT_EQ(harness.Workspace().Log().Count(), before + 1);
    EXPECT_EQ(harness.Workspace().Log().Line(before), "3 cell(s) of the workbook \"" + path +
                                                          "\" held more than 32767 characters, the most a cell takes: "
                                                          "they were cut.");
    const TXlsReadBook book = ReadXlsWithXlrd(path);
    ASSERT_TRUE(book.ok) << book.error;
    // Data rows start at 3: the fixture's results fill rows 3 to 5, the long ones rows 6 to 8, and
    // the one that fits row 9.
    EXPECT_EQ(book.sheets[0].Cell(9, 1), "http://fits.example/" + std::string(30000, 'f'));
    EXPECT_EQ(book.sheets[0].Cell(6, 1), ("http://long.example/0" + std::string(40000, 'q')).substr(0, 32767));
    // Nothing cut, nothing logged.
    ASSERT_TRUE(harness.Workspace().Exporter().ExportSitesAsXLS(folder.File("sites.xls")));
    EXPECT_EQ(harness.Workspace().Log().Count(), before + 1);
}

TEST_F(ExportsTest, ImportedFileOfCodePage1252GivesUtf8Addresses)
{
    // With single high bytes and no mark, the file is read as code page 1252. The bytes E9 and FC
    // come out as the two-byte UTF-8 sequences expected, and both CRLF lines are added after the
    // fixture's sites.
    WriteWholeFile(folder.File("latin1.txt"), "http://caf\xE9.example/men\xFC.html\r\nhttp://b.example/\r\n");
    // The site dialog is accepted for every site the import adds.
    harness.UI().siteDialogScript = [](TSiteDialog &) { return true; };
    TWorkspace &workspace = harness.Workspace();
    ASSERT_TRUE(workspace.Exporter().ImportSitesFromText(folder.File("latin1.txt")));
    EXPECT_EQ(workspace.SiteList().Row(workspace.SiteList().RowCount() - 2).cells[0],
              "http://caf\xC3\xA9.example/men\xC3\xBC.html");
    EXPECT_EQ(workspace.SiteList().Row(workspace.SiteList().RowCount() - 1).cells[0], "http://b.example/");
}

TEST_F(ExportsTest, ImportAddsGoodLinesAndReportsAnIncompleteFile)
{
    WriteWholeFile(folder.File("list.txt"), "http://one.example/\r\n\r\nnot a url\nhttp://two.example/");
    harness.UI().siteDialogScript = [](TSiteDialog &) { return true; };
    ASSERT_TRUE(harness.Workspace().Exporter().ImportSitesFromText(folder.File("list.txt")));
    const auto captions = harness.Captions();
    EXPECT_EQ(std::vector<std::string>(captions.end() - 2, captions.end()),
              (std::vector<std::string>{"http://one.example/", "http://two.example/"}));
    EXPECT_EQ(harness.UI().dialogs.back().instruction, "File partialy imported !");
    // Each refused line by its number, with the site list's reason.
    const auto &refused = harness.Workspace().SiteList().RefusedLines();
    ASSERT_EQ(refused.size(), 2u);
    EXPECT_EQ(refused[0].line, 2);
    EXPECT_EQ(refused[0].text, "");
    EXPECT_EQ(refused[0].alertCode, "");
    EXPECT_EQ(refused[0].reason, "empty line");
    EXPECT_EQ(refused[1].line, 3);
    EXPECT_EQ(refused[1].text, "not a url");
    EXPECT_EQ(refused[1].alertCode, "SMG002");
    EXPECT_NE(refused[1].reason.find("Be sure there is no misspelling"), std::string::npos) << refused[1].reason;
    // A missing file returns false and shows the read-error dialog.
    EXPECT_FALSE(harness.Workspace().Exporter().ImportSitesFromText(folder.File("missing.txt")));
    EXPECT_EQ(harness.UI().dialogs.back().instruction, "Unable to read file !");
}

// One import case: a name for the trace, and the file's bytes.
struct TEncodingCase {
    const char *name;
    std::string bytes;
};

// "http://one.example/", a line break, "http://caf\u00e9.example/" in the encoding of the case.
std::string Utf16Of(const std::u16string &text, bool bigEndian)
{
    // Starts with the two-byte order mark for the chosen endianness, then writes each 16-bit unit
    // as its high and low bytes in that order. A character beyond 16 bits is already two surrogate
    // units in a u16string, so it passes through as a pair.
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

TEST_F(ExportsTest, ImportReadsTheEncodingItsMarkTells)
{
    const std::u16string text = u"http://one.example/\r\nhttp://caf\u00e9.example/\U0001F600\r\n";
    const TEncodingCase kCases[] = {
        {"UTF-8 with its mark", "\xEF\xBB\xBFhttp://one.example/\r\nhttp://caf\xC3\xA9.example/\xF0\x9F\x98\x80\r\n"},
        {"UTF-16, little-endian", Utf16Of(text, false)},
        {"UTF-16, big-endian", Utf16Of(text, true)},
        {"code page 1252 without a mark", "http://one.example/\nhttp://caf\xE9.example/%F0%9F%98%80\n"},
    };
    // Each case imports into a fresh harness, so the two imported rows are rows 0 and 1. The
    // second row is compared only by its prefix, since its ending is a character past 16 bits in
    // the Unicode cases and a percent escape in the 1252 file.
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        TWorkspaceHarness imported;
        imported.UI().siteDialogScript = [](TSiteDialog &) { return true; };
        WriteWholeFile(folder.File("list.txt"), c.bytes);
        ASSERT_TRUE(imported.Workspace().Exporter().ImportSitesFromText(folder.File("list.txt")));
        EXPECT_TRUE(imported.Workspace().SiteList().RefusedLines().empty());
        ASSERT_EQ(imported.Workspace().SiteList().RowCount(), 2u);
        EXPECT_EQ(imported.Workspace().SiteList().Row(0).cells[0], "http://one.example/");
        EXPECT_EQ(imported.Workspace().SiteList().Row(1).cells[0].rfind("http://caf\xC3\xA9.example/", 0), 0u);
    }
}

TEST_F(ExportsTest, HtmlExportTurnsLatin1BytesOfPagesIntoEntities)
{
    // A page in Latin-1 gave a link holding the byte E9.
    harness.Workspace().AddFoundItem("http://a.example/caf\xE9.html", "http://a.example/menu\xE9", 1);
    const std::string path = folder.File("links.html");
    ASSERT_TRUE(harness.Workspace().Exporter().ExportResultsAsHTF(2, 2, path));
    const std::string html = ReadWholeFile(path);
    // The HTML must stay valid UTF-8, so the stray byte becomes the entity &eacute;, both in the
    // link and in its source.
    EXPECT_TRUE(IsValidUtf8(html));
    EXPECT_NE(html.find(">http://a.example/caf&eacute;.html</a>"), std::string::npos) << html;
    EXPECT_NE(html.find(">http://a.example/menu&eacute;</a>"), std::string::npos) << html;
    // The XML export reads the same byte as Latin-1 too.
    ASSERT_TRUE(harness.Workspace().Exporter().ExportResultsAsXML(folder.File("links.xml")));
    // The XML declares ISO-8859-1 (see the empty export below), so the byte is written as it is.
    EXPECT_NE(ReadWholeFile(folder.File("links.xml")).find("<URIString>http://a.example/caf\xE9.html</URIString>"),
              std::string::npos);
}

TEST_F(ExportsTest, DetailedWorkbookCarriesSourcesPastTheLastColumnOnFollowingRows)
{
    TWorkspaceHarness results;
    const std::string item = "http://a.example/everywhere.pdf";
    std::vector<std::string> pages;
    // 600 pages all find the same item, and one more item is found once, giving two results.
    for (int i = 0; i < 600; ++i) {
        pages.push_back("http://p.example/page" + std::to_string(i) + ".html");
        results.Workspace().AddFoundItem(item, pages.back(), 35);
    }
    results.Workspace().AddFoundItem("http://a.example/once.zip", "http://p.example/last.html", 55);
    ASSERT_EQ(results.Workspace().Results().Count(), 2u);
    const std::string path = folder.File("detailed.xls");
    ASSERT_TRUE(results.Workspace().Exporter().ExportResultsAsXLS(2, path));

    const TXlsReadBook book = ReadXlsWithXlrd(path);
    ASSERT_TRUE(book.ok) << book.error;
    ASSERT_EQ(book.sheets.size(), 1u);
    const TXlsReadSheet &sheet = book.sheets[0];
    // An xls sheet has at most 256 columns, so 600 sources cannot fit on one row.
    EXPECT_LE(sheet.columns, 256);
    // Every row of the item holds its six cells, then the next pages in order.
    std::vector<std::string> read;
    int row = 3;
    // Reads consecutive rows while they hold the item. Each row repeats the item's fields and
    // continues the sources from column 7 up to the first empty cell. Of the columns 0 to 255,
    // pages fill 7 to 247, which is 241 per row, and the last eight are kept for the status
    // fields.
    for (; sheet.Cell(row, 1) == item; ++row) {
        EXPECT_EQ(sheet.Cell(row, 4), "-");  // host of two labels
        EXPECT_EQ(sheet.Cell(row, 5), "a.example");
        for (int column = 7; column < sheet.columns && !sheet.Cell(row, column).empty(); ++column)
            read.push_back(sheet.Cell(row, column));
    }
    EXPECT_EQ(row, 3 + 3);  // 241 + 241 + 118 pages: the status fields take 8 columns
    EXPECT_EQ(read, pages);
    // The next item follows directly after the item's rows, on the sheet's last row.
    EXPECT_EQ(sheet.Cell(row, 1), "http://a.example/once.zip");
    EXPECT_EQ(sheet.Cell(row, 7), "http://p.example/last.html");
    EXPECT_EQ(sheet.rows, row + 1);
}

// The writing progress the status bar showed while an export ran.
std::vector<int> ExportProgress(TWorkspaceHarness &harness, const std::function<bool(TWorkspace &)> &run)
{
    std::vector<int> shown;
    // Records the progress only while the exporting flag is set and the bar shows progress. The
    // listener is removed afterwards, so later status changes add nothing.
    harness.Workspace().Status().SetStatusBarListener([&](const TStatusBar &bar) {
        if (harness.Workspace().Flags().Exporting && bar.progressVisible)
            shown.push_back(bar.progress);
    });
    EXPECT_TRUE(run(harness.Workspace()));
    harness.Workspace().Status().SetStatusBarListener(nullptr);
    return shown;
}

TEST_F(ExportsTest, EveryExportShowsItsProgressRowByRow)
{
    // 40 more sites and results make 43 rows in each list, enough for the bar to take many
    // distinct values.
    for (int i = 0; i < 40; ++i) {
        harness.Add("http://site" + std::to_string(i) + ".example/");
        harness.Workspace().AddFoundItem("http://x.example/" + std::to_string(i), "http://a.example/", 1);
    }
    const std::pair<const char *, std::function<bool(TWorkspace &)>> kExports[] = {
        {"sites text", [&](TWorkspace &w) { return w.Exporter().ExportSitesAsText(folder.File("s.txt")); }},
        {"sites clipboard", [&](TWorkspace &w) { return w.Exporter().ExportSitesToClipboard(); }},
        {"sites workbook", [&](TWorkspace &w) { return w.Exporter().ExportSitesAsXLS(folder.File("s.xls")); }},
        {"sites XML", [&](TWorkspace &w) { return w.Exporter().ExportSitesAsXML(folder.File("s.xml")); }},
        {"sites template", [&](TWorkspace &w) { return w.Exporter().ExportSitesAsHTF(3, folder.File("s.prn")); }},
        {"results text", [&](TWorkspace &w) { return w.Exporter().ExportResultsAsText(folder.File("r.txt")); }},
        {"results clipboard", [&](TWorkspace &w) { return w.Exporter().ExportResultsToClipboard(); }},
        {"results simple workbook",
         [&](TWorkspace &w) { return w.Exporter().ExportResultsAsSimpleXLS(folder.File("r.xls")); }},
        {"results segmented workbook",
         [&](TWorkspace &w) { return w.Exporter().ExportResultsAsXLS(5, folder.File("g.xls")); }},
        {"results XML", [&](TWorkspace &w) { return w.Exporter().ExportResultsAsXML(folder.File("r.xml")); }},
        {"results template",
         [&](TWorkspace &w) { return w.Exporter().ExportResultsAsHTF(2, 0, folder.File("r.csv")); }},
        {"sites xlsx workbook", [&](TWorkspace &w) { return w.Exporter().ExportSitesAsXLSX(folder.File("s.xlsx")); }},
        {"results segmented xlsx workbook",
         [&](TWorkspace &w) { return w.Exporter().ExportResultsAsXLSX(5, folder.File("g.xlsx")); }},
        {"sites CSV", [&](TWorkspace &w) { return w.Exporter().ExportSitesAsCSV({}, folder.File("s.csv")); }},
        {"results CSV", [&](TWorkspace &w) { return w.Exporter().ExportResultsAsCSV({}, folder.File("r2.csv")); }},
        {"sites JSON Lines",
         [&](TWorkspace &w) { return w.Exporter().ExportSitesAsJsonLines(folder.File("s.jsonl")); }},
        {"results JSON Lines",
         [&](TWorkspace &w) { return w.Exporter().ExportResultsAsJsonLines(folder.File("r.jsonl")); }},
    };
    for (const auto &[name, run] : kExports) {
        SCOPED_TRACE(name);
        const std::vector<int> shown = ExportProgress(harness, run);
        // Every export starts at 0, ends at 100 and never goes back, with at least 20 values in
        // between.
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.front(), 0);
        EXPECT_EQ(shown.back(), 100);
        EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end())) << testing::PrintToString(shown);
        // 43 rows: the bar moves by about 100 / 43 at each.
        EXPECT_GE(std::count_if(shown.begin(), shown.end(), [](int p) { return p > 0 && p < 100; }), 20);
    }
}

TEST_F(ExportsTest, AnUnchangedBusyProgressDoesNotRedrawTheStatusBar)
{
    // 1003 results in all. Progress from 0 to 100 has at most 101 values, so many rows share a
    // value, yet no value may be reported twice in a row.
    for (int i = 0; i < 1000; ++i)
        harness.Workspace().AddFoundItem("http://x.example/" + std::to_string(i), "http://a.example/", 1);
    const std::vector<int> shown =
        ExportProgress(harness, [&](TWorkspace &w) { return w.Exporter().ExportResultsAsText(folder.File("r.txt")); });
    // A thousand rows move the progress a hundred times: one update each.
    EXPECT_EQ(std::adjacent_find(shown.begin(), shown.end()), shown.end());
    EXPECT_EQ(shown.front(), 0);
    EXPECT_EQ(shown.back(), 100);
    EXPECT_LE(shown.size(), 101u);
}

TEST_F(ExportsTest, EmptyResultViewStillExportsValidFiles)
{
    TWorkspaceHarness empty;
    // With no results at all, the workbook still has its "URL" header, and the XML holds only the
    // root element.
    ASSERT_TRUE(empty.Workspace().Exporter().ExportResultsAsXLS(2, folder.File("empty.xls")));
    const TXlsReadBook book = ReadXlsWithXlrd(folder.File("empty.xls"));
    ASSERT_TRUE(book.ok) << book.error;
    EXPECT_EQ(book.sheets[0].Cell(1, 1), "URL");
    ASSERT_TRUE(empty.Workspace().Exporter().ExportResultsAsXML(folder.File("empty.xml")));
    EXPECT_EQ(ReadWholeFile(folder.File("empty.xml")),
              "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n<WalkerURLList>\r\n</WalkerURLList>\r\n");
}

TEST_F(ExportsTest, NewFormatsAskForTheirFileAndAddTheirExtension)
{
    SetLanguage(kLanguageEnglish);
    // The filter texts the chooser must show, each in its label|pattern form.
    const char *const kWorkbook = "MS-Excel 2007+ workbook (*.xlsx)|*.XLSX";
    const char *const kCsv = "CSV file (*.csv)|*.CSV";
    const char *const kJsonLines = "JSON Lines file (*.jsonl)|*.JSONL";
    struct TCase {
        const char *name;
        std::function<bool(TWorkspace &)> run;
        const char *chosen;   // what the chooser gives
        const char *written;  // the file written
        const char *filter;
        const char *title;
    };
    // The extension is added unless the name already ends with it, in any case: "report.XLSX" is
    // kept, while "links.txt" becomes "links.txt.csv". The simple result workbook uses the same
    // chooser title as the sites workbook.
    const TCase kCases[] = {
        {"sites xlsx", [](TWorkspace &w) { return w.Exporter().ExportSitesAsXLSX(); }, "sites", "sites.xlsx", kWorkbook,
         "Export sites as Excel workbook"},
        {"simple xlsx", [](TWorkspace &w) { return w.Exporter().ExportResultsAsSimpleXLSX(); }, "simple", "simple.xlsx",
         kWorkbook, "Export sites as Excel workbook"},
        {"report xlsx", [](TWorkspace &w) { return w.Exporter().ExportResultsAsXLSX(3); }, "report.XLSX", "report.XLSX",
         kWorkbook, "Export sites as Excel workbook"},
        {"sites CSV", [](TWorkspace &w) { return w.Exporter().ExportSitesAsCSV(); }, "sites", "sites.csv", kCsv,
         "Export sites as CSV file"},
        {"results CSV", [](TWorkspace &w) { return w.Exporter().ExportResultsAsCSV(); }, "links.txt", "links.txt.csv",
         kCsv, "Export URLs as CSV file"},
        {"sites JSON Lines", [](TWorkspace &w) { return w.Exporter().ExportSitesAsJsonLines(); }, "sites",
         "sites.jsonl", kJsonLines, "Export sites as JSON Lines file"},
        {"results JSON Lines", [](TWorkspace &w) { return w.Exporter().ExportResultsAsJsonLines(); }, "Links.JSONL",
         "Links.JSONL", kJsonLines, "Export URLs as JSON Lines file"},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        harness.UI().files.push_back(folder.File(c.chosen));
        ASSERT_TRUE(c.run(harness.Workspace()));
        EXPECT_TRUE(std::filesystem::is_regular_file(folder.File(c.written)));
        EXPECT_EQ(harness.UI().choices.back().filter, c.filter);
        EXPECT_EQ(harness.UI().choices.back().title, c.title);
        // The chooser asks before overwriting a file and picks a file, not a folder.
        EXPECT_TRUE(harness.UI().choices.back().askBeforeOverwrite);
        EXPECT_FALSE(harness.UI().choices.back().folder);
        // Cancelled: nothing written, no dialog.
        const std::size_t dialogs = harness.UI().dialogs.size();
        // No file name is queued this time, so the chooser cancels and the export returns false.
        EXPECT_FALSE(c.run(harness.Workspace()));
        EXPECT_EQ(harness.UI().dialogs.size(), dialogs);
    }
    // The chosen folder is remembered in FavoriteDir, with a trailing slash.
    EXPECT_EQ(harness.Options().String(Opt::FavoriteDir), folder.Path() + "/");
}

// The window's commands offer several formats in one chooser: the filter
// picked decides, unless the name typed ends with another offer's extension.
TEST_F(ExportsTest, OneChooserOffersTheFormatsAndThePickedFilterDecides)
{
    SetLanguage(kLanguageEnglish);
    const std::string kXls = "\xD0\xCF\x11\xE0";  // a compound document
    const std::string kXlsx = "PK";
    const std::string kMark = "\xEF\xBB\xBF";
    struct TCase {
        const char *name;
        std::function<bool(TWorkspace &)> run;
        int picked;           // the filter the user picks (-1: left as offered)
        const char *typed;    // the name typed
        const char *written;  // the file written
        std::string begins;   // what that file begins with
    };
    const auto sitesWorkbook = [](TWorkspace &w) { return w.Exporter().ExportSitesAsWorkbook(); };
    const auto sitesData = [](TWorkspace &w) { return w.Exporter().ExportSitesAsDataFile(); };
    const auto resultsData = [](TWorkspace &w) { return w.Exporter().ExportResultsAsDataFile(); };
    // An extension typed for another offer wins over the picked filter: "c.XLSX" with filter 0
    // gives an xlsx, "d.xls" with the xlsx filter gives an xls, and "k.jsonl" with CSV picked
    // gives JSON Lines.
    const TCase kCases[] = {
        {"workbook as offered", sitesWorkbook, -1, "a", "a.xls", kXls},
        {"xlsx picked", sitesWorkbook, 1, "b", "b.xlsx", kXlsx},
        {"xlsx typed, xls picked", sitesWorkbook, 0, "c.XLSX", "c.XLSX", kXlsx},
        {"xls typed, xlsx picked", sitesWorkbook, 1, "d.xls", "d.xls", kXls},
        {"simple results xlsx", [](TWorkspace &w) { return w.Exporter().ExportResultsAsSimpleWorkbook(); }, 1, "e",
         "e.xlsx", kXlsx},
        {"report xls", [](TWorkspace &w) { return w.Exporter().ExportResultsAsWorkbook(2); }, 0, "f", "f.xls", kXls},
        {"report xlsx", [](TWorkspace &w) { return w.Exporter().ExportResultsAsWorkbook(5); }, 1, "g", "g.xlsx", kXlsx},
        {"sites CSV", sitesData, 0, "h", "h.csv", "url,"},
        {"sites CSV for Excel", sitesData, 1, "i.csv", "i.csv", kMark},
        {"sites JSON Lines", sitesData, 2, "j", "j.jsonl", "{"},
        {"JSON Lines typed, CSV picked", sitesData, 0, "k.jsonl", "k.jsonl", "{"},
        {"results CSV for Excel", resultsData, 1, "l", "l.csv", kMark + "url,"},
        {"results JSON Lines", resultsData, 2, "m", "m.jsonl", "{\"url\":"},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        harness.UI().files.push_back(folder.File(c.typed));
        // Without a queued filter the chooser keeps its first offer, which is the xls workbook in
        // the "a" case.
        if (c.picked >= 0)
            harness.UI().chosenFilters.push_back(c.picked);
        ASSERT_TRUE(c.run(harness.Workspace()));
        const std::string written = ReadWholeFile(folder.File(c.written));
        EXPECT_EQ(written.substr(0, c.begins.size()), c.begins);
        EXPECT_TRUE(harness.UI().choices.back().askBeforeOverwrite);
    }
    // Each chooser names every format it offers, the byte-order mark's CSV apart.
    harness.UI().files.push_back(folder.File("n"));
    harness.Workspace().Exporter().ExportResultsAsDataFile();
    // The results data chooser lists CSV, CSV with the mark, and JSON Lines, in the order that
    // filters 0, 1 and 2 pick above.
    EXPECT_EQ(harness.UI().choices.back().filter,
              "CSV file (*.csv)|*.CSV|CSV file for MS-Excel, with a byte-order mark (*.csv)|*.CSV|"
              "JSON Lines file (*.jsonl)|*.JSONL");
    EXPECT_EQ(harness.UI().choices.back().title, "Export URLs as CSV or JSON Lines file");
    // Cancelled: nothing written, no dialog.
    const std::size_t dialogs = harness.UI().dialogs.size();
    // No file name is queued, so the chooser cancels and no dialog appears.
    EXPECT_FALSE(harness.Workspace().Exporter().ExportSitesAsWorkbook());
    EXPECT_EQ(harness.UI().dialogs.size(), dialogs);
}

TEST_F(ExportsTest, XlsxWorkbooksHoldTheCellsOfTheXlsWorkbooks)
{
    struct TCase {
        std::string name;
        std::function<bool(TWorkspace &, const std::string &)> xls;
        std::function<bool(TWorkspace &, const std::string &)> xlsx;
    };
    std::vector<TCase> cases = {
        {"sites", [](TWorkspace &w, const std::string &p) { return w.Exporter().ExportSitesAsXLS(p); },
         [](TWorkspace &w, const std::string &p) { return w.Exporter().ExportSitesAsXLSX(p); }},
        {"simple", [](TWorkspace &w, const std::string &p) { return w.Exporter().ExportResultsAsSimpleXLS(p); },
         [](TWorkspace &w, const std::string &p) { return w.Exporter().ExportResultsAsSimpleXLSX(p); }},
    };
    // Each of reports 0 to 5 is written in both formats.
    for (int report = 0; report <= 5; ++report) {
        cases.push_back(
            {"report " + std::to_string(report),
             [report](TWorkspace &w, const std::string &p) { return w.Exporter().ExportResultsAsXLS(report, p); },
             [report](TWorkspace &w, const std::string &p) { return w.Exporter().ExportResultsAsXLSX(report, p); }});
    }
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.xls(harness.Workspace(), folder.File("book.xls")));
        ASSERT_TRUE(c.xlsx(harness.Workspace(), folder.File("book.xlsx")));
        const TXlsReadBook xls = ReadXlsWithXlrd(folder.File("book.xls"));
        const TXlsxReadBook xlsx = ReadXlsxWithOpenpyxl(folder.File("book.xlsx"));
        ASSERT_TRUE(xls.ok) << xls.error;
        ASSERT_TRUE(xlsx.ok) << xlsx.error;
        ASSERT_EQ(xlsx.sheets.size(), xls.sheets.size());
        for (std::size_t i = 0; i < xls.sheets.size(); ++i) {
            EXPECT_EQ(xlsx.sheets[i].name, xls.sheets[i].name);
            // Each format must hold the same sheet names and the same cells, with xlrd reading the
            // xls and openpyxl the xlsx.
            EXPECT_EQ(xlsx.sheets[i].cells, xls.sheets[i].cells);
        }
    }
    // A report that does not exist asks for no file and writes nothing.
    EXPECT_FALSE(harness.Workspace().Exporter().ExportResultsAsXLSX(7));
    EXPECT_FALSE(harness.Workspace().Exporter().ExportResultsAsXLSX(-1, folder.File("none.xlsx")));
    EXPECT_TRUE(harness.UI().choices.empty());
    EXPECT_FALSE(std::filesystem::exists(folder.File("none.xlsx")));
}

TEST_F(ExportsTest, CsvAndJsonLinesHoldTheSitesAndResults)
{
    TWorkspace &workspace = harness.Workspace();
    const TResultStore &results = workspace.Results();
    // {true} gives the results CSV a leading byte-order mark; the sites CSV, with default options,
    // starts straight at its header.
    ASSERT_TRUE(workspace.Exporter().ExportResultsAsCSV({true}, folder.File("links.csv")));
    ASSERT_TRUE(workspace.Exporter().ExportResultsAsJsonLines(folder.File("links.jsonl")));
    ASSERT_TRUE(workspace.Exporter().ExportSitesAsCSV({}, folder.File("sites.csv")));
    ASSERT_TRUE(workspace.Exporter().ExportSitesAsJsonLines(folder.File("sites.jsonl")));
    EXPECT_EQ(ReadWholeFile(folder.File("links.csv")).rfind("\xEF\xBB\xBFurl,", 0), 0u);
    EXPECT_EQ(ReadWholeFile(folder.File("sites.csv")).rfind("url,", 0), 0u);

    // Results: a record per result and page, an object per result with its pages.
    std::vector<std::pair<std::string, std::string>> pairs;
    // The expected CSV records are one per result and source page, in ForEachSource order, with
    // the item in field 0 and the page in field 7; the header adds one more record.
    for (std::size_t row = 0; row < results.Count(); ++row)
        results.ForEachSource(row, [&](std::string_view page) { pairs.emplace_back(results.Item(row), page); });
    const TTextExportRead csv = ReadCsvWithPython(folder.File("links.csv"));
    ASSERT_TRUE(csv.ok) << csv.error;
    ASSERT_EQ(csv.records.size(), pairs.size() + 1);
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        EXPECT_EQ(csv.records[i + 1][0], pairs[i].first);
        EXPECT_EQ(csv.records[i + 1][7], pairs[i].second);
    }
    // JSON Lines has one object per result, with its source pages as an array.
    const TTextExportRead lines = ReadJsonLinesWithPython(folder.File("links.jsonl"));
    ASSERT_TRUE(lines.ok) << lines.error;
    ASSERT_EQ(lines.records.size(), results.Count());
    for (std::size_t row = 0; row < results.Count(); ++row) {
        EXPECT_EQ(lines.records[row]["url"], std::string(results.Item(row)));
        EXPECT_EQ(lines.records[row]["category"], results.Category(row));
        EXPECT_EQ(lines.records[row]["sources"].size(), results.SourceCount(row));
    }

    // Sites: the ten fields of the list; the settings a saved session keeps.
    const TTextExportRead sites = ReadCsvWithPython(folder.File("sites.csv"));
    ASSERT_TRUE(sites.ok) << sites.error;
    const TTextExportRead siteLines = ReadJsonLinesWithPython(folder.File("sites.jsonl"));
    ASSERT_TRUE(siteLines.ok) << siteLines.error;
    ASSERT_EQ(sites.records.size(), workspace.SiteList().RowCount() + 1);
    ASSERT_EQ(siteLines.records.size(), workspace.SiteList().RowCount());
    // The ten CSV fields of a site equal the list's cells. The JSON settings object uses its own
    // key names: PageRetry holds AgentRetry and WalkerSiteDepth holds WalkerDefaultDepthSite.
    for (std::size_t i = 0; i < workspace.SiteList().RowCount(); ++i) {
        const auto &cells = workspace.SiteList().Row(i).cells;
        for (std::size_t field = 0; field < 10; ++field)
            EXPECT_EQ(sites.records[i + 1][field], cells[field]) << i << " " << field;
        EXPECT_EQ(siteLines.records[i]["url"], cells[0]);
        EXPECT_EQ(siteLines.records[i]["status"], cells[9]);
        const TSiteWalkerCapabilities &settings = workspace.SiteList().Row(i).site->Capabilities;
        EXPECT_EQ(siteLines.records[i]["settings"]["PageRetry"], settings.AgentRetry);
        EXPECT_EQ(siteLines.records[i]["settings"]["WalkerSiteDepth"], settings.WalkerDefaultDepthSite);
    }
}

TEST_F(ExportsTest, CellsCutAndAddressesLeftAsTextInAnXlsxWorkbookAreLoggedOncePerExport)
{
    SetLanguage(kLanguageEnglish);
    TWorkspace &workspace = harness.Workspace();
    for (int i = 0; i < 3; ++i)
        workspace.AddFoundItem("http://long.example/" + std::to_string(i) + std::string(40000, 'q'),
                               "http://a.example/", 1);
    // An address containing a blank is written as plain text instead of as a link.
    workspace.AddFoundItem("http://odd.example/a b", "http://a.example/", 1);
    const std::size_t before = workspace.Log().Count();
    const std::string path = folder.File("long.xlsx");
    ASSERT_TRUE(workspace.Exporter().ExportResultsAsXLSX(0, path));
    // Two log lines: the count of cut cells, then the count of addresses written as text, which is
    // the three cut ones plus the one with a blank, 4 in all.
    ASSERT_EQ(workspace.Log().Count(), before + 2);
    EXPECT_EQ(workspace.Log().Line(before), "3 cell(s) of the workbook \"" + path +
                                                "\" held more than 32767 characters, the most a cell takes: "
                                                "they were cut.");
    // The three cut addresses and the one with a blank.
    EXPECT_EQ(workspace.Log().Line(before + 1),
              "4 address(es) of the workbook \"" + path +
                  "\" were written as plain text, not as links: Excel takes "
                  "as a link only an http, https, ftp or mailto address of at most 2079 plain ASCII characters, and at "
                  "most 65530 links a sheet.");
    const TXlsxReadBook book = ReadXlsxWithOpenpyxl(path);
    ASSERT_TRUE(book.ok) << book.error;
    EXPECT_EQ(book.sheets[0].Cell(6, 1), ("http://long.example/0" + std::string(40000, 'q')).substr(0, 32767));
    // The fixture's doc.pdf at row 3 is written as a link.
    EXPECT_EQ(book.sheets[0].Link(3, 1), "http://a.example/doc.pdf");
    // Nothing cut and every address a link: nothing logged.
    ASSERT_TRUE(workspace.Exporter().ExportSitesAsXLSX(folder.File("sites.xlsx")));
    EXPECT_EQ(workspace.Log().Count(), before + 2);
}

TEST_F(ExportsTest, AFolderThatTakesNoFilesIsNamedWithItsReason)
{
    SetLanguage(kLanguageEnglish);
    // The subfolder can be read and entered but not written (0555). The temp folder is opened to
    // all (0755), so a user other than its owner can reach the subfolder.
    std::filesystem::create_directory(folder.File("read-only"));
    std::filesystem::permissions(folder.File("read-only"), std::filesystem::perms(0555));
    std::filesystem::permissions(folder.Path(), std::filesystem::perms(0755));
    const std::pair<std::string, std::function<bool(TWorkspace &, const std::string &)>> kExports[] = {
        {folder.File("read-only/r.xlsx"),
         [](TWorkspace &w, const std::string &p) { return w.Exporter().ExportResultsAsXLSX(2, p); }},
        {folder.File("read-only/r.csv"),
         [](TWorkspace &w, const std::string &p) { return w.Exporter().ExportResultsAsCSV({}, p); }},
        {folder.File("read-only/s.jsonl"),
         [](TWorkspace &w, const std::string &p) { return w.Exporter().ExportSitesAsJsonLines(p); }},
        {folder.File("read-only/crawl"),
         [](TWorkspace &w, const std::string &p) { return w.Exporter().ExportHandoff(p); }},
    };
    for (const auto &[path, run] : kExports) {
        SCOPED_TRACE(path);
        // Each export runs as an unprivileged user, so the mode bits apply. It must return false
        // and show the permission-denied reason for the path it was given.
        EXPECT_TRUE(RunAsUnprivilegedUser([&, &path = path, &run = run] {
            return !run(harness.Workspace(), path) && !harness.UI().dialogs.empty() &&
                   harness.UI().dialogs.back().content.rfind(
                       "The file \"" + path + "\" could not be written: permission denied.", 0) == 0;
        }));
    }
    // Write permission is given back so the folder can be checked, and later removed; it must
    // still be empty.
    std::filesystem::permissions(folder.File("read-only"), std::filesystem::perms(0755));
    EXPECT_TRUE(std::filesystem::is_empty(folder.File("read-only")));
}

class HandoffExportTest : public ExportsTest {
protected:
    // exclusion refers to the shared URL exclusion rule list, so it is cleared after each test to
    // keep these rules out of later ones.
    void TearDown() override { exclusion.Clear(); }
    TManagedRegEx &exclusion = RuleList(TRuleListId::URLExclusionList);
};

TEST_F(HandoffExportTest, WritesSeedsAndFiltersAndLogsWhatItLeftAsComments)
{
    SetLanguage(kLanguageEnglish);
    exclusion.Clear();
    // Two enabled URL rules. The first is written as a "-" line. The second uses a POSIX class
    // that JavaPatternOf gives a reason against, so the hand-off keeps it only as a comment.
    const std::pair<const char *, const char *> kRules[] = {{"Trackers", "(?i)tracker\\.example"},
                                                            {"Digits", "[[:digit:]]+\\.gif"}};
    for (const auto &[name, expression] : kRules) {
        TRuleRow rule;
        rule[kColumnRE] = expression;
        rule[kColumnNAE] = rule[kColumnNAF] = name;
        rule[kColumnAT] = "U";
        rule[kColumnEN] = "1";
        exclusion.AppendRow(rule);
    }
    // The option for the URL filter's mode is set to 2 for this export.
    harness.Set("FinderURLIEMode", std::int32_t{2});
    const std::size_t before = harness.Workspace().Log().Count();
    // Into a folder the chooser gives.
    harness.UI().files.push_back(folder.File("crawl-conf"));
    ASSERT_TRUE(harness.Workspace().Exporter().ExportHandoff());
    EXPECT_TRUE(harness.UI().choices.back().folder);
    EXPECT_EQ(harness.UI().choices.back().title, "Seeds and URL filters: the folder to write them to");
    // The seeds are one site per line, ending in LF rather than the CRLF of the text exports.
    EXPECT_EQ(ReadWholeFile(folder.File("crawl-conf/seeds.txt")),
              "http://a.example/\nhttp://b.example/\nhttp://c.example/\n");
    const std::string filter = ReadWholeFile(folder.File("crawl-conf/regex-urlfilter.txt"));
    EXPECT_NE(filter.find("\n-(?i)tracker\\.example\n"), std::string::npos) << filter;
    // The filter ends with the line "-.", whose pattern matches any address.
    EXPECT_EQ(filter.substr(filter.size() - 4), "\n-.\n") << filter;
    const std::string reason = JavaPatternOf("[[:digit:]]+\\.gif").reason;
    ASSERT_FALSE(reason.empty());
    // Two log lines: the summary counts of seeds, rules written and rules left as comments, then
    // the reason for the one rule left.
    ASSERT_EQ(harness.Workspace().Log().Count(), before + 2);
    EXPECT_EQ(harness.Workspace().Log().Line(before),
              "Seeds and URL filters written to \"" + folder.File("crawl-conf") +
                  "\": 3 seed(s), 1 rule(s) written, 1 rule(s) left as comments.");
    EXPECT_EQ(harness.Workspace().Log().Line(before + 1),
              "Rule \"Digits\" ([[:digit:]]+\\.gif) is only a comment in the URL filter: " + reason + ".");
    // Cancelled: nothing asked of the disk.
    EXPECT_FALSE(harness.Workspace().Exporter().ExportHandoff());
    EXPECT_EQ(harness.Workspace().Log().Count(), before + 2);
}

TEST_F(HandoffExportTest, OptionsGivenForTheRunDecideTheFilterAsTheyDecideTheWalk)
{
    // A run option limits AcceptedTypes to "web|dir". With it set, the filter must equal one built
    // from the sites given that setting; without it, the filter differs.
    TRunOptions runOptions;
    TRunOptions::TRefusal refusal;
    ASSERT_TRUE(runOptions.Set(harness.Options(), {{"AcceptedTypes", "web|dir"}}, refusal));
    harness.Workspace().SetRunOptions(&runOptions);
    ASSERT_TRUE(harness.Workspace().Exporter().ExportHandoff(folder.File("run")));
    // Clearing the run options goes back to the sites' own settings for the second hand-off.
    harness.Workspace().SetRunOptions(nullptr);
    ASSERT_TRUE(harness.Workspace().Exporter().ExportHandoff(folder.File("own")));

    // The session is built by hand from the sites, the filter mode, the inclusion and exclusion
    // lists, and the extension catalogue, so HandoffUrlFilter gives the expected text.
    THandoffSession expected;
    expected.sites = harness.Workspace().SiteList().Sites(false);
    for (auto &site : expected.sites)
        site.settings.AcceptedTypes = "web|dir";
    expected.urlFilterMode = harness.Options().Integer(Opt::FinderURLIEMode);
    expected.urlInclusion = &RuleList(TRuleListId::URLInclusionList);
    expected.urlExclusion = &exclusion;
    expected.catalogue = ExtensionManager();
    const std::string run = ReadWholeFile(folder.File("run/regex-urlfilter.txt"));
    EXPECT_EQ(run, HandoffUrlFilter(expected));
    EXPECT_NE(run, ReadWholeFile(folder.File("own/regex-urlfilter.txt")));
    // The sites keep their own settings.
    EXPECT_NE(harness.Workspace().SiteList().Row(0).site->Capabilities.AcceptedTypes, "web|dir");
}

TEST_F(HandoffExportTest, TheDialogNamesTheFileOfTheFolderThatCouldNotBeWritten)
{
    SetLanguage(kLanguageEnglish);
    // A folder in place of regex-urlfilter.txt makes that file unwritable. The dialog must name
    // that file inside the hand-off folder, not the folder itself.
    std::filesystem::create_directories(folder.File("conf/regex-urlfilter.txt"));
    const std::size_t before = harness.Workspace().Log().Count();
    EXPECT_FALSE(harness.Workspace().Exporter().ExportHandoff(folder.File("conf")));
    EXPECT_EQ(harness.UI().dialogs.back().instruction, "Unable to save file !");
    EXPECT_EQ(harness.UI().dialogs.back().content.rfind("The file \"" + folder.File("conf/regex-urlfilter.txt") +
                                                            "\" could not be written: it is a folder.",
                                                        0),
              0u)
        << harness.UI().dialogs.back().content;
    // The failed hand-off leaves no seeds file and adds no log line.
    EXPECT_FALSE(std::filesystem::exists(folder.File("conf/seeds.txt")));
    EXPECT_EQ(harness.Workspace().Log().Count(), before);
}

}  // namespace
