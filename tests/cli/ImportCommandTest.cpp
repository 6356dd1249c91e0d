// "import": files in the encodings editors save, and every refused line named.
#include "RunCli.h"
#include "support/TempHive.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace skiffmark;
using namespace skiffmark::test;

namespace {

// Turns ASCII text into UTF-16 led by the mark for the chosen byte order: each character becomes
// two bytes, a zero byte and the character itself, with the zero byte first when big-endian. Only
// ASCII input maps correctly this way.
std::string Utf16(const std::string &ascii, bool bigEndian)
{
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char c : ascii)
        bytes += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
    return bytes;
}

// One encoding to try: the name labels the SCOPED_TRACE, and the bytes are written as the list
// file.
struct TEncodingCase {
    const char *name;
    std::string bytes;
};

TEST(ImportCommandTest, FilesWithAByteOrderMarkImportEveryLine)
{
    // CRLF line ends, so each encoding also has a CR to strip.
    const std::string lines = "http://one.example/\r\nhttp://two.example/\r\n";
    const TEncodingCase kCases[] = {
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + lines},
        {"UTF-16 little-endian", Utf16(lines, false)},
        {"UTF-16 big-endian", Utf16(lines, true)},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        // A fresh directory per case, so each import starts with its own empty settings file and
        // sites.txt.
        TTempDirectory directory;
        WriteWholeFile(directory.File("list.txt"), c.bytes);
        const TCliRun run = RunCli("--hive " + directory.File("registry.sqlite") + " import " +
                                   directory.File("list.txt") + " --export sites-txt:" + directory.File("sites"));
        EXPECT_EQ(run.exitCode, 0) << run.output;
        // Whatever the input encoding, the export is the same text with CRLF ends, so the mark and
        // the zero bytes were all read through.
        EXPECT_EQ(ReadWholeFile(directory.File("sites.txt")), "http://one.example/\r\nhttp://two.example/\r\n");
    }
}

TEST(ImportCommandTest, EveryRefusedLineIsNamedWithItsCodeAndTheImportEndsInOne)
{
    TTempDirectory directory;
    const std::string hive = "--hive " + directory.File("registry.sqlite");
    const std::string list = directory.File("list.txt");
    WriteWholeFile(list, "http://one.example/\nhttp://nodot/\n\nhttps://secure.example/\nhttp://two.example/\n");
    // The outcome is checked with AlertOnIncompleteImport both on and off and must be the same
    // either way.
    for (const char *alert : {"true", "false"}) {
        SCOPED_TRACE(std::string("AlertOnIncompleteImport=") + alert);
        // set writes these options to the settings file before each import reads it.
        ASSERT_EQ(RunCli(hive + " set Language=0 AgentHandleSSL=false AlertOnIncompleteImport=" + alert).exitCode, 0);
        const TCliRun run = RunCli(hive + " import " + list + " --save " + directory.File("s.zolx"));
        // Exit code 1: the import went through but left lines out, each refused line named with
        // the file and its line number.
        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_NE(run.output.find("skiffmark-cli: " + list +
                                  ", line 2: URL error !: Unable to add or edit "
                                  "\"http://nodot/\" site."),
                  std::string::npos)
            << run.output;
        EXPECT_NE(run.output.find("[SMG002]"), std::string::npos);
        EXPECT_NE(run.output.find("skiffmark-cli: " + list + ", line 3: empty line\n"), std::string::npos);
        EXPECT_NE(run.output.find(list + ", line 4: URL error !: Unable to add \"https://secure.example/\" site, "
                                         "secured sites are not allowed by settings... [SMG003]"),
                  std::string::npos)
            << run.output;
        // Two of the five lines became sites and were saved.
        EXPECT_NE(run.output.find("2 site(s) saved to " + directory.File("s.zolx")), std::string::npos);
        const std::string session = ReadWholeFile(directory.File("s.zolx"));
        EXPECT_NE(session.find("<Url>http://two.example/</Url>"), std::string::npos);
    }
}

TEST(ImportCommandTest, AFileWithNoSiteWritesNothing)
{
    TTempDirectory directory;
    // Neither line yields a site.
    WriteWholeFile(directory.File("list.txt"), "nodot\n\n");
    const TCliRun run = RunCli("--hive " + directory.File("registry.sqlite") + " import " + directory.File("list.txt") +
                               " --save " + directory.File("s") + " --export sites-xml:" + directory.File("sites"));
    // No site means exit code 1, and neither the session nor the export file is created.
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("nothing was imported from " + directory.File("list.txt")), std::string::npos)
        << run.output;
    EXPECT_FALSE(std::filesystem::exists(directory.File("s.zolx")));
    EXPECT_FALSE(std::filesystem::exists(directory.File("sites.xml")));
    // Where its session or exports would go is checked before the file is read.
    WriteWholeFile(directory.File("good.txt"), "http://one.example/\n");
    // --save s becomes s.zolx in a folder that does not exist, which gives exit code 2 before the
    // list is read.
    const TCliRun badTarget = RunCli("--hive " + directory.File("registry.sqlite") + " import " +
                                     directory.File("good.txt") + " --save " + directory.File("no/folder/s"));
    EXPECT_EQ(badTarget.exitCode, 2) << badTarget.output;
    EXPECT_NE(badTarget.output.find(directory.File("no/folder/s.zolx") + " cannot be written"), std::string::npos);
}

}  // namespace
