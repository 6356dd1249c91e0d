// The export kinds for today's programs (.xlsx, CSV, JSON Lines) and the
// hand-off, read back with independent readers and compared with the .xls and
// text exports of the same walk.
#include "RunCli.h"
#include "core/text/StringUtil.h"
#include "support/TempHive.h"
#include "support/TestSite.h"
#include "support/TextExportReader.h"
#include "support/XlsReader.h"
#include "support/XlsxReader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

using namespace skiffmark;
using namespace skiffmark::test;

namespace {

// The lines of a text export (CR LF after each).
std::vector<std::string> TextLines(const std::string &text)
{
    std::vector<std::string> lines;
    // Split cuts the text at each LF, and each piece then loses one trailing CR if it ends with
    // one, so the pieces "a\r" and "b\r" become "a" and "b"; a piece with no CR is kept whole.
    for (const auto &line : Split(text, '\n', false))
        lines.push_back(line.substr(0, line.size() - (!line.empty() && line.back() == '\r' ? 1 : 0)));
    return lines;
}

// The value of element in the site block of a session file.
std::string SessionValue(const std::string &session, const std::string &element)
{
    const auto open = session.find("<" + element + ">");
    // The close tag is searched from the open tag on; when open is npos, a find from npos also
    // returns npos, so both misses reach the check below.
    const auto close = session.find("</" + element + ">", open);
    if (open == std::string::npos || close == std::string::npos)
        return "no such element";
    // The value starts after "<", the element name and ">", which is two characters more than the
    // name; for "<A>5</A>" open is 0 and close is 4, so the value starts at 3 with length 4 - 0 -
    // 1 - 2 = 1, giving "5". Only the first occurrence in the session is read.
    return session.substr(open + element.size() + 2, close - open - element.size() - 2);
}

// Reads the .xls with xlrd and the .xlsx with openpyxl, then requires the same sheet count and,
// sheet by sheet, equal names and equal cells. The ASSERTs here end only this helper and not the
// calling test, so a reader failure skips the cell checks for this pair alone.
void ExpectSameCells(const std::string &xlsPath, const std::string &xlsxPath)
{
    const TXlsReadBook xls = ReadXlsWithXlrd(xlsPath);
    const TXlsxReadBook xlsx = ReadXlsxWithOpenpyxl(xlsxPath);
    ASSERT_TRUE(xls.ok) << xls.error;
    ASSERT_TRUE(xlsx.ok) << xlsx.error;
    ASSERT_EQ(xlsx.sheets.size(), xls.sheets.size());
    for (std::size_t i = 0; i < xls.sheets.size(); ++i) {
        SCOPED_TRACE(xls.sheets[i].name);
        EXPECT_EQ(xlsx.sheets[i].name, xls.sheets[i].name);
        EXPECT_EQ(xlsx.sheets[i].cells, xls.sheets[i].cells);
        // Without this, two books that both came out empty would pass as equal.
        EXPECT_FALSE(xls.sheets[i].cells.empty());
    }
}

// Each link of the detailed report with its pages, in order.
std::vector<std::pair<std::string, std::vector<std::string>>> DetailedRows(const TXlsReadSheet &sheet)
{
    // Data rows start at row index 3; column 1 holds the link, and its pages run from column 7
    // rightward until the first empty cell or the last column, so a link with two pages yields a
    // list of two.
    std::vector<std::pair<std::string, std::vector<std::string>>> rows;
    for (int row = 3; row < sheet.rows; ++row) {
        std::vector<std::string> pages;
        for (int column = 7; column < sheet.columns && !sheet.Cell(row, column).empty(); ++column)
            pages.push_back(sheet.Cell(row, column));
        rows.emplace_back(sheet.Cell(row, 1), pages);
    }
    return rows;
}

// Renders a JSON value the way the CSV holds it: null becomes an empty string, a string its
// unquoted text, and anything else its JSON text, so the number 200 gives "200" and true gives
// "true".
std::string TextOf(const nlohmann::ordered_json &value)
{
    return value.is_null() ? std::string() : value.is_string() ? value.get<std::string>() : value.dump();
}

TEST(ExportKindsTest, EachNewKindHoldsWhatTheXlsAndTextExportsOfTheSameWalkHold)
{
    TTempDirectory directory;
    TTestSite site;
    // The root links a page, a page whose name holds a comma so the CSV must quote it, an image, a
    // mailto link and a link to another host, giving several kinds of link in one walk.
    site.Html("/", "<a href=\"a.html\">a</a><a href=\"b,c.html\">comma</a><img src=\"pic.png\">"
                   "<a href=\"mailto:me@example.org\">m</a><a href=\"http://elsewhere.example/x\">x</a>");
    // doc.pdf is never registered on the site, and b,c.html is linked a second time so that one
    // link has more than one page.
    site.Html("/a.html", "<a href=\"/\">back</a><a href=\"doc.pdf\">doc</a><a href=\"b,c.html\">again</a>");
    site.Html("/b,c.html", "<a href=\"a.html\">a</a>");
    site.Start();
    const std::string handoff = directory.File("crawl/conf");
    std::string exports;
    // Each kind with the base name of its file; the program adds the extension, so sites-xls and
    // sites-xlsx land in sites.xls and sites.xlsx and ExpectSameCells can pair them by base name,
    // while sites-csv, sites-jsonl and sites-txt share the base but not the extension.
    const std::pair<const char *, const char *> kExports[] = {
        {"sites-xls", "sites"},         {"sites-xlsx", "sites"}, {"urls-simple-xls", "simple"},
        {"urls-simple-xlsx", "simple"}, {"sites-csv", "sites"},  {"urls-csv=bom", "links"},
        {"sites-jsonl", "sites"},       {"urls-jsonl", "links"}, {"urls-txt", "links"},
        {"sites-txt", "sites"}};
    for (const auto &[kind, file] : kExports)
        exports += std::string(" --export ") + kind + ":" + directory.File(file);
    // Report numbers 0 to 5, each written as both .xls and .xlsx under one base name; report-2 is
    // read below as the detailed report.
    for (int report = 0; report <= 5; ++report) {
        const std::string file = directory.File("report-" + std::to_string(report));
        exports += " --export urls-xls=" + std::to_string(report) + ":" + file;
        exports += " --export urls-xlsx=" + std::to_string(report) + ":" + file;
    }
    // One walk writes every export and the hand-off, so each comparison below is between exports
    // of the same walk; --save walk produces the walk.zolx session read further down.
    const TCliRun run = RunCli("--hive " + directory.File("registry.sqlite") + " walk " + site.URL("/") +
                               " --set Language=0 --set WalkerDefaultDepthSite=0 --save " + directory.File("walk") +
                               exports + " --export handoff:" + handoff);
    ASSERT_EQ(run.exitCode, 0) << run.output;

    // Workbooks: the cells of the .xls, sheet by sheet.
    for (const std::string name :
         {"sites", "simple", "report-0", "report-1", "report-2", "report-3", "report-4", "report-5"}) {
        SCOPED_TRACE(name);
        ExpectSameCells(directory.File(name + ".xls"), directory.File(name + ".xlsx"));
    }
    const TXlsxReadBook sitesBook = ReadXlsxWithOpenpyxl(directory.File("sites.xlsx"));
    ASSERT_TRUE(sitesBook.ok) << sitesBook.error;
    // Rows above A4 stay frozen, and the first data row, index 3, carries the site root as a
    // hyperlink in column 1.
    EXPECT_EQ(sitesBook.sheets[0].frozenAt, "A4");
    EXPECT_EQ(sitesBook.sheets[0].Link(3, 1), site.URL("/"));

    // The links in the order of the text export, with their pages as the detailed report gives them.
    const std::vector<std::string> links = TextLines(ReadWholeFile(directory.File("links.txt")));
    ASSERT_GE(links.size(), 6u);
    const TXlsReadBook detailed = ReadXlsWithXlrd(directory.File("report-2.xls"));
    ASSERT_TRUE(detailed.ok) << detailed.error;
    const auto rows = DetailedRows(detailed.sheets[0]);
    // One detailed row per text line lets index i address the same link in both.
    ASSERT_EQ(rows.size(), links.size());

    const std::string csvText = ReadWholeFile(directory.File("links.csv"));
    // rfind with position 0 can only match at the start, so this checks that the CSV begins with
    // the UTF-8 mark that urls-csv=bom asks for.
    EXPECT_EQ(csvText.rfind("\xEF\xBB\xBF", 0), 0u);
    const TTextExportRead csv = ReadCsvWithPython(directory.File("links.csv"));
    ASSERT_TRUE(csv.ok) << csv.error;
    const TTextExportRead lines = ReadJsonLinesWithPython(directory.File("links.jsonl"));
    ASSERT_TRUE(lines.ok) << lines.error;
    ASSERT_EQ(lines.records.size(), links.size());
    // The first CSV record is the header; by its order, fields[0] to fields[7] here and fields[8]
    // and fields[9] in the broken-links test are url through source, status and status_code.
    EXPECT_EQ(csv.records[0],
              nlohmann::ordered_json::parse(
                  R"(["url","category","protocol","type","host","domain","tld","source","status",)"
                  R"("status_code","final_url","hops","content_type","content_length","response_ms"])"));
    // Starts past the header and advances across all links, since the CSV has one record per link
    // and page pair rather than one per link.
    std::size_t record = 1;
    for (std::size_t i = 0; i < links.size(); ++i) {
        SCOPED_TRACE(links[i]);
        const auto &object = lines.records[i];
        EXPECT_EQ(object["url"], links[i]);
        EXPECT_EQ(rows[i].first, links[i]);
        std::vector<std::string> sources;
        for (const auto &source : object["sources"])
            sources.push_back(source.get<std::string>());
        // The JSON object lists the same pages, in the same order, as the detailed report row.
        EXPECT_EQ(sources, rows[i].second);
        // One CSV record per page, each with the fields of the JSON object.
        for (const auto &page : rows[i].second) {
            ASSERT_LT(record, csv.records.size());
            const auto &fields = csv.records[record++];
            EXPECT_EQ(fields[0], links[i]);
            EXPECT_EQ(fields[1], TextOf(object["category"]));
            EXPECT_EQ(fields[2], TextOf(object["protocol"]));
            EXPECT_EQ(fields[3], TextOf(object["type"]));
            EXPECT_EQ(fields[4], TextOf(object["host"]));
            EXPECT_EQ(fields[5], TextOf(object["domain"]));
            EXPECT_EQ(fields[6], TextOf(object["tld"]));
            EXPECT_EQ(fields[7], page);
        }
    }
    // Every CSV record must have been consumed by the loop, so none exists beyond the link and
    // page pairs.
    EXPECT_EQ(record, csv.records.size());
    // The comma in b,c.html makes the CSV wrap that URL in double quotes, seen here in the raw
    // text rather than through the Python reader.
    EXPECT_NE(csvText.find("\"" + site.URL("/b,c.html") + "\""), std::string::npos) << "a comma is quoted";

    // Sites: the row of the .xls, and the settings the saved session keeps.
    const TXlsReadBook sitesXls = ReadXlsWithXlrd(directory.File("sites.xls"));
    ASSERT_TRUE(sitesXls.ok) << sitesXls.error;
    const std::string sitesCsvText = ReadWholeFile(directory.File("sites.csv"));
    // The header line is compared byte for byte, CRLF included, so sites.csv carries no mark
    // before it, unlike links.csv.
    EXPECT_EQ(sitesCsvText.rfind("url,level,links,pages,urls,min_time,avg_time,max_time,scan,status\r\n", 0), 0u);
    const TTextExportRead sitesCsv = ReadCsvWithPython(directory.File("sites.csv"));
    const TTextExportRead sitesLines = ReadJsonLinesWithPython(directory.File("sites.jsonl"));
    ASSERT_TRUE(sitesCsv.ok) << sitesCsv.error;
    ASSERT_TRUE(sitesLines.ok) << sitesLines.error;
    // The header plus one site record in CSV, and a single JSON line with no header.
    ASSERT_EQ(sitesCsv.records.size(), 2u);
    ASSERT_EQ(sitesLines.records.size(), 1u);
    const char *const kSiteFields[] = {"url",      "level",    "links",    "pages", "urls",
                                       "min_time", "avg_time", "max_time", "scan",  "status"};
    // Field number f is compared with column 1 + f of row index 3 in the .xls, so url is column 1
    // and status column 10.
    for (int field = 0; field < 10; ++field) {
        SCOPED_TRACE(kSiteFields[field]);
        EXPECT_EQ(sitesCsv.records[1][field], sitesXls.sheets[0].Cell(3, 1 + field));
        EXPECT_EQ(sitesLines.records[0][kSiteFields[field]], sitesXls.sheets[0].Cell(3, 1 + field));
    }
    const std::string session = ReadWholeFile(directory.File("walk.zolx"));
    // The settings object of the site line must repeat these values as the saved session holds
    // them, TextOf turning numbers into their text.
    for (const char *element : {"PageRetry", "WalkerSiteDepth", "WalkerPageMax"}) {
        SCOPED_TRACE(element);
        EXPECT_EQ(TextOf(sitesLines.records[0]["settings"][element]), SessionValue(session, element));
    }

    // The hand-off: the site as its seed, a filter that drops what no line keeps.
    EXPECT_EQ(ReadWholeFile(handoff + "/seeds.txt"), site.URL("/") + "\n");
    EXPECT_EQ(ReadWholeFile(directory.File("sites.txt")), site.URL("/") + "\r\n");
    const std::string filter = ReadWholeFile(handoff + "/regex-urlfilter.txt");
    // The filter ends with the line "-.", which drops any URL that no earlier line kept.
    EXPECT_EQ(filter.substr(filter.size() - 4), "\n-.\n") << filter;
    EXPECT_NE(filter.find(" from walk.zolx.\n"), std::string::npos) << filter;
    // The summary counts one seed, the walk's single site.
    EXPECT_NE(run.output.find("Seeds and URL filters written to \"" + handoff + "\": 1 seed(s), "), std::string::npos)
        << run.output;
    // Each export told its progress.
    EXPECT_NE(run.output.find("export urls-jsonl " + directory.File("links.jsonl") + ": 100%"), std::string::npos)
        << run.output;
    // Progress lines read "export KIND PATH: 100%", checked above for a file export and here for
    // the hand-off folder.
    EXPECT_NE(run.output.find("export handoff " + handoff + ": 100%"), std::string::npos) << run.output;
}

TEST(ExportKindsTest, AnImportHandsItsSitesOverAndWritesTheSiteKinds)
{
    TTempDirectory directory;
    const std::string hive = "--hive " + directory.File("registry.sqlite");
    // Two URLs, the second with a path, each on its own LF-ended line.
    WriteWholeFile(directory.File("list.txt"), "http://one.example/\nhttp://two.example/start.html\n");
    // The three site kinds share the base name sites and differ only by extension.
    const TCliRun run =
        RunCli(hive + " import " + directory.File("list.txt") + " --quiet --export handoff:" + directory.File("conf") +
               " --export sites-csv=bom:" + directory.File("sites") +
               " --export sites-jsonl:" + directory.File("sites") + " --export sites-xlsx:" + directory.File("sites"));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The hand-off seeds are the imported URLs in file order, LF-ended.
    EXPECT_EQ(ReadWholeFile(directory.File("conf/seeds.txt")), "http://one.example/\nhttp://two.example/start.html\n");
    const TTextExportRead csv = ReadCsvWithPython(directory.File("sites.csv"));
    ASSERT_TRUE(csv.ok) << csv.error;
    // Header plus the two sites, the second at record index 2.
    ASSERT_EQ(csv.records.size(), 3u);
    EXPECT_EQ(csv.records[2][0], "http://two.example/start.html");
    EXPECT_EQ(ReadWholeFile(directory.File("sites.csv")).rfind("\xEF\xBB\xBF", 0), 0u);
    const TTextExportRead lines = ReadJsonLinesWithPython(directory.File("sites.jsonl"));
    ASSERT_TRUE(lines.ok) << lines.error;
    // JSON Lines has no header, so record 0 is the first site.
    ASSERT_EQ(lines.records.size(), 2u);
    EXPECT_EQ(lines.records[0]["url"], "http://one.example/");
    const TXlsxReadBook book = ReadXlsxWithOpenpyxl(directory.File("sites.xlsx"));
    ASSERT_TRUE(book.ok) << book.error;
    // Row index 4 is the second site, one below the first data row at index 3 seen in the walk
    // test.
    EXPECT_EQ(book.sheets[0].Cell(4, 1), "http://two.example/start.html");

    // An import has no links to export.
    const TCliRun links =
        RunCli(hive + " import " + directory.File("list.txt") + " --export urls-csv:" + directory.File("links"));
    EXPECT_EQ(links.exitCode, 2) << links.output;
    EXPECT_NE(links.output.find("sites-* "), std::string::npos) << links.output;
    EXPECT_FALSE(std::filesystem::exists(directory.File("links.csv")));
}

// The broken links of a walk are those the CSV export calls broken, each with
// its pages; the run's --set turns the checks on for the walk's sites.
TEST(ExportKindsTest, BrokenLinksOfAWalkWithTheChecksTurnedOnForTheRun)
{
    TTempDirectory directory;
    TTestSite site;
    // The root links a page, a page that answers 404 and a mailto link; a.html links the 404 page
    // again and a zip the site does not serve.
    site.Html("/", "<a href=\"a.html\">a</a><a href=\"gone.html\">gone</a><a href=\"mailto:me@example.org\">m</a>");
    site.Html("/a.html", "<a href=\"gone.html\">gone again</a><a href=\"file.zip\">zip</a>");
    site.Page("/gone.html", {404, "gone"});
    site.Start();
    // CheckCollectedLinks=true is given for this run only, with AgentSpeedFactor=0 beside it.
    const TCliRun run = RunCli("--hive " + directory.File("registry.sqlite") + " walk " + site.URL("/") +
                               " --quiet --set Language=0 --set WalkerDefaultDepthSite=0 --set AgentSpeedFactor=0"
                               " --set CheckCollectedLinks=true --save " +
                               directory.File("walk") + " --export broken-txt:" + directory.File("broken") +
                               " --export urls-csv:" + directory.File("links"));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The option is the run's own: taken as a boolean, and not kept with the saved sites.
    EXPECT_EQ(SessionValue(ReadWholeFile(directory.File("walk.zolx")), "CheckCollectedLinks"), "False");
    // A value that is not a boolean stops the walk with exit code 2 and a message naming both the
    // value and the option.
    const TCliRun refused = RunCli("--hive " + directory.File("registry.sqlite") + " walk " + site.URL("/") +
                                   " --set Language=0 --set CheckCollectedLinks=maybe");
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_NE(refused.output.find("'maybe' is not a value for option CheckCollectedLinks"), std::string::npos)
        << refused.output;

    const TTextExportRead csv = ReadCsvWithPython(directory.File("links.csv"));
    ASSERT_TRUE(csv.ok) << csv.error;
    // Each broken link as "link TAB" and the code its status text begins with, then its pages.
    std::vector<std::string> expected;
    std::string previous;
    for (std::size_t record = 1; record < csv.records.size(); ++record) {
        const auto &fields = csv.records[record];
        const std::string status = fields[8];
        const std::string code = fields[9];
        const bool failed =
            status != "http" && status != "not-checked" && status != "pending" && status != "mail-well-formed";
        if (!failed && !(status == "http" && code >= "400"))
            continue;
        // Records of one link are consecutive, so a link line "URL TAB code" is added only when
        // the URL changes, followed by one "TAB page" line per record.
        if (fields[0] != previous)
            expected.push_back(fields[0].get<std::string>() + "\t" + code);
        previous = fields[0];
        expected.push_back("\t" + fields[7].get<std::string>());
    }
    std::vector<std::string> written;
    // Written lines are brought to the same shape: a page line starts with TAB and is kept as is;
    // a link line keeps the URL and the TAB, plus the three characters after it only if they start
    // with a digit, so a status text such as "URL\t404 Not Found" becomes "URL\t404".
    for (const auto &line : TextLines(ReadWholeFile(directory.File("broken.txt")))) {
        // Blank lines take no part in the comparison.
        if (line.empty())
            continue;
        const std::size_t tab = line.find('\t');
        const bool page = tab == 0;
        const std::string code = line.substr(tab + 1, 3);
        written.push_back(page ? line : line.substr(0, tab + 1) + (code[0] >= '0' && code[0] <= '9' ? code : ""));
    }
    EXPECT_EQ(written, expected);
}

TEST(ExportKindsTest, TheHelpTheManualPageAndTheReadmeNameEveryKind)
{
    const TCliRun help = RunCli("--help");
    ASSERT_EQ(help.exitCode, 0);
    // The manual page and README come from the source tree at SKIFFMARK_SOURCE_DIR, and an empty
    // read fails the test before any search.
    const std::string manual = ReadWholeFile(SKIFFMARK_SOURCE_DIR "/docs/man/skiffmark-cli.1");
    const std::string readme = ReadWholeFile(SKIFFMARK_SOURCE_DIR "/README.md");
    ASSERT_FALSE(manual.empty());
    ASSERT_FALSE(readme.empty());
    TTempDirectory directory;
    const std::string hive = "--hive " + directory.File("registry.sqlite");
    // As --export takes them, with their arguments.
    const char *const kKinds[] = {"sites-txt",       "urls-txt",    "sites-xml",     "urls-xml",         "sites-xls",
                                  "urls-simple-xls", "urls-xls=2",  "sites-xlsx",    "urls-simple-xlsx", "urls-xlsx=2",
                                  "sites-csv",       "urls-csv",    "sites-csv=bom", "urls-csv=bom",     "sites-jsonl",
                                  "urls-jsonl",      "sites-htf=0", "urls-htf=1,0",  "handoff",          "broken-txt",
                                  "urls-xls=6"};
    // Kinds are written as --export takes them, with an argument where the kind needs one.
    for (const std::string kind : kKinds) {
        SCOPED_TRACE(kind);
        // Only the part before '=' is looked for in the documents, so urls-xls=2 and urls-xls=6
        // both check urls-xls.
        const std::string name = kind.substr(0, kind.find('='));
        EXPECT_NE(help.output.find(name), std::string::npos);
        // The manual page writes each hyphen as \-, so the name is searched in that form; the
        // README must show it right after a backquote.
        EXPECT_NE(manual.find(ReplaceAll(name, "-", "\\-")), std::string::npos);
        EXPECT_NE(readme.find("`" + name), std::string::npos);
        // The program takes it: what stops this walk is that it has nothing to walk.
        const TCliRun run = RunCli(hive + " walk --set Language=0 --export " + kind + ":" + directory.File("x"));
        // Exit code 2 with "nothing to walk" shows the export itself parsed, whereas a refused
        // export says "is not an export", as in the loop below.
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.output.find("nothing to walk"), std::string::npos) << run.output;
    }
    // Refused forms: an unknown argument, an argument for kinds that take none, and urls-xlsx with
    // no report number.
    for (const char *bad : {"urls-csv=utf8", "sites-jsonl=1", "handoff=1", "urls-xlsx", "sites-xlsx=1"}) {
        SCOPED_TRACE(bad);
        const TCliRun run =
            RunCli(hive + " walk --set Language=0 --export " + std::string(bad) + ":" + directory.File("x"));
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.output.find("is not an export"), std::string::npos) << run.output;
    }
}

}  // namespace
