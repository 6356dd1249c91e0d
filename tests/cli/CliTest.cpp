// Runs skiffmark-cli as a user would and checks what it prints.
#include "RunCli.h"
#include "core/text/StringUtil.h"
#include "support/TempHive.h"
#include "support/TestSite.h"
#include "support/XlsReader.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace skiffmark;
using namespace skiffmark::test;

namespace {

using TRun = TCliRun;

// Splits printed output on '\n' so that tests can check it line by line or count its lines.
std::vector<std::string> Lines(const std::string &text)
{
    return Split(text, '\n', false);
}

std::size_t CountOf(const std::string &text, const std::string &piece)
{
    // Counts non-overlapping matches, because each search resumes just past the end of the
    // previous match. For example, "aaaa" with piece "aa" gives 2 and "aaa" gives 1.
    std::size_t count = 0;
    for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size()))
        ++count;
    return count;
}

TEST(CliTest, OptionsListsEveryOptionAndASecondStartReadsThemBack)
{
    TTempDirectory directory;
    const std::string hive = directory.File("registry.sqlite");
    // The settings file does not exist yet, so this first start lists every option with the value
    // it starts with.
    const TRun first = RunCli("--hive " + hive + " options");
    ASSERT_EQ(first.exitCode, 0) << first.output;
    const auto lines = Lines(first.output);
    // The exact line count pins the number of options. Adding or removing an option changes it,
    // and this expectation has to change with it.
    ASSERT_EQ(lines.size(), 105u) << first.output;
    for (const auto &line : lines)
        EXPECT_EQ(Split(line, '\t').size(), 3u) << line;
    EXPECT_EQ(lines.front(), "ExtendedErrors\ttrue\t\\Software\\Orvendel\\Skiffmark");
    EXPECT_NE(first.output.find("AgentReadTimeOut\t5000\t\\Software\\Orvendel\\Skiffmark\\Walking Options\n"),
              std::string::npos);
    EXPECT_NE(first.output.find("Version\tfirst launch\t"), std::string::npos);
    EXPECT_NE(first.output.find("RobotsMode\t0\t\\Software\\Orvendel\\Skiffmark\\Walking Options\n"),
              std::string::npos);
    EXPECT_NE(first.output.find("RobotsAgentToken\tSkiffmark\t"), std::string::npos);

    // A second start on the same settings file must print the same bytes, including the Version
    // value and every path, so what the first start left is read back unchanged.
    const TRun second = RunCli("--hive " + hive + " options");
    EXPECT_EQ(second.output, first.output);
}

TEST(CliTest, MessagesInBothLanguages)
{
    TTempDirectory directory;
    const std::string hive = "--hive " + directory.File("registry.sqlite");
    // Each id given after the language is printed as its id, a tab and its text, in the order
    // given. Id 204 prints an empty text and still gets its line.
    EXPECT_EQ(RunCli(hive + " messages --lang fr 1000 1").output, "1000\tmis en file d'attente\n1\tOK\n");
    EXPECT_EQ(RunCli(hive + " messages --lang en 60 9 204").output,
              "60\tExport URLs as text file\n9\t##########\n204\t\n");
    // Without ids, every message is listed, which gives well over 800 lines.
    const TRun all = RunCli(hive + " messages --lang en");
    EXPECT_EQ(all.exitCode, 0);
    EXPECT_GT(Lines(all.output).size(), 800u);
    // The doubled backslashes mean the catalogue's escape sequences are printed as the two
    // characters written, not turned into line breaks.
    EXPECT_NE(all.output.find("3063\tFile %s already exists !\\r\\n\\r\\nExporting"), std::string::npos);
}

TEST(CliTest, BadUsageIsReportedWithItsExitCode)
{
    // Exit code 2 covers each usage error shown here: an unknown command, --hive without its
    // value, and a language other than the two the messages test uses.
    EXPECT_EQ(RunCli("frobnicate").exitCode, 2);
    EXPECT_EQ(RunCli("--hive").exitCode, 2);
    EXPECT_EQ(RunCli("--hive /tmp/x.sqlite messages --lang de").exitCode, 2);
    const TRun version = RunCli("--version");
    EXPECT_EQ(version.exitCode, 0);
    // rfind with a start position of 0 only matches at the very beginning, so this is a "starts
    // with" check on the version banner.
    EXPECT_EQ(version.output.rfind("Skiffmark 3.7.0 / build", 0), 0u) << version.output;
}

