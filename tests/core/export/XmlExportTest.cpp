/*
 * Checks the XML exporters for the site table and the result store. Each test either compares the
 * whole output string with the expected text, or writes the output to a temporary file and parses
 * it back with expat. Collect turns a callback into a text sink, so each test can hand
 * WriteSitesXml or WriteResultsXml the sink it needs. Tests set English first because statuses,
 * types and protocol captions come from the message catalogue, and the result tests keep a walk
 * harness alive for the whole test.
 */
#include "core/export/ReportTables.h"
#include "core/export/XmlExport.h"
#include "core/i18n/Messages.h"
#include "core/results/ResultStore.h"
#include "support/TempHive.h"
#include "support/WalkHarness.h"
#include "support/XmlReader.h"

#include <gtest/gtest.h>

using namespace skiffmark;
using namespace skiffmark::test;

namespace {

// Runs write with a sink that appends every piece it is handed, in order, and returns the joined
// text; the sink refers to the local string, so it is only usable during the call to write.
std::string Collect(const std::function<void(const TTextSink &)> &write)
{
    std::string text;
    write([&](std::string_view piece) { text += piece; });
    return text;
}

// The first row fills every field and uses the characters XML reserves; the second leaves its
// counts and times empty, and the expected text drops those elements entirely while Url, Level,
// Scan and Status stay. Every line ends in CRLF, and '?' and '-' are kept as written.
TEST(XmlExportTest, SitesWithEscapedCellsAndEmptyFieldsLeftOut)
{
    SetLanguage(kLanguageEnglish);
    const TSiteTable table({{"http://a.example/?x=1&y=<2>", "0", "?", "1 / 2", "3", "4ms", "5ms", "6ms",
                             "http://a.example/p?q=\"r\"&s", "terminated"},
                            {"http://b.example/", "1", "", "", "", "", "", "", "-", "queued"}});
    const std::string xml = Collect([&](const TTextSink &sink) { WriteSitesXml(table, sink); });
    EXPECT_EQ(xml, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n<WalkerSiteList>\r\n<Site>\r\n"
                   "<Url>http://a.example/?x=1&amp;y=&lt;2&gt;</Url>\r\n<Level>0</Level>\r\n<Links>?</Links>\r\n"
                   "<Pages>1 / 2</Pages>\r\n<Mails>3</Mails>\r\n<MinRT>4ms</MinRT>\r\n<AvgRT>5ms</AvgRT>\r\n"
                   "<MaxRT>6ms</MaxRT>\r\n<Scan>http://a.example/p?q=&quot;r&quot;&amp;s</Scan>\r\n"
                   "<Status>terminated</Status>\r\n</Site>\r\n<Site>\r\n<Url>http://b.example/</Url>\r\n"
                   "<Level>1</Level>\r\n<Scan>-</Scan>\r\n<Status>queued</Status>\r\n</Site>\r\n"
                   "</WalkerSiteList>\r\n");
}

TEST(XmlExportTest, ResultsWithTheirSourcesInLatin1)
{
    TWalkHarness harness;  // the file-type catalogue names the types
    SetLanguage(kLanguageEnglish);
    TResultStore results;
    // Both calls give the same link with different sources, so the expected output holds a single
    // URI whose SourcesList keeps the sources in the order they were added.
    results.AddFoundItem("http://www.caf\xC3\xA9.example/menu.pdf", "http://p.example/a", 36);
    results.AddFoundItem("http://www.caf\xC3\xA9.example/menu.pdf", "http://p.example/b?c&d", 36);
    // An empty source adds no Source element, leaving an empty SourcesList; the mailto link gets
    // '-' for Host and Type but still has a Domain and TLD.
    results.AddFoundItem("mailto:\xE2\x82\xAC@x.example", "", 9);
    const std::string xml = Collect([&](const TTextSink &sink) { WriteResultsXml(results, sink); });
    // The output declares ISO-8859-1: a character Latin-1 can hold is written as its single byte,
    // and one it cannot hold becomes a decimal character reference.
    EXPECT_EQ(xml, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n<WalkerURLList>\r\n<URI>\r\n"
                   "<URIString>http://www.caf\xE9.example/menu.pdf</URIString>\r\n"
                   "<Type>Bitmap images and bitmap graphic files</Type>\r\n"
                   "<Prototype>HTTP / HyperText Transfer Protocol</Prototype>\r\n"
                   "<Host>www.caf\xE9.example</Host>\r\n<Domain>caf\xE9.example</Domain>\r\n<TLD>example</TLD>\r\n"
                   "<SourcesList>\r\n<Source>http://p.example/a</Source>\r\n"
                   "<Source>http://p.example/b?c&amp;d</Source>\r\n</SourcesList>\r\n"
                   "<Status>not checked</Status>\r\n</URI>\r\n<URI>\r\n"
                   "<URIString>mailto:&#8364;@x.example</URIString>\r\n<Type>-</Type>\r\n"
                   "<Prototype>MAILTO / SMPT command</Prototype>\r\n<Host>-</Host>\r\n<Domain>x.example</Domain>\r\n"
                   "<TLD>example</TLD>\r\n<SourcesList>\r\n</SourcesList>\r\n<Status>not checked</Status>\r\n"
                   "</URI>\r\n</WalkerURLList>\r\n");
}

// One link per case: written is the text expected between the URIString tags, read is what expat
// returns for that element after parsing.
struct TForbiddenCase {
    const char *name;
    std::string link;
    std::string written;  // the link in the document
    std::string read;     // the link as a reader takes it
};

TEST(XmlExportTest, CharactersXmlForbidsAreWrittenAsEscapesEveryReaderTakes)
{
    TWalkHarness harness;
    SetLanguage(kLanguageEnglish);
    // Control characters other than tab, and the malformed UTF-8 sequences, are expected as
    // percent-escaped bytes that any XML reader accepts. Tab and delete pass through unchanged.
    // The last case shows read differing from written only where XML unescaping applies.
    const TForbiddenCase kCases[] = {
        {"start of heading", "http://a.example/\x01x", "http://a.example/%01x", "http://a.example/%01x"},
        {"vertical tab", "http://a.example/\x0By", "http://a.example/%0By", "http://a.example/%0By"},
        {"escape", "http://a.example/\x1B[0m", "http://a.example/%1B[0m", "http://a.example/%1B[0m"},
        {"null from an overlong form", "http://a.example/\xC0\x80z", "http://a.example/%C0%80z",
         "http://a.example/%C0%80z"},
        {"not a character", "http://a.example/\xEF\xBF\xBE", "http://a.example/%EF%BF%BE",
         "http://a.example/%EF%BF%BE"},
        {"half of a pair", "http://a.example/\xED\xA0\x80", "http://a.example/%ED%A0%80", "http://a.example/%ED%A0%80"},
        {"tab is allowed", "http://a.example/\tt", "http://a.example/\tt", "http://a.example/\tt"},
        {"delete is allowed", "http://a.example/\x7F", "http://a.example/\x7F", "http://a.example/\x7F"},
        {"euro as a reference", "http://a.example/\xE2\x82\xAC<", "http://a.example/&#8364;&lt;",
         "http://a.example/\xE2\x82\xAC<"},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        TResultStore results;
        // The source carries a control character too, so each case also checks that the Source
        // element is escaped the same way.
        results.AddFoundItem(c.link, "http://p.example/\x02page", 1);
        const std::string xml = Collect([&](const TTextSink &sink) { WriteResultsXml(results, sink); });
        EXPECT_NE(xml.find("<URIString>" + c.written + "</URIString>"), std::string::npos) << xml;
        // Parsing a written file, not just searching the string, shows that a real XML reader
        // accepts the whole document.
        TTempDirectory directory;
        WriteWholeFile(directory.File("links.xml"), xml);
        const TXmlReadDocument document = ReadXmlWithExpat(directory.File("links.xml"));
        ASSERT_TRUE(document.ok) << document.error;
        // texts holds element text in document order, so the first entry is the URIString.
        EXPECT_EQ(document.texts.front(), c.read);
        // The source, then the status that follows the sources.
        ASSERT_GE(document.texts.size(), 2u);
        EXPECT_EQ(document.texts[document.texts.size() - 2], "http://p.example/%02page");
        EXPECT_EQ(document.texts.back(), "not checked");
    }
    // The sites' document too.
    const TSiteTable table({{"http://a.example/\x01", "0", "?", "", "", "", "", "", "http://a.example/\x1F", "x"}});
    TTempDirectory directory;
    WriteWholeFile(directory.File("sites.xml"), Collect([&](const TTextSink &sink) { WriteSitesXml(table, sink); }));
    const TXmlReadDocument sites = ReadXmlWithExpat(directory.File("sites.xml"));
    ASSERT_TRUE(sites.ok) << sites.error;
    EXPECT_EQ(sites.texts.front(), "http://a.example/%01");
}

TEST(ReportTablesTest, DetailedAndExtendedForms)
{
    TWalkHarness harness;
    SetLanguage(kLanguageEnglish);
    TResultStore results;
    for (const char *page : {"http://p.example/A", "http://p.example/B", "http://p.example/C"})
        results.AddFoundItem("https://www.one.example/x.zip", page, 56);
    results.AddFoundItem("http://two.example/", "http://p.example/A", 1);
    // Detailed gives one row per item, with all its sources as trailing cells: three sources for
    // the archive link plus the second link make two rows.
    const TResultTable detailed(results, TResultForm::Detailed);
    ASSERT_EQ(detailed.RowCount(), 2u);
    std::vector<std::string> cells;
    detailed.Row(0, cells);
    EXPECT_EQ(cells,
              (std::vector<std::string>{"https://www.one.example/x.zip", "Archives and compressed files",
                                        "HTTPs / Secured HyperText Transfer Protocol", "www.one.example", "one.example",
                                        "example", "http://p.example/A", "http://p.example/B", "http://p.example/C"}));
    detailed.Row(1, cells);
    EXPECT_EQ(cells[3], "-");
    EXPECT_EQ(cells[4], "two.example");
    // Each source is 18 characters, so the source column width of 60 equals the three sources plus
    // 3 for each of the two gaps between them.
    EXPECT_EQ(detailed.Widths()[6], 3 * 18 + 2 * 3);

    // Extended gives one row per item and source pair: 3 for the first link and 1 for the second,
    // each row with seven cells and the source last.
    const TResultTable extended(results, TResultForm::Extended);
    ASSERT_EQ(extended.RowCount(), 4u);
    extended.Row(2, cells);
    EXPECT_EQ(cells.size(), 7u);
    EXPECT_EQ(cells[6], "http://p.example/C");
    // Row 3 is the only row of the second item, whose index is 1.
    EXPECT_EQ(extended.ItemOfRow(3), 1u);
    EXPECT_EQ(extended.Widths()[6], 18);
    EXPECT_EQ(extended.Header(),
              (std::vector<std::string>{"URL", "Type", "Protocol", "Host", "Domain", "TLD", "Source(s)"}));
}

}  // namespace
