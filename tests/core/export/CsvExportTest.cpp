/*
 * Tests the CSV writer: CsvField's quoting and CsvRecord's joining, then whole results and site
 * exports written through a text sink. Each export is saved to a temporary folder and read back by
 * ReadCsvWithPython, so its records are checked by a separate parser as well as in the raw bytes.
 * The fixture adds two sites and four found items whose fields hold a comma, quotes, a CR LF and a
 * Latin-1 byte.
 */
#include "core/export/CsvExport.h"
#include "core/export/ReportTables.h"
#include "support/TextExportReader.h"
#include "support/WorkspaceHarness.h"

#include <gtest/gtest.h>

using namespace skiffmark;
using namespace skiffmark::test;

namespace {

using TRecords = std::vector<std::vector<std::string>>;

TEST(CsvFieldTest, QuotedOnlyWhenItMustBe)
{
    // A field is quoted only when it holds a comma, a double quote or a line break, and inner
    // quotes are doubled. Bytes that are not valid UTF-8 are re-encoded as if they were Latin-1.
    // Semicolons and single quotes pass through untouched.
    const std::pair<std::string, std::string> kCases[] = {
        {"http://a.example/x", "http://a.example/x"},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\r\nlines", "\"two\r\nlines\""},
        {"line\nfeed", "\"line\nfeed\""},
        {"caf\xE9", "caf\xC3\xA9"},  // a byte that is not UTF-8, read as Latin-1
        {"", ""},
        {"semi;colon and 'single'", "semi;colon and 'single'"},
    };
    for (const auto &[text, field] : kCases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(CsvField(text), field);
    }
    // Fields are joined by commas and each record ends with CR LF, so an empty last field leaves a
    // trailing comma.
    EXPECT_EQ(CsvRecord({"a", "b,c", ""}), "a,\"b,c\",\r\n");
}

class CsvExportTest : public testing::Test {
protected:
    void SetUp() override
    {
        harness.Add("http://a.example/");
        harness.Add("http://b.example/");
        TWorkspace &workspace = harness.Workspace();
        workspace.AddFoundItem("http://a.example/doc.pdf", "http://a.example/", 35);
        // A second page for the same URL adds a source to the existing result rather than a new
        // result. That is why three results give four records below.
        workspace.AddFoundItem("http://a.example/doc.pdf", "http://b.example/x,y", 35);
        workspace.AddFoundItem("mailto:me@mail.example", "http://b.example/\"q\"", 9);
        workspace.AddFoundItem("https://secure.example/caf\xE9.zip", "http://a.example/\r\nodd", 56);
    }

    // Collects every piece the sink receives into one string, saves it as export.csv and returns
    // it. A test can then check both the raw bytes and the parsed records.
    std::string Write(const std::function<void(const TTextSink &)> &write)
    {
        std::string text;
        write([&](std::string_view piece) { text.append(piece); });
        WriteWholeFile(folder.File("export.csv"), text);
        return text;
    }

    TRecords ReadBack()
    {
        // A parse failure fails the test and yields no records, so the comparison that follows
        // also fails.
        const TTextExportRead read = ReadCsvWithPython(folder.File("export.csv"));
        EXPECT_TRUE(read.ok) << read.error;
        return read.ok ? read.records.get<TRecords>() : TRecords();
    }

    TWorkspaceHarness harness;
    TTempDirectory folder;
};

TEST_F(CsvExportTest, ResultsOneRecordPerResultAndPage)
{
    std::size_t told = 0;
    const std::string text = Write(
        [&](const TTextSink &sink) { WriteResultsCsv(harness.Workspace().Results(), sink, {}, [&] { ++told; }); });
    EXPECT_EQ(told, 3u);  // once per result
    // No link was checked: the status fields say so, the others are empty.
    const std::vector<std::string> unchecked = {"not-checked", "", "", "", "", "", ""};
    TRecords expected = {
        {"url", "category", "protocol", "type", "host", "domain", "tld", "source", "status", "status_code", "final_url",
         "hops", "content_type", "content_length", "response_ms"},
        {"http://a.example/doc.pdf", "35", "http", "bitmap", "a.example", "a.example", "example", "http://a.example/"},
        {"http://a.example/doc.pdf", "35", "http", "bitmap", "a.example", "a.example", "example",
         "http://b.example/x,y"},
        {"mailto:me@mail.example", "9", "mailto", "", "mail.example", "mail.example", "example",
         "http://b.example/\"q\""},
        {"https://secure.example/caf\xC3\xA9.zip", "56", "https", "comp", "secure.example", "secure.example", "example",
         "http://a.example/\r\nodd"},
    };
    // Appends the seven status fields to each data record, leaving the header record as it is.
    for (std::size_t record = 1; record < expected.size(); ++record)
        expected[record].insert(expected[record].end(), unchecked.begin(), unchecked.end());
    EXPECT_EQ(ReadBack(), expected);
    // Records end with CR LF; no byte-order mark unless asked.
    EXPECT_EQ(text.substr(0, 4), "url,");
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    // The source holding a comma is quoted, and the status fields follow it directly.
    EXPECT_NE(text.find("\"http://b.example/x,y\",not-checked,,,,,,\r\n"), std::string::npos);
}

TEST_F(CsvExportTest, SitesEveryFieldOfTheSiteTableAndTheByteOrderMark)
{
    std::vector<std::vector<std::string>> rows;
    // Copies the site list's cells, so the table and the expected records start from the same
    // strings.
    for (std::size_t i = 0; i < harness.Workspace().SiteList().RowCount(); ++i) {
        const auto &cells = harness.Workspace().SiteList().Row(i).cells;
        rows.emplace_back(cells.begin(), cells.end());
    }
    const TSiteTable table(rows);
    TCsvOptions options;
    // When asked for, the three-byte mark comes before the header.
    options.byteOrderMark = true;
    const std::string text = Write([&](const TTextSink &sink) { WriteSitesCsv(table, sink, options); });
    EXPECT_EQ(text.substr(0, 3), "\xEF\xBB\xBF");
    const TRecords read = ReadBack();
    // Three records: the header plus one record for each of the two sites.
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0], (std::vector<std::string>{"url", "level", "links", "pages", "urls", "min_time", "avg_time",
                                                 "max_time", "scan", "status"}));
    EXPECT_EQ(read[1], rows[0]);
    EXPECT_EQ(read[2], rows[1]);
    EXPECT_EQ(read[2][0], "http://b.example/");
}

}  // namespace