// The help is read from the same table as the dispatch: every command it
// lists is one the program takes.
TEST(CliTest, EveryCommandTheHelpListsIsTaken)
{
    TTempDirectory directory;
    const TRun help = RunCli("--help");
    ASSERT_EQ(help.exitCode, 0);
    // Parsing begins at the "commands:" heading. Only its block, up to the first blank line, is
    // read for names.
    const std::string commands = help.output.substr(help.output.find("commands:\n"));
    std::vector<std::string> names;
    for (const std::string &line : Lines(commands.substr(0, commands.find("\n\n")))) {
        // A command line has exactly two leading spaces, and deeper-indented description lines are
        // skipped. The name runs up to the next space, so "  walk URL..." gives "walk". A line
        // with no further space yields the rest of the line, because npos minus 2 is still past
        // its end.
        if (line.size() > 2 && line[0] == ' ' && line[1] == ' ' && line[2] != ' ')
            names.push_back(line.substr(2, line.find(' ', 2) - 2));
    }
    // The names and their order must match exactly, so a new command in the help needs to be added
    // here.
    EXPECT_EQ(names, (std::vector<std::string>{"walk", "import", "options", "set", "messages", "update-check"}));
    for (const std::string &name : names) {
        SCOPED_TRACE(name);
        // A wrong option is that command's usage error, not an unknown command.
        const TRun run = RunCli("--hive " + directory.File("registry.sqlite") + " " + name + " --no-such-option");
        EXPECT_EQ(run.output.find("unknown command"), std::string::npos) << run.output;
        EXPECT_EQ(run.exitCode, 2) << run.output;
    }
    // The help also lists the exit code that the Ctrl+C test below expects.
    EXPECT_NE(help.output.find("\n  130  stopped by Ctrl+C\n"), std::string::npos);
}

TEST(CliTest, UnreadableHiveIsReportedOnceAndLeftAlone)
{
    TTempDirectory directory;
    const std::string hive = directory.File("registry.sqlite");
    // The settings file holds text that is not a database.
    WriteWholeFile(hive, "not a database at all");
    const TRun run = RunCli("--hive " + hive + " options");
    // An unreadable settings file still lets a read-only command succeed, with one warning in the
    // output.
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.output.find("warning: settings file"), std::string::npos) << run.output;
    // The damaged file must not be overwritten or repaired.
    EXPECT_EQ(ReadWholeFile(hive), "not a database at all");
}

TEST(CliTest, CommandsThatOnlyReadWriteNothing)
{
    TTempDirectory directory;
    const std::string hive = "--hive " + directory.File("registry.sqlite");
    // No settings file yet: none is made.
    for (const char *command : {"options", "messages", "messages --lang fr 1000"}) {
        SCOPED_TRACE(command);
        // Each of these commands only reads, so none may create the settings file.
        EXPECT_EQ(RunCli(hive + " " + command).exitCode, 0);
    }
    EXPECT_TRUE(std::filesystem::is_empty(directory.Path()));

    // A settings file is read, and left byte for byte as it was.
    ASSERT_EQ(RunCli(hive + " set ThreadsMax=11 Language=1").exitCode, 0);
    const std::string before = ReadWholeFile(directory.File("registry.sqlite"));
    // Both the bytes and the modification time are kept, so that a rewrite with identical content
    // is caught as well.
    const auto written = std::filesystem::last_write_time(directory.File("registry.sqlite"));
    const TRun options = RunCli(hive + " options");
    EXPECT_NE(options.output.find("ThreadsMax\t11\t"), std::string::npos) << options.output;
    // With Language=1 stored, messages without --lang prints the French text seen in the earlier
    // test, so the stored setting is read.
    EXPECT_EQ(RunCli(hive + " messages 1000").output, "1000\tmis en file d'attente\n");
    EXPECT_EQ(ReadWholeFile(directory.File("registry.sqlite")), before);
    EXPECT_EQ(std::filesystem::last_write_time(directory.File("registry.sqlite")), written);
    std::vector<std::string> files;
    for (const auto &entry : std::filesystem::directory_iterator(directory.Path()))
        files.push_back(entry.path().filename().string());
    // Exactly one file may remain, so no side file such as a journal or a temporary copy may be
    // left behind.
    EXPECT_EQ(files, std::vector<std::string>{"registry.sqlite"});
}

