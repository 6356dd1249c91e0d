/*
 * Tests reading the update document and the update helpers around it. ReadUpdateDocument finds the
 * software block whose name matches exactly, then scans its release blocks in document order for
 * the first one whose number is above the current release, and reports a TUpdateFinding together
 * with that release's values. Release and Document build test input, and the table cases cover
 * missing, malformed and insecure fields. Further tests cover release numbers and ids,
 * TakeElement, installer parameter splitting and the SHA-256 helpers.
 */
#include "core/update/Installer.h"
#include "core/update/Sha256.h"
#include "core/update/UpdateDocument.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace skiffmark {
namespace {

// Any 64 hex characters form a well-formed digest; two different values let the tests tell sha256
// from sha256nr apart.
const std::string kDigestA(64, 'a');
const std::string kDigestB(64, 'b');

// A release block with the elements given; an empty value leaves the element out.
std::string Release(const std::string &id, const std::string &url = "https://updates.test/skiffmark-R",
                    const std::string &english = "Skiffmark 3.7 release", const std::string &french = "Version 3.7",
                    const std::string &digest = kDigestA, const std::string &digestAtExit = kDigestB)
{
    std::string block = "<release>\n";
    if (!id.empty())
        block += "<id>" + id + "</id>\n";
    // The id is appended to the url, so the default address for R003 ends in skiffmark-R003.
    if (!url.empty())
        block += "<url>" + url + id + "</url>\n";
    // The param element is always written, as --quiet.
    block += "<param>--quiet</param>\n<name>";
    if (!english.empty())
        block += "<gb>" + english + "</gb>";
    if (!french.empty())
        block += "<fr>" + french + "</fr>";
    block += "</name>\n";
    if (!digest.empty())
        block += "<sha256>" + digest + "</sha256>\n";
    if (!digestAtExit.empty())
        block += "<sha256nr>" + digestAtExit + "</sha256nr>\n";
    return block + "</release>\n";
}

// A second software block holding R999 follows, so reading from the wrong block would pick R999
// instead of the expected release.
std::string Document(const std::string &releases, const std::string &software = "Skiffmark 3.7")
{
    return "<?xml version=\"1.0\"?>\n<updates>\n<software name=\"" + software + "\">\n" + releases +
           "</software>\n<software name=\"Other 1.0\">\n" + Release("R999") + "</software>\n</updates>\n";
}

// language selects the name: 0 for the gb element and 1 for fr.
struct TReadingCase {
    const char *name;
    std::string document;
    int language;
    TUpdateFinding finding;
    std::string id;  // the release chosen, when one is
};

class UpdateDocumentReading : public testing::TestWithParam<TReadingCase> {};

TEST_P(UpdateDocumentReading, FindsTheFirstNewerReleaseThatCanBeOffered)
{
    const TReadingCase &c = GetParam();
    // The current release is R002, so only releases numbered above 2 count as newer.
    const TUpdateReading reading = ReadUpdateDocument(c.document, "Skiffmark 3.7", "R002", c.language);
    // UpdateFindingText puts the finding into the failure message.
    EXPECT_EQ(reading.finding, c.finding) << UpdateFindingText(reading.finding);
    EXPECT_EQ(reading.release.id, c.id);
}

// FirstNewerInDocumentOrder shows that R004 wins over the later R003, so the pick is the first
// newer release rather than the highest. In the error rows the id is still reported, because the
// release is chosen before its fields are checked. An id of R99999999999 does not fit as a number
// and counts as 0.
INSTANTIATE_TEST_SUITE_P(
    Table, UpdateDocumentReading,
    testing::Values(
        TReadingCase{"Newer", Document(Release("R001") + Release("R003")), 0, TUpdateFinding::Found, "R003"},
        TReadingCase{"FirstNewerInDocumentOrder",
                     Document(Release("R001") + Release("R002") + Release("R004") + Release("R003")), 0,
                     TUpdateFinding::Found, "R004"},
        TReadingCase{"OnlyOlderOrSame", Document(Release("R001") + Release("R002")), 0, TUpdateFinding::NoNewerRelease,
                     ""},
        TReadingCase{"OtherProductVersion", Document(Release("R003"), "Skiffmark 3.8"), 0,
                     TUpdateFinding::NoSoftwareBlock, ""},
        TReadingCase{"NameIsCaseSensitive", Document(Release("R003"), "skiffmark 3.7"), 0,
                     TUpdateFinding::NoSoftwareBlock, ""},
        TReadingCase{"NoClosingSoftwareTag", "<software name=\"Skiffmark 3.7\">\n" + Release("R003"), 0,
                     TUpdateFinding::NoSoftwareBlock, ""},
        TReadingCase{"EmptyDocument", "", 0, TUpdateFinding::NoSoftwareBlock, ""},
        TReadingCase{"NotADocumentAtAll", std::string(5000, '\xff'), 0, TUpdateFinding::NoSoftwareBlock, ""},
        TReadingCase{"NoReleases", Document(""), 0, TUpdateFinding::NoNewerRelease, ""},
        TReadingCase{"UnclosedRelease", Document("<release><id>R003</id><url>https://x/</url>"), 0,
                     TUpdateFinding::NoNewerRelease, ""},
        // An empty id ends the search, even before a newer release.
        TReadingCase{"EmptyIdStops", Document(Release("") + Release("R003")), 0, TUpdateFinding::NoNewerRelease, ""},
        TReadingCase{"IdWithoutNumberIsSkipped", Document(Release("Rx") + Release("R005")), 0, TUpdateFinding::Found,
                     "R005"},
        TReadingCase{"IdThatWouldNameAnotherFolderIsSkipped",
                     Document(Release("/004") + Release(".5") + Release("R0/5") + Release("R006")), 0,
                     TUpdateFinding::Found, "R006"},
        TReadingCase{"HugeNumberIsNoNumber", Document(Release("R99999999999")), 0, TUpdateFinding::NoNewerRelease, ""},
        TReadingCase{"MissingUrl", Document(Release("R003", "")), 0, TUpdateFinding::MissingAddress, "R003"},
        TReadingCase{"MissingFrenchName", Document(Release("R003", "https://u/", "English only", "")), 1,
                     TUpdateFinding::MissingName, "R003"},
        TReadingCase{"MissingEnglishName", Document(Release("R003", "https://u/", "", "Français seulement")), 0,
                     TUpdateFinding::MissingName, "R003"},
        TReadingCase{"PlainHttpInstaller", Document(Release("R003", "http://updates.test/s")), 0,
                     TUpdateFinding::InsecureAddress, "R003"},
        TReadingCase{"MissingDigest", Document(Release("R003", "https://u/", "a", "b", "")), 0,
                     TUpdateFinding::MissingDigest, "R003"},
        TReadingCase{"MissingDigestOfInstallAtExit", Document(Release("R003", "https://u/", "a", "b", kDigestA, "")), 0,
                     TUpdateFinding::MissingDigest, "R003"},
        TReadingCase{"MalformedDigest", Document(Release("R003", "https://u/", "a", "b", "abc123")), 0,
                     TUpdateFinding::MissingDigest, "R003"}),
    [](const testing::TestParamInfo<TReadingCase> &param) { return std::string(param.param.name); });

// The url joins the given prefix with the id. The language argument alone switches the name
// between the gb and fr texts.
TEST(UpdateDocument, ReadsTheReleaseValuesInTheInterfaceLanguage)
{
    const std::string document =
        Document(Release("R003", "https://updates.test/skiffmark-", "Spring release", "Version de printemps"));
    const TUpdateReading english = ReadUpdateDocument(document, "Skiffmark 3.7", "R002", 0);
    ASSERT_TRUE(english.Found());
    EXPECT_EQ(english.release.url, "https://updates.test/skiffmark-R003");
    EXPECT_EQ(english.release.parameters, "--quiet");
    EXPECT_EQ(english.release.name, "Spring release");
    EXPECT_EQ(english.release.sha256, kDigestA);
    EXPECT_EQ(english.release.sha256NoRestart, kDigestB);
    EXPECT_EQ(ReadUpdateDocument(document, "Skiffmark 3.7", "R002", 1).release.name, "Version de printemps");
}

// Elements are found by tag wherever they sit inside the release, and language 0 still picks the
// gb name E even though fr comes first.
TEST(UpdateDocument, ElementOrderInsideAReleaseDoesNotMatter)
{
    const std::string document = Document("<release><name><fr>F</fr><gb>E</gb></name><sha256nr>" + kDigestB +
                                          "</sha256nr><param>-a -b</param><url>https://u/s</url><sha256>" + kDigestA +
                                          "</sha256><id>R010</id></release>\n");
    const TUpdateReading reading = ReadUpdateDocument(document, "Skiffmark 3.7", "R002", 0);
    ASSERT_TRUE(reading.Found()) << UpdateFindingText(reading.finding);
    EXPECT_EQ(reading.release.parameters, "-a -b");
    EXPECT_EQ(reading.release.url, "https://u/s");
    EXPECT_EQ(reading.release.name, "E");
}

// ReleaseNumber skips the first character and reads the rest as decimal. A sign, a space, a
// non-digit, nothing at all, or a value too large yields 0. IsValidReleaseId accepts the cases
// with one ASCII letter followed by up to nine digits and rejects a leading digit or slash, other
// characters, a non-ASCII first byte and ten digits.
TEST(UpdateDocument, ReleaseNumbersAndIds)
{
    const std::vector<std::pair<std::string, int>> numbers = {
        {"R002", 2}, {"R0010", 10}, {"X7", 7},  {"R", 0},           {"", 0},
        {"Rx", 0},   {"R-3", 0},    {"R 3", 0}, {"R9999999999", 0}, {"R999999999", 999999999},
    };
    for (const auto &[code, number] : numbers)
        EXPECT_EQ(ReleaseNumber(code), number) << code;
    for (const char *valid : {"R003", "a1", "Z123456789"})
        EXPECT_TRUE(IsValidReleaseId(valid)) << valid;
    for (const char *invalid : {"", "R", "3003", "R00a", "/004", "R0/5", "R1.",
                                "\xc3\xa9"
                                "1",
                                "R1234567890"})
        EXPECT_FALSE(IsValidReleaseId(invalid)) << invalid;
}

// TakeElement returns the content of the first element and drops the text up to and including its
// closing tag, so repeated calls walk the elements in order. No element, or no closing tag, gives
// an empty result.
TEST(UpdateDocument, TakeElementConsumesUpToTheClosingTag)
{
    std::string text = "a<id>R1</id>b<id>R2</id>c";
    EXPECT_EQ(TakeElement(text, "id"), "R1");
    EXPECT_EQ(text, "b<id>R2</id>c");
    EXPECT_EQ(TakeElement(text, "id"), "R2");
    EXPECT_EQ(TakeElement(text, "id"), "");
    std::string unclosed = "<url>https://x";
    EXPECT_EQ(TakeElement(unclosed, "url"), "");
}

// Splitting runs no shell: double quotes group spaces, an empty pair gives one empty argument, and
// shell characters stay as ordinary words.
TEST(InstallerParameters, SplitWithoutAnyShell)
{
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"", {}},
        {"   ", {}},
        {"--quiet", {"--quiet"}},
        {" -a  -b\t-c ", {"-a", "-b", "-c"}},
        {"--dir \"/opt/my apps\" -x", {"--dir", "/opt/my apps", "-x"}},
        {"\"\"", {""}},
        {"$(rm -rf ~); `id` | cat > f", {"$(rm", "-rf", "~);", "`id`", "|", "cat", ">", "f"}},
    };
    for (const auto &[text, arguments] : cases)
        EXPECT_EQ(SplitInstallerParameters(text), arguments) << text;
}

// The empty and abc inputs check Sha256Hex against the published SHA-256 values. SameDigest
// ignores hex case and never matches empty text, and FileSha256Hex returns no value when the file
// cannot be read.
TEST(Sha256, KnownDigests)
{
    EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_TRUE(SameDigest("BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD", Sha256Hex("abc")));
    EXPECT_FALSE(SameDigest("", ""));
    EXPECT_FALSE(SameDigest(Sha256Hex("abd"), Sha256Hex("abc")));
    EXPECT_FALSE(FileSha256Hex("/nonexistent/skiffmark/file").has_value());
}

}  // namespace
}  // namespace skiffmark
