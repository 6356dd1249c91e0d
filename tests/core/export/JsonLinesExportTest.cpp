/*
 * Writes the workspace's results and sites as JSON Lines through a text sink and checks what a
 * Python reader parses back from the saved file: one object per line, valid UTF-8, fields in a
 * fixed order and site settings with their types. The fixture adds two sites and three found
 * items, two of which share one address. Write is the path every test takes: it calls the writer,
 * keeps the raw text for byte checks, saves it to a temporary file and returns the parsed records.
 */
#include "core/export/JsonLinesExport.h"
#include "core/export/ReportTables.h"
#include "core/text/Cp1252.h"
#include "support/TextExportReader.h"
#include "support/WorkspaceHarness.h"

#include <gtest/gtest.h>

using namespace skiffmark;
using namespace skiffmark::test;

namespace {

class JsonLinesExportTest : public testing::Test {
protected:
    void SetUp() override
    {
        harness.Add("http://a.example/");
        harness.Add("http://b.example/");
        TWorkspace &workspace = harness.Workspace();
        // The same address found again from a second page adds a source to the existing result
        // rather than a second result, which is why the export holds two records.
        workspace.AddFoundItem("http://a.example/doc.pdf", "http://a.example/", 35);
        workspace.AddFoundItem("http://a.example/doc.pdf", "http://b.example/x", 35);
        // A page in Latin-1 gave a link holding the byte E9, and one with a control character.
        workspace.AddFoundItem("javascript:go('caf\xE9\x01')", "http://a.example/men\xFC", 0);
    }

    // The sink lambda appends each piece in order, so text ends up holding the whole export
    // exactly as written. EXPECT is used rather than ASSERT because gtest's fatal assertions only
    // work in functions returning void, and this helper returns the records.
    nlohmann::ordered_json Write(const std::function<void(const TTextSink &)> &write, std::string &text)
    {
        write([&](std::string_view piece) { text.append(piece); });
        WriteWholeFile(folder.File("export.jsonl"), text);
        const TTextExportRead read = ReadJsonLinesWithPython(folder.File("export.jsonl"));
        EXPECT_TRUE(read.ok) << read.error;
        return read.records;
    }

    TWorkspaceHarness harness;
    TTempDirectory folder;
};

TEST_F(JsonLinesExportTest, ResultsOneObjectPerResultInValidUtf8)
{
    std::string text;
    const auto read =
        Write([&](const TTextSink &sink) { WriteResultsJsonLines(harness.Workspace().Results(), sink); }, text);
    // Three found items but only two results: the two doc.pdf entries merge into one result with
    // two sources.
    ASSERT_EQ(read.size(), 2u);
    // dump() of an ordered_json keeps key order, so this also checks field order. A result that
    // has not been checked has null for every response field.
    EXPECT_EQ(read[0].dump(), R"({"url":"http://a.example/doc.pdf","category":35,"protocol":"http","type":"bitmap",)"
                              R"("host":"a.example","domain":"a.example","tld":"example",)"
                              R"("sources":["http://a.example/","http://b.example/x"],)"
                              R"("status":"not-checked","status_code":null,"final_url":null,"hops":null,)"
                              R"("content_type":null,"content_length":null,"response_ms":null})");
    // The bytes E9 and FC read as Latin-1: the characters \u00e9 and \u00fc.
    EXPECT_EQ(read[1]["url"], "javascript:go('caf\xC3\xA9\x01')");
    // A javascript: address does not map to a known protocol, and its category is the 0 it was
    // added with.
    EXPECT_EQ(read[1]["protocol"], "unknown");
    EXPECT_EQ(read[1]["category"], 0);
    EXPECT_EQ(read[1]["sources"][0], "http://a.example/men\xC3\xBC");
    EXPECT_TRUE(IsValidUtf8(text));
    // The raw text must carry the 0x01 byte as the JSON escape, not as a raw control byte.
    EXPECT_NE(text.find("\\u0001"), std::string::npos);  // control characters escaped
    // Exactly one newline per record, so every record, the last one included, ends with a newline
    // and none spans two lines.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
}

TEST_F(JsonLinesExportTest, SitesTheirCellsAndTheSettingsTheSessionFileKeeps)
{
    std::vector<std::vector<std::string>> rows;
    for (std::size_t i = 0; i < harness.Workspace().SiteList().RowCount(); ++i) {
        const auto &cells = harness.Workspace().SiteList().Row(i).cells;
        rows.emplace_back(cells.begin(), cells.end());
    }
    // The second site's settings are changed from their defaults so its exported values can be
    // told apart from those of the first site.
    std::vector<TSessionSite> records = harness.Workspace().SiteList().Sites(false);
    records[1].settings.WalkerDefaultDepthSite = 0;
    records[1].settings.AcceptedTypes = "bitmap|dir";
    std::size_t told = 0;
    std::string text;
    const auto read = Write(
        [&](const TTextSink &sink) { WriteSitesJsonLines(TSiteTable(rows), records, sink, [&] { ++told; }); }, text);
    // The callback runs once for each site written.
    EXPECT_EQ(told, 2u);
    ASSERT_EQ(read.size(), 2u);
    const char *const fields[] = {"url",      "level",    "links",    "pages", "urls",
                                  "min_time", "avg_time", "max_time", "scan",  "status"};
    for (std::size_t site = 0; site < 2; ++site) {
        for (std::size_t i = 0; i < std::size(fields); ++i) {
            SCOPED_TRACE(fields[i]);
            // The first ten keys follow the site table's column order, so field i must equal cell
            // i of the same row.
            EXPECT_EQ(read[site][fields[i]], rows[site][i]);
        }
    }
    // Every option a session file keeps with a site, under its element name and typed.
    std::vector<std::string> elements;
    ForEachSiteOption(records[1].settings,
                      [&](std::string_view element, const TSiteOptionValue &) { elements.emplace_back(element); });
    std::vector<std::string> keys;
    for (const auto &[key, value] : read[1]["settings"].items())
        keys.push_back(key);
    // Key order in the settings object must match the order in which ForEachSiteOption visits the
    // options.
    EXPECT_EQ(keys, elements);
    EXPECT_EQ(keys.size(), 40u);
    EXPECT_EQ(read[1]["settings"]["RobotsMode"], records[1].settings.RobotsMode);
    EXPECT_EQ(read[1]["settings"]["RobotsAgentToken"], records[1].settings.RobotsAgentToken);
    EXPECT_EQ(read[1]["settings"]["WalkerSiteDepth"], 0);
    // Element names need not match the member names: WalkerSiteDepth carries
    // WalkerDefaultDepthSite, and SiteSecured carries AgentHandleSSL.
    EXPECT_EQ(read[0]["settings"]["WalkerSiteDepth"], records[0].settings.WalkerDefaultDepthSite);
    EXPECT_EQ(read[1]["settings"]["AcceptedTypes"], "bitmap|dir");
    EXPECT_EQ(read[1]["settings"]["SiteSecured"], records[1].settings.AgentHandleSSL);
    EXPECT_TRUE(read[1]["settings"]["SiteSecured"].is_boolean());
    EXPECT_TRUE(read[1]["settings"]["SiteMaximumRedirects"].is_number_integer());
    // The shorter list ends it.
    records.pop_back();
    std::string shorter;
    // Written without the callback, and with one fewer record than table rows, the output stops
    // after one line.
    EXPECT_EQ(
        Write([&](const TTextSink &sink) { WriteSitesJsonLines(TSiteTable(rows), records, sink); }, shorter).size(),
        1u);
}

}  // namespace