TEST(CliWalkTest, WalksSavesAndExports)
{
    TTempDirectory directory;
    TTestSite site;
    // The root links two local pages and one page on another host.
    site.Html("/", "<a href=\"a.html\">a</a><a href=\"b.html\">b</a><a href=\"http://elsewhere.example/\">x</a>");
    site.Html("/a.html", "<img src=\"pic.png\">");
    site.Html("/b.html", "<a href=\"mailto:me@example.org\">me</a>");
    site.Start();
    const std::string hive = "--hive " + directory.File("registry.sqlite");
    // Option names are matched without regard to case here, as "agentspeedfactor" shows. The
    // export "links" has no extension and becomes links.txt, while "sites.TXT" keeps the name it
    // was given.
    const TRun run = RunCli(hive + " walk " + site.URL("/") + " --quiet --set WalkerDefaultDepthSite=0" +
                            " --set agentspeedfactor=0 --save " + directory.File("walk.zolx") + " --export urls-txt:" +
                            directory.File("links") + " --export sites-txt:" + directory.File("sites.TXT"));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::string links = ReadWholeFile(directory.File("links.txt"));
    // Exported lines end in "\r\n". Links found on deeper pages (pic.png) and mailto links are
    // both listed.
    EXPECT_NE(links.find(site.URL("/a.html") + "\r\n"), std::string::npos);
    EXPECT_NE(links.find("mailto:me@example.org\r\n"), std::string::npos);
    EXPECT_NE(links.find(site.URL("/pic.png") + "\r\n"), std::string::npos);
    // With WalkerDefaultDepthSite=0, the sites list holds only the start site and not the other
    // host.
    EXPECT_EQ(ReadWholeFile(directory.File("sites.TXT")), site.URL("/") + "\r\n");
    EXPECT_NE(ReadWholeFile(directory.File("walk.zolx")).find("<Url>" + site.URL("/") + "</Url>"), std::string::npos);
    // Three pages are counted: the root, a.html and b.html.
    EXPECT_NE(run.output.find("has walked trought 1 sites and 3 pages"), std::string::npos) << run.output;

    // The saved session walks again; options given here were never saved.
    const TRun again =
        RunCli(hive + " walk --quiet --session " + directory.File("walk.zolx") + " --set WalkerDefaultDepthSite=0");
    EXPECT_EQ(again.exitCode, 0) << again.output;
    // AgentSpeedFactor still prints 2 after both walks, so the --set values given to walk were
    // never stored in the settings file.
    EXPECT_NE(RunCli(hive + " options").output.find("AgentSpeedFactor\t2\t"), std::string::npos);
}

TEST(CliWalkTest, CheckedLinksAreAskedBeforeTheProgramEnds)
{
    TTempDirectory directory;
    TTestSite site;
    // gone.png is not served, while pic.png is added just below with a 200 answer.
    site.Html("/", "<a href=\"a.html\">a</a><img src=\"pic.png\"><img src=\"gone.png\">");
    site.Html("/a.html", "<img src=\"pic.png\">");
    site.Page("/pic.png", {200, "png", "image/png"});
    site.Start();
    const std::string hive = "--hive " + directory.File("registry.sqlite");
    const TRun run =
        RunCli(hive + " walk " + site.URL("/") + " --quiet --set WalkerDefaultDepthSite=0" +
               " --set agentspeedfactor=0 --set CheckCollectedLinks=true --export urls-txt:" + directory.File("links"));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The run ended with the checks: each image asked once, the walked page not again.
    EXPECT_EQ(site.CountRequests("HEAD", "/pic.png"), 1);
    EXPECT_EQ(site.CountRequests("HEAD", "/gone.png"), 1);
    EXPECT_EQ(site.CountRequests("HEAD", "/a.html"), 1);
    // A link whose check failed is still exported.
    EXPECT_NE(ReadWholeFile(directory.File("links.txt")).find(site.URL("/gone.png")), std::string::npos);
}

TEST(CliWalkTest, EveryExportKind)
{
    TTempDirectory directory;
    TTestSite site;
    site.Html("/", "<a href=\"a.html\">a</a><img src=\"pic.png\"><a href=\"mailto:me@example.org\">m</a>");
    site.Html("/a.html", "<a href=\"/\">back</a>");
    site.Start();
    const std::string hive = "--hive " + directory.File("registry.sqlite");
    std::string exports;
    // Some kinds take a parameter after "=". Files given without an extension get the kind's own
    // extension, so "sites" becomes both sites.xml and sites.xls without a clash.
    const std::pair<const char *, const char *> kExports[] = {
        {"sites-xml", "sites"},        {"sites-xls", "sites"},        {"sites-htf=0", "sites.csv"},
        {"urls-xml", "links"},         {"urls-simple-xls", "simple"}, {"urls-xls=4", "segmented"},
        {"urls-htf=2,2", "links.html"}};
    for (const auto &[kind, file] : kExports)
        exports += std::string(" --export ") + kind + ":" + directory.File(file);
    const TRun run = RunCli(hive + " walk " + site.URL("/") + " --quiet --set WalkerDefaultDepthSite=0" + exports +
                            " --export urls-clip");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(ReadWholeFile(directory.File("sites.xml")).find("<WalkerSiteList>"), std::string::npos);
    EXPECT_NE(ReadWholeFile(directory.File("links.xml")).find("<URIString>mailto:me@example.org</URIString>"),
              std::string::npos);
    EXPECT_NE(ReadWholeFile(directory.File("sites.csv")).find("Web site,Level,Links,Pages"), std::string::npos);
    EXPECT_NE(ReadWholeFile(directory.File("links.html")).find("<table>"), std::string::npos);
    // The workbook is opened with the xlrd reader as an outside check that it is readable. Its
    // first sheet must be named "all".
    const TXlsReadBook segmented = ReadXlsWithXlrd(directory.File("segmented.xls"));
    ASSERT_TRUE(segmented.ok) << segmented.error;
    EXPECT_EQ(segmented.sheets.front().name, "all");
    EXPECT_TRUE(ReadXlsWithXlrd(directory.File("simple.xls")).ok);
    EXPECT_TRUE(ReadXlsWithXlrd(directory.File("sites.xls")).ok);
    EXPECT_NE(run.output.find(site.URL("/a.html") + "\r\n"), std::string::npos);  // the clipboard text

    // urls-htf with the parameter "1" is refused as a usage error before any walk.
    EXPECT_EQ(RunCli(hive + " walk " + site.URL("/") + " --export urls-htf=1:x").exitCode, 2);
}

TEST(CliWalkTest, ImportBuildsASessionFromATextFile)
{
    TTempDirectory directory;
    const std::string hive = "--hive " + directory.File("registry.sqlite");
    // One URL per line. Both end up as sites of the saved session.
    WriteWholeFile(directory.File("list.txt"), "http://one.example/\nhttp://two.example/\n");
    const TRun run = RunCli(hive + " import " + directory.File("list.txt") + " --save " + directory.File("s.zolx"));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::string session = ReadWholeFile(directory.File("s.zolx"));
    EXPECT_NE(session.find("<Url>http://two.example/</Url>"), std::string::npos);
    WriteWholeFile(directory.File("bad.txt"), "http://one.example/\nnodot\n");
    // A line that is not a usable URL ("nodot") makes import end with exit code 1.
    EXPECT_EQ(RunCli(hive + " import " + directory.File("bad.txt") + " --save " + directory.File("b.zolx")).exitCode,
              1);
    // import with neither --save nor --export is a usage error.
    EXPECT_EQ(RunCli(hive + " import " + directory.File("list.txt")).exitCode, 2);
}

TEST(CliWalkTest, BadRequestsAreRefusedWithTheirExitCodes)
{
    TTempDirectory directory;
    const std::string hive = "--hive " + directory.File("registry.sqlite");
    // A bad option name, a non-numeric value, an unknown export kind, a host without a dot and a
    // missing URL all give exit code 2. Only the unreadable session file gives 3.
    const TRun unknownOption = RunCli(hive + " walk http://a.example/ --set NoSuchOption=1");
    EXPECT_EQ(unknownOption.exitCode, 2);
    EXPECT_NE(unknownOption.output.find("NoSuchOption is not a parameter value."), std::string::npos);
    EXPECT_EQ(RunCli(hive + " walk http://a.example/ --set ThreadsMax=many").exitCode, 2);
    EXPECT_EQ(RunCli(hive + " walk http://a.example/ --export pdf:x").exitCode, 2);
    const TRun badURL = RunCli(hive + " walk http://nodot/");
    EXPECT_EQ(badURL.exitCode, 2);
    EXPECT_NE(badURL.output.find("URL error !"), std::string::npos);
    EXPECT_EQ(RunCli(hive + " walk").exitCode, 2);
    WriteWholeFile(directory.File("bad.zolx"), "not a session");
    EXPECT_EQ(RunCli(hive + " walk --session " + directory.File("bad.zolx")).exitCode, 3);
}

TEST(CliWalkTest, ARefusedStartURLIsReportedAndTheOthersAreWalked)
{
    TTempDirectory directory;
    TTestSite site;
    site.Html("/", "<a href=\"mailto:me@example.org\">me</a>");
    site.Start();
    const std::string hive = "--hive " + directory.File("registry.sqlite");
    // AgentHandleSSL=false makes the https start URL refused by settings, not by its form.
    const std::string options = " --quiet --set AgentHandleSSL=false --set WalkerDefaultDepthSite=0";
    const TRun run = RunCli(hive + " walk https://secure.example/ " + site.URL("/") + " http://nodot/" + options +
                            " --export sites-txt:" + directory.File("sites.txt"));
    // Exit code 1 means some start URLs were refused but the walk still ran for the others.
    EXPECT_EQ(run.exitCode, 1) << run.output;
    // One line each, with the alert's text and code.
    auto lineOf = [&](const std::string &url) {
        for (const auto &line : Lines(run.output)) {
            if (line.find("\"" + url + "\"") != std::string::npos)
                return line;
        }
        return std::string();
    };
    EXPECT_EQ(lineOf("https://secure.example/"),
              "skiffmark-cli: URL error !: Unable to add \"https://secure.example/\" site, secured sites are not "
              "allowed by settings... [SMG003]");
    EXPECT_NE(lineOf("http://nodot/").find("Be sure there is no misspelling"), std::string::npos) << run.output;
    EXPECT_NE(lineOf("http://nodot/").find("[SMG002]"), std::string::npos) << run.output;
    // Only the accepted local site was walked and exported.
    EXPECT_EQ(ReadWholeFile(directory.File("sites.txt")), site.URL("/") + "\r\n");
    EXPECT_GE(site.CountRequests("GET", "/"), 1);

    // No URL left to walk: the command line itself is refused.
    const TRun none = RunCli(hive + " walk https://secure.example/ http://nodot/" + options);
    EXPECT_EQ(none.exitCode, 2) << none.output;
    EXPECT_NE(none.output.find("no URL could be added"), std::string::npos) << none.output;
}

TEST(CliWalkTest, SetWinsOverTheSettingsOfTheSitesOfASession)
{
    TTestSite other;
    other.Html("/", "another site");
    other.Start();
    TTestSite site;
    site.Html("/", "<a href=\"" + other.URL("/") + "\">elsewhere</a>");
    site.Start();
    TTempDirectory directory;
    const std::string hive = "--hive " + directory.File("registry.sqlite");
    // The session's site was made to walk two levels of sites.
    WriteWholeFile(directory.File("list.txt"), site.URL("/") + "\n");
    const std::string session = directory.File("s.zolx");
    ASSERT_EQ(RunCli(hive + " import " + directory.File("list.txt") + " --save " + session).exitCode, 0);
    // Import stores a per-site depth of 2 in the session. The cases below check whether a
    // command-line --set overrides it.
    ASSERT_NE(ReadWholeFile(session).find("<WalkerSiteDepth>2</WalkerSiteDepth>"), std::string::npos);

    struct TCase {
        const char *set;
        bool otherWalked;
    };
    // The first case, with no --set, shows that the stored depth does reach the other site. The
    // other two cases show that --set wins in either letter case.
    const TCase cases[] = {
        {"", true},  // the fixture does reach the other site
        {" --set WalkerDefaultDepthSite=0", false},
        {" --set walkerdefaultdepthsite=0", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.set);
        // The other site's request log grows over all cases, so each case compares against its own
        // snapshot.
        const int before = static_cast<int>(other.Requests().size());
        const TRun run = RunCli(hive + " walk --quiet --session " + session + c.set +
                                " --set AgentSpeedFactor=0 --export sites-txt:" + directory.File("sites.txt"));
        EXPECT_EQ(run.exitCode, 0) << run.output;
        const std::string sites = ReadWholeFile(directory.File("sites.txt"));
        EXPECT_EQ(sites.find(other.URL("/")) != std::string::npos, c.otherWalked) << sites;
        EXPECT_EQ(static_cast<int>(other.Requests().size()) > before, c.otherWalked);
    }
}

TEST(CliWalkTest, LogGoesToAFileWithItsVerbosity)
{
    TTempDirectory directory;
    TTestSite site;
    std::string page;
    // 2000 mailto links make a verbosity difference show up as a large count.
    for (int i = 0; i < 2000; ++i)
        page += "<a href=\"mailto:u" + std::to_string(i) + "@example.org\">u</a>\n";
    site.Html("/", page);
    site.Start();
    const std::string hive = "--hive " + directory.File("registry.sqlite");
    struct TCase {
        int verbose;
        std::size_t detected;  // "Detected URL : " lines
        bool banners;
    };
    // Verbosity 2 logs each detected URL. Verbosity 1 logs only the begin and end banners.
    // Verbosity 0 writes nothing at all.
    const TCase cases[] = {{2, 2000, true}, {1, 0, true}, {0, 0, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.verbose);
        const std::string logFile = directory.File("walk" + std::to_string(c.verbose) + ".log");
        const TRun run = RunCli(hive + " walk " + site.URL("/") + " --quiet --set WalkerDefaultDepthSite=0" +
                                " --set ScannerLimitSize=false --set LoggingVerbose=" + std::to_string(c.verbose) +
                                " --log " + logFile);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        const std::string log = ReadWholeFile(logFile);
        EXPECT_EQ(CountOf(log, "Detected URL : mailto:u"), c.detected);
        EXPECT_EQ(CountOf(log, "** EXECUTION BEGIN\n"), c.banners ? 1u : 0u);
        EXPECT_EQ(CountOf(log, "** EXECUTION END\n"), c.banners ? 1u : 0u);
        if (!c.banners) {
            EXPECT_EQ(log, "");
        }
    }
    // "-" is standard error.
    const TRun toError = RunCli(hive + " walk " + site.URL("/") + " --quiet --set WalkerDefaultDepthSite=0" +
                                " --set ScannerLimitSize=false --log -");
    EXPECT_EQ(toError.exitCode, 0);
    // The begin banner is preceded by a line of 76 asterisks.
    EXPECT_NE(toError.output.find(std::string(76, '*') + "\n** EXECUTION BEGIN\n"), std::string::npos)
        << toError.output;
    const TRun unwritable =
        RunCli(hive + " walk " + site.URL("/") + " --log " + directory.File("no/such/folder/x.log"));
    EXPECT_EQ(unwritable.exitCode, 1);
    EXPECT_NE(unwritable.output.find("cannot write the log"), std::string::npos);
}

TEST(CliWalkTest, LogLinesReachTheFileWhileTheWalkGoesOn)
{
    TTempDirectory directory;
    const std::string logFile = directory.File("walk.log");
    TTestSite site;
    site.Html("/", "<a href=\"mailto:first@example.org\">m</a><a href=\"next.html\">next</a>");
    // The next page answers only once the first page's lines are in the file
    // (or after a minute, when they never come).
    std::atomic<bool> seen{false};
    // The walk cannot finish before next.html answers. So if seen becomes true, the log line
    // reached the file while the walk was still running.
    site.Handler("/next.html", [&](const httplib::Request &, httplib::Response &response) {
        // Polls up to 600 times at 100 ms each, about a minute, then answers anyway so that the
        // run ends.
        for (int i = 0; i < 600 && !seen; ++i) {
            seen = ReadWholeFile(logFile).find("Detected URL : mailto:first@example.org\n") != std::string::npos;
            if (!seen)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        response.set_content("next", "text/html");
    });
    site.Start();
    const TRun run = RunCli("--hive " + directory.File("registry.sqlite") + " walk " + site.URL("/") +
                            " --quiet --set WalkerDefaultDepthSite=0 --set LoggingVerbose=2 --log " + logFile);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(seen);
    EXPECT_GE(site.CountRequests("GET", "/next.html"), 1);
}

TEST(CliWalkTest, ExportsPrintTheirProgress)
{
    TTempDirectory directory;
    std::string list;
    // Fifty sites give enough work for several progress lines.
    for (int i = 0; i < 50; ++i)
        list += "http://site" + std::to_string(i) + ".example/\n";
    WriteWholeFile(directory.File("list.txt"), list);
    const std::string command = "--hive " + directory.File("registry.sqlite") + " import " +
                                directory.File("list.txt") + " --export sites-xml:" + directory.File("sites.xml");
    const TRun run = RunCli(command);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::vector<int> shown;
    // Progress lines read "export <kind> <path>: <percent>". The number after the prefix is parsed
    // with stoi.
    const std::string prefix = "export sites-xml " + directory.File("sites.xml") + ": ";
    for (const auto &line : Lines(run.output)) {
        if (line.rfind(prefix, 0) == 0)
            shown.push_back(std::stoi(line.substr(prefix.size())));
    }
    ASSERT_FALSE(shown.empty()) << run.output;
    EXPECT_EQ(shown.front(), 0);
    EXPECT_EQ(shown.back(), 100);
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    // A line every ten percent from 0 to 100 gives at least ten lines.
    EXPECT_GE(shown.size(), 10u) << run.output;  // one line every ten percent
    // --quiet suppresses the progress lines entirely.
    EXPECT_EQ(RunCli(command + " --quiet").output.find("export sites-xml"), std::string::npos);
}

TEST(CliWalkTest, TheExamplesOfTheHelpWork)
{
    TTestSite other;
    other.Html("/", "another site");
    other.Start();
    TTestSite site;
    site.Html("/", "<a href=\"a.html\">a</a><a href=\"" + other.URL("/") + "\">elsewhere</a>");
    site.Html("/a.html", "<img src=\"pic.png\">");
    site.Start();
    TTempDirectory directory;

    // The example commands: lines of "skiffmark-cli ..." after "examples:", with their continuations.
    const TRun help = RunCli("--help");
    ASSERT_EQ(help.exitCode, 0);
    // Only the text after the "examples:" heading is scanned.
    const auto lines = Lines(help.output.substr(help.output.find("examples:")));
    std::vector<std::string> commands;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string line = Trim(lines[i]);
        if (line.rfind("skiffmark-cli ", 0) != 0)
            continue;
        // A trailing backslash joins the next trimmed line, so a wrapped example becomes one
        // command.
        while (!line.empty() && line.back() == '\\' && i + 1 < lines.size())
            line = line.substr(0, line.size() - 1) + Trim(lines[++i]);
        commands.push_back(line.substr(std::string("skiffmark-cli ").size()));
    }
    // The help is expected to carry exactly five examples.
    ASSERT_EQ(commands.size(), 5u) << help.output;
    // The list of sites the import example reads.
    WriteWholeFile(directory.File("sites.txt"), site.URL("/") + "\n" + other.URL("/") + "\n");
    bool workbook = false;
    bool log = false;
    for (auto command : commands) {
        SCOPED_TRACE(command);
        const bool walk = command.rfind("walk ", 0) == 0;
        if (walk) {
            // Each walk example must keep the walk off other sites, which the check on the other
            // site at the end relies on.
            EXPECT_NE(command.find("--set WalkerDefaultDepthSite=0"), std::string::npos);
        }
        workbook = workbook || command.find("--export urls-xls") != std::string::npos;
        log = log || command.find("--log ") != std::string::npos;
        // The example host is replaced by the local test site so the walk has something to reach.
        command = ReplaceAll(command, "https://www.example.org/", site.URL("/"));
        const TRun run =
            RunCli("--hive registry.sqlite " + command + (walk ? " --set AgentSpeedFactor=0" : ""), directory.Path());
        EXPECT_EQ(run.exitCode, 0) << run.output;
    }
    EXPECT_TRUE(workbook);
    EXPECT_TRUE(log);
    EXPECT_NE(ReadWholeFile(directory.File("links.txt")).find(site.URL("/pic.png") + "\r\n"), std::string::npos);
    const TXlsReadBook book = ReadXlsWithXlrd(directory.File("links.xls"));
    ASSERT_TRUE(book.ok) << book.error;
    // The cell at (1, 7) of the first sheet is the "Source(s)" header.
    EXPECT_EQ(book.sheets[0].Cell(1, 7), "Source(s)");
    EXPECT_NE(ReadWholeFile(directory.File("walk.log")).find("** EXECUTION BEGIN"), std::string::npos);
    const std::string csv = ReadWholeFile(directory.File("links.csv"));
    // The CSV must start with a fixed byte prefix directly followed by the "url," header.
    EXPECT_EQ(csv.rfind("\xEF\xBB\xBF"
                        "url,",
                        0),
              0u)
        << csv;
    EXPECT_NE(csv.find(site.URL("/pic.png") + ","), std::string::npos) << csv;
    EXPECT_NE(ReadWholeFile(directory.File("links.jsonl")).find("{\"url\":\"" + site.URL("/pic.png") + "\""),
              std::string::npos);
    // The seeds file lists both imported sites, in order, one per line.
    EXPECT_EQ(ReadWholeFile(directory.File("crawl-conf/seeds.txt")), site.URL("/") + "\n" + other.URL("/") + "\n");
    // No example may ever contact the other site.
    EXPECT_TRUE(other.Requests().empty());
}

TEST(CliWalkTest, CtrlCStopsTheWalkAndStillSaves)
{
    TTempDirectory directory;
    TTestSite site;
    std::string page;
    for (int i = 0; i < 50; ++i)
        page += "<a href=\"p" + std::to_string(i) + ".html\">";
    site.Html("/", page);
    // Every linked page blocks in its handler until the gate opens.
    TGate gate;  // the pages do not answer while the test looks
    for (int i = 0; i < 50; ++i) {
        site.Handler("/p" + std::to_string(i) + ".html",
                     [wait = gate.Waiter()](const httplib::Request &, httplib::Response &response) {
                         wait();
                         response.set_content("slow", "text/html");
                     });
    }
    site.Start();
    const std::string output = directory.File("output.txt");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child's standard output and error go to output.txt, which is shown when an assertion
        // fails.
        const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 1);
        dup2(fd, 2);
        const std::string hive = directory.File("registry.sqlite");
        const std::string save = directory.File("stopped.zolx");
        execl(SKIFFMARK_CLI_PATH, "skiffmark-cli", "--hive", hive.c_str(), "walk", site.URL("/").c_str(), "--set",
              "WalkerDefaultMaxPage=60", "--set", "AgentSpeedFactor=0", "--set", "AgentReadTimeOut=20000", "--save",
              save.c_str(), nullptr);
        // Reached only when execl fails. 127 tells that apart from the CLI's own exit codes.
        _exit(127);
    }
    // Wait until the walk is under way, then interrupt it.
    for (int i = 0; i < 1200 && site.CountRequests("HEAD", "/p0.html") == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // SIGINT is the signal Ctrl+C sends.
    kill(child, SIGINT);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_FALSE(gate.IsOpen());  // the walk stopped without waiting for the page
    ASSERT_TRUE(WIFEXITED(status)) << ReadWholeFile(output);
    // 130 is the exit code the help lists for a stop by Ctrl+C.
    EXPECT_EQ(WEXITSTATUS(status), 130) << ReadWholeFile(output);
    // The interrupted walk still writes its session file.
    EXPECT_NE(ReadWholeFile(directory.File("stopped.zolx")).find("<SiteList>"), std::string::npos);
    // The last page was never fetched, so the walk really stopped early.
    EXPECT_LT(site.CountRequests("GET", "/p49.html"), 1);
}

}  // namespace
