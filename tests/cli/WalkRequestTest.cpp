// What a walk is asked to do, checked before it walks; what --set holds for
// the run and what a saved session keeps.
#include "RunCli.h"
#include "core/text/StringUtil.h"
#include "support/TempHive.h"
#include "support/TestSite.h"
#include "support/XlsReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace skiffmark;
using namespace skiffmark::test;

namespace {

// Counts occurrences that do not overlap, because each search resumes past the end of the previous
// match: "aaa" holds "aa" once. The tests use it to count CRLF line ends in exported URL lists.
std::size_t CountOf(const std::string &text, const std::string &piece)
{
    std::size_t count = 0;
    for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size()))
        ++count;
    return count;
}

// The value of element in the first site block after the one holding url.
std::string SiteValue(const std::string &session, const std::string &url, const std::string &element)
{
    // The element is searched from the site's Url tag onward, so the first such element after that
    // tag is returned, even if it sits in a later block. Missing pieces give marker strings rather
    // than throwing, so a failed EXPECT_EQ shows which piece was absent.
    const auto site = session.find("<Url>" + url + "</Url>");
    if (site == std::string::npos)
        return "no such site";
    const auto open = session.find("<" + element + ">", site);
    const auto close = session.find("</" + element + ">", open);
    if (open == std::string::npos || close == std::string::npos)
        return "no such element";
    // The value starts after "<", the name and ">", which is 2 more than the name's length. For
    // example, with "<PageRetry>7</PageRetry>" at open 0, the value starts at 11 and has length 12
    // - 0 - 9 - 2 = 1, giving "7".
    return session.substr(open + element.size() + 2, close - open - element.size() - 2);
}

// One command line the walk must refuse, and a fragment of the message it must print.
struct TBadTargetCase {
    const char *name;
    std::string arguments;
    std::string said;  // a piece of what the program says
};

TEST(WalkRequestTest, ABadExportOrSaveIsRefusedBeforeAnythingIsWalked)
{
    TTempDirectory directory;
    TTestSite site;
    site.Html("/", "<a href=\"a.html\">a</a>");
    site.Start();
    // Folders are given the names that the .xml and .xlsx exports would produce. "plain" is an
    // ordinary file, and "taken/seeds.txt" is a folder where a hand-off into "taken" would write
    // its seed list.
    std::filesystem::create_directory(directory.File("a-folder.xml"));
    std::filesystem::create_directory(directory.File("a-folder.xlsx"));
    WriteWholeFile(directory.File("plain"), "x");
    std::filesystem::create_directories(directory.File("taken/seeds.txt"));
    const std::string missing = directory.File("no/such/folder/x");
    // Going by the expected messages: the upper bound for a report or template number depends on
    // the export kind, the default extension is appended to the name given before the folder is
    // checked, and broken-txt takes no "=" argument.
    const TBadTargetCase kCases[] = {
        {"report past the last", "--export urls-xls=9:" + directory.File("x"), "there is no report 9 (0 to 6)"},
        {"text report past the last", "--export urls-htf=4,0:" + directory.File("x.csv"),
         "there is no report 4 (0 to 3)"},
        {"template that does not exist", "--export urls-htf=1,99:" + directory.File("x.csv"),
         "there is no template 99 (0 to 4)"},
        {"sites template that does not exist", "--export sites-htf=7:" + directory.File("x.csv"),
         "there is no template 7 (0 to 4)"},
        {"unknown kind", "--export pdf:" + directory.File("x"), "'pdf:" + directory.File("x") + "' is not an export"},
        {"folder that does not exist", "--export urls-txt:" + missing,
         missing + ".txt cannot be written: its folder does not exist"},
        {"a folder in the file's place", "--export sites-xml:" + directory.File("a-folder.xml"),
         directory.File("a-folder.xml") + " cannot be written: it is a folder"},
        {"session saved where it cannot be", "--save " + missing,
         missing + ".zolx cannot be written: its folder does not exist"},
        {"a bad one after good ones", "--export urls-txt:" + directory.File("good") + " --export urls-xls=7:x",
         "there is no report 7"},
        {"xlsx report past the last", "--export urls-xlsx=7:" + directory.File("x"), "there is no report 7 (0 to 6)"},
        {"broken links in a folder that does not exist", "--export broken-txt:" + missing,
         missing + ".txt cannot be written: its folder does not exist"},
        {"broken links take no argument", "--export broken-txt=1:" + directory.File("x"),
         "'broken-txt=1:" + directory.File("x") + "' is not an export"},
        {"xlsx workbook where a folder is", "--export sites-xlsx:" + directory.File("a-folder.xlsx"),
         directory.File("a-folder.xlsx") + " cannot be written: it is a folder"},
        {"CSV in a folder that does not exist", "--export urls-csv=bom:" + missing,
         missing + ".csv cannot be written: its folder does not exist"},
        {"JSON Lines in a folder that does not exist", "--export sites-jsonl:" + missing,
         missing + ".jsonl cannot be written: its folder does not exist"},
        {"hand-off where a file is", "--export handoff:" + directory.File("plain"),
         directory.File("plain") + " cannot be written: a file already has that name"},
        {"hand-off below a file", "--export handoff:" + directory.File("plain/conf"),
         directory.File("plain/conf") + " cannot be written: its folder does not exist"},
        {"hand-off whose seed list would be a folder", "--export handoff:" + directory.File("taken"),
         directory.File("taken/seeds.txt") + " cannot be written: it is a folder"},
    };
    // All cases share one site and one hive, and the site's request list must still be empty after
    // each case, so no refused command may reach the network.
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        // Language=0 keeps the expected messages in English, and depth 0 limits any walk that did
        // start to the root page.
        const TCliRun run = RunCli("--hive " + directory.File("registry.sqlite") + " walk " + site.URL("/") +
                                   " --set Language=0 --set WalkerDefaultDepthSite=0 " + c.arguments);
        // Exit code 2 marks a request refused before walking.
        EXPECT_EQ(run.exitCode, 2) << run.output;
        EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
        EXPECT_TRUE(site.Requests().empty()) << "the walk went ahead";
    }
    // The "bad one after good ones" case names good.txt first. Its absence shows that no export is
    // written when a later export in the same command is refused.
    EXPECT_FALSE(std::filesystem::exists(directory.File("good.txt")));
}

TEST(WalkRequestTest, SaveAddsTheSessionExtensionAsExportsAddTheirs)
{
    TTempDirectory directory;
    TTestSite site;
    site.Html("/", "page");
    site.Start();
    const std::string hive = "--hive " + directory.File("registry.sqlite");
    // Two saves in one run: "plain" has no extension, while "Upper.ZOLX" already has one in upper
    // case.
    const TCliRun run = RunCli(hive + " walk " + site.URL("/") + " --quiet --set WalkerDefaultDepthSite=0 --save " +
                               directory.File("plain") + " --save " + directory.File("Upper.ZOLX"));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The bare name is never written, because the session extension is added to it. Upper.ZOLX
    // keeps its name, so an existing extension is recognised whatever its case.
    EXPECT_FALSE(std::filesystem::exists(directory.File("plain")));
    EXPECT_NE(ReadWholeFile(directory.File("Upper.ZOLX")).find("<SiteList>"), std::string::npos);
    WriteWholeFile(directory.File("list.txt"), site.URL("/") + "\n");
    // import accepts --save too, and it also adds ".zolx" to "imported".
    ASSERT_EQ(RunCli(hive + " import " + directory.File("list.txt") + " --save " + directory.File("imported")).exitCode,
              0);
    EXPECT_NE(ReadWholeFile(directory.File("imported.zolx")).find("<SiteList>"), std::string::npos);
    // A walk started from a saved session, rather than from URLs, adds the extension in the same
    // way.
    const TCliRun walked = RunCli(hive + " walk --quiet --session " + directory.File("imported.zolx") +
                                  " --set WalkerDefaultDepthSite=0 --save " + directory.File("plain"));
    ASSERT_EQ(walked.exitCode, 0) << walked.output;
    EXPECT_TRUE(std::filesystem::exists(directory.File("plain.zolx")));
}

TEST(WalkRequestTest, RunOptionsWinForTheWalkButTheSavedSessionKeepsEachSitesOwn)
{
    TTempDirectory directory;
    TTestSite site;
    std::string links;
    // Twenty linked pages, so a run limit of five pages shows up clearly in the request count.
    for (int i = 0; i < 20; ++i)
        links += "<a href=\"p" + std::to_string(i) + ".html\">p</a>";
    site.Html("/", links);
    for (int i = 0; i < 20; ++i)
        site.Html("/p" + std::to_string(i) + ".html", "page");
    site.Start();
    TTestSite other;
    other.Html("/", "other");
    other.Start();
    const std::string hive = "--hive " + directory.File("registry.sqlite");

    // A session whose site has settings of its own: 7 retries, 99 pages.
    WriteWholeFile(directory.File("list.txt"), site.URL("/") + "\n");
    const std::string session = directory.File("full.zolx");
    ASSERT_EQ(RunCli(hive + " import " + directory.File("list.txt") + " --save " + session).exitCode, 0);
    std::string text = ReadWholeFile(session);
    // These replacements only match if the imported session holds the defaults 3 and 20 as
    // written; the assertion on WalkerPageMax below catches a case where nothing was replaced.
    text = ReplaceAll(text, "<PageRetry>3</PageRetry>", "<PageRetry>7</PageRetry>");
    text = ReplaceAll(text, "<WalkerPageMax>20</WalkerPageMax>", "<WalkerPageMax>99</WalkerPageMax>");
    WriteWholeFile(session, text);
    ASSERT_EQ(SiteValue(text, site.URL("/"), "WalkerPageMax"), "99");

    // The run both reads and saves the same session. SaveWarningMode=1 is what makes a session
    // carry its general settings, as the next test's import shows with the <Settings> block.
    const TCliRun run = RunCli(hive + " walk --quiet --session " + session + " " + other.URL("/") +
                               " --set AgentRetry=1 --set WalkerDefaultMaxPage=5 --set WalkerDefaultDepthSite=0" +
                               " --set AgentSpeedFactor=0 --set SaveWarningMode=1 --save " + session);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The walk took the options given: five pages of the site, not twenty.
    int pages = 0;
    for (const auto &request : site.Requests())
        pages += request.method == "GET" && request.path != "/robots.txt" ? 1 : 0;  // robots.txt is no page
    // A range rather than an exact count, since the page limit caps the walk at five pages but the
    // test does not fix how many are fetched.
    EXPECT_LE(pages, 5);
    EXPECT_GE(pages, 1);

    const std::string saved = ReadWholeFile(session);
    EXPECT_EQ(SiteValue(saved, site.URL("/"), "PageRetry"), "7");
    EXPECT_EQ(SiteValue(saved, site.URL("/"), "WalkerPageMax"), "99");
    // The saved site keeps depth 2 even though this run walked at depth 0, so options given with
    // --set affect the run only.
    EXPECT_EQ(SiteValue(saved, site.URL("/"), "WalkerSiteDepth"), "2");
    // The site given on the command line keeps the settings file's defaults.
    EXPECT_EQ(SiteValue(saved, other.URL("/"), "PageRetry"), "3");
    EXPECT_EQ(SiteValue(saved, other.URL("/"), "WalkerPageMax"), "20");
    EXPECT_EQ(SiteValue(saved, other.URL("/"), "WalkerSiteDepth"), "2");
    // And so do the general settings saved with the session.
    EXPECT_NE(saved.find("<BehaviourSpeedFactor>2</BehaviourSpeedFactor>"), std::string::npos) << saved;
    // The stored AgentRetry is still 3 after a run with AgentRetry=1; "options" prints the name, a
    // tab, the value and a tab.
    EXPECT_NE(RunCli(hive + " options").output.find("AgentRetry\t3\t"), std::string::npos);
}

TEST(WalkRequestTest, RobotsTxtIsObeyedUnlessTheRunSaysOtherwise)
{
    TTestSite site;
    site.Html("/", R"(<a href="/kept.html">kept</a> <a href="/private.html">private</a>)");
    site.Html("/kept.html", "kept");
    site.Html("/private.html", "private");
    // The "*" group blocks /private.html. The HouseBot group blocks the prefix /kept, which also
    // matches /kept.html.
    site.Page("/robots.txt",
              {200, "User-agent: *\nDisallow: /private.html\n\nUser-agent: HouseBot\nDisallow: /kept\n", "text/plain"});
    site.Start();
    struct TCase {
        const char *name;
        const char *arguments;
        int robotsAsked;
        int privateFetched;
        int keptFetched;
    };
    // Columns: robots.txt requests, private page fetches, kept page fetches. The default token
    // falls under "*". HouseBot selects its own group, which reverses what is fetched. Mode 1
    // reads robots.txt but fetches both pages. Mode 2 never asks for robots.txt.
    const TCase kCases[] = {
        {"default: obeyed", "", 1, 0, 1},
        {"another token", "--set RobotsAgentToken=HouseBot", 1, 1, 0},
        {"report only", "--set RobotsMode=1", 1, 1, 1},
        {"ignored", "--set RobotsMode=2", 0, 1, 1},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        // A new hive for each case, so no setting stored by an earlier case carries over.
        TTempDirectory directory;
        // The site is shared across cases, so only requests made after this index are counted.
        const auto before = site.Requests().size();
        const TCliRun run = RunCli("--hive " + directory.File("registry.sqlite") + " walk " + site.URL("/") +
                                   " --quiet --set WalkerDefaultDepthSite=0 --set AgentSpeedFactor=0 " + c.arguments);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        const auto requests = site.Requests();
        auto count = [&](const std::string &path) {
            return static_cast<int>(
                std::count_if(requests.begin() + static_cast<std::ptrdiff_t>(before), requests.end(),
                              [&](const auto &request) { return request.method == "GET" && request.path == path; }));
        };
        EXPECT_EQ(count("/robots.txt"), c.robotsAsked);
        EXPECT_EQ(count("/private.html"), c.privateFetched);
        EXPECT_EQ(count("/kept.html"), c.keptFetched);
    }
}

TEST(WalkRequestTest, RunOptionsAreInForceWhenTheSessionIsOpened)
{
    TTempDirectory directory;
    TTestSite site;
    site.Html("/", "<a href=\"a.pdf\">a</a><a href=\"b.zip\">b</a><a href=\"c.png\">c</a><a href=\"d.html\">d</a>"
                   "<a href=\"mailto:me@example.org\">m</a>");
    site.Start();
    const std::string hive = "--hive " + directory.File("registry.sqlite");
    WriteWholeFile(directory.File("list.txt"), site.URL("/") + "\n");
    const std::string session = directory.File("s.zolx");
    // SaveWarningMode=1 is stored only while importing, so the session gets a <Settings> block. It
    // is then set back to 0 so later walks run with the stored mode 0.
    ASSERT_EQ(RunCli(hive + " set SaveWarningMode=1").exitCode, 0);
    ASSERT_EQ(RunCli(hive + " import " + directory.File("list.txt") + " --save " + session).exitCode, 0);
    ASSERT_NE(ReadWholeFile(session).find("<Settings>"), std::string::npos);
    ASSERT_EQ(RunCli(hive + " set SaveWarningMode=0").exitCode, 0);

    // The question about the file's general settings follows the mode given here.
    const std::string walk =
        hive + " walk --quiet --set Language=0 --set WalkerDefaultDepthSite=0 --session " + session;
    // The same walk runs without a mode and then with OpenWarningMode=2. Only the first prints the
    // question about the file's settings.
    EXPECT_NE(RunCli(walk).output.find("Opening session file"), std::string::npos);
    EXPECT_EQ(RunCli(walk + " --set OpenWarningMode=2").output.find("Opening session file"), std::string::npos);

    // A damaged site option: repaired, or refused when the repair is turned off here.
    std::string damaged = ReadWholeFile(session);
    // A non-number in an integer field of the site's options.
    damaged = ReplaceAll(damaged, "<PageRetry>3</PageRetry>", "<PageRetry>x</PageRetry>");
    WriteWholeFile(directory.File("damaged.zolx"), damaged);
    const std::string walkDamaged = hive +
                                    " walk --quiet --set WalkerDefaultDepthSite=0 --set OpenWarningMode=2 --session " +
                                    directory.File("damaged.zolx");
    EXPECT_EQ(RunCli(walkDamaged).exitCode, 0);
    // Exit code 3 means the session could not be read, as in the cut-short test below.
    EXPECT_EQ(RunCli(walkDamaged + " --set TryToCorrectZOLX=false").exitCode, 3);

    // Accepted lists are compared in lower case, as stored ones are.
    std::size_t collected[2] = {};
    int index = 0;
    // The first pass gives "all" for both lists, and the second gives "ALL" and "All". Equal
    // counts show that case makes no difference.
    for (const char *types : {"all", "ALL"}) {
        const std::string links = directory.File(std::string("links-") + types + ".txt");
        const TCliRun run =
            RunCli(walk + " --set OpenWarningMode=2 --set AcceptedTypes=" + types +
                   " --set AcceptedPrototypes=" + (index == 0 ? "all" : "All") + " --export urls-txt:" + links);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        // Each exported URL line ends in CRLF, so counting CRLF counts URLs. The page links to
        // five targets of mixed types, one of them mailto, and all five are expected.
        collected[index++] = CountOf(ReadWholeFile(links), "\r\n");
    }
    EXPECT_EQ(collected[0], 5u);
    EXPECT_EQ(collected[1], collected[0]);
}

TEST(WalkRequestTest, ASessionFileCutShortIsRefusedAndNotSavedOver)
{
    TTempDirectory directory;
    TTestSite site;
    site.Html("/", "page");
    site.Start();
    const std::string hive = "--hive " + directory.File("registry.sqlite");
    WriteWholeFile(directory.File("list.txt"), "http://one.example/\nhttp://two.example/\n");
    const std::string session = directory.File("t.zolx");
    ASSERT_EQ(RunCli(hive + " import " + directory.File("list.txt") + " --save " + session).exitCode, 0);
    const std::string whole = ReadWholeFile(session);
    // Drops the last 40 characters, so the file no longer ends as it was written.
    WriteWholeFile(session, whole.substr(0, whole.size() - 40));

    const TCliRun run = RunCli(hive + " walk --set Language=0 --session " + session + " " + site.URL("/") +
                               " --set WalkerDefaultDepthSite=0 --save " + session);
    // The session is refused with exit code 3 and code ZOL008. The --save to the same path leaves
    // the cut file unchanged, and the site named on the command line is never asked for anything.
    EXPECT_EQ(run.exitCode, 3) << run.output;
    EXPECT_NE(run.output.find("Unable to read file !: This file is not whole"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("[ZOL008]"), std::string::npos) << run.output;
    EXPECT_EQ(ReadWholeFile(session), whole.substr(0, whole.size() - 40));
    EXPECT_TRUE(site.Requests().empty());
}

TEST(WalkRequestTest, AWorkbookKeepsALinkLongerThanOneRecord)
{
    TTempDirectory directory;
    TTestSite site;
    // A 12000-character path, so the URL in its cell is too long for a single workbook record.
    const std::string longPath = "/" + std::string(12000, 'l') + ".html";
    site.Html("/", "<a href=\"" + longPath + "\">long</a>");
    site.Start();
    // One page only. Both exports share the base name "links" and get different extensions, .xls
    // and .txt.
    const TCliRun run = RunCli("--hive " + directory.File("registry.sqlite") + " walk " + site.URL("/") +
                               " --quiet --set WalkerDefaultDepthSite=0 --set WalkerDefaultMaxPage=1" +
                               " --export urls-simple-xls:" + directory.File("links") +
                               " --export urls-txt:" + directory.File("links"));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ASSERT_NE(ReadWholeFile(directory.File("links.txt")).find(site.URL(longPath) + "\r\n"), std::string::npos);
    // The workbook is read back with xlrd, so it is checked by a reader other than the program.
    const TXlsReadBook book = ReadXlsWithXlrd(directory.File("links.xls"));
    ASSERT_TRUE(book.ok) << book.error;
    bool found = false;
    // The URL may be in any cell of the first sheet; it only has to appear whole.
    for (const auto &[at, cell] : book.sheets[0].cells)
        found = found || cell == site.URL(longPath);
    EXPECT_TRUE(found);
}

TEST(WalkRequestTest, TheProgramsOwnTextsFollowTheLanguageAlsoOneGivenForTheRun)
{
    TTempDirectory directory;
    TTestSite site;
    site.Html("/", "page");
    site.Start();
    const std::string hive = "--hive " + directory.File("registry.sqlite");
    struct TCase {
        const char *arguments;
        const char *said;
    };
    // Language 1 gives French and 0 gives English. The message for ThreadsMax=3 shows that the
    // language given with --set is already in force when the next option is checked, and the
    // export message shows the same for --export.
    const TCase kCases[] = {
        {" walk --set Language=1", "skiffmark-cli: rien à parcourir : donnez des URL ou un fichier de session"},
        {" walk --set Language=0", "skiffmark-cli: nothing to walk: give URLs or a session file with sites"},
        {" walk --set Language=1 --set ThreadsMax=3",
         "« 3 » est hors des limites de l'option ThreadsMax : permis 5 à 200"},
        {" walk --set Language=1 --export urls-xls=8:x", "il n'y a pas de rapport 8 (0 à 6)"},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.arguments);
        const TCliRun run = RunCli(hive + c.arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
    }
    // Stored: the walk's progress lines too.
    ASSERT_EQ(RunCli(hive + " set Language=1").exitCode, 0);
    const TCliRun walked = RunCli(hive + " walk " + site.URL("/") +
                                  " --set WalkerDefaultDepthSite=0 --export sites-txt:" + directory.File("sites"));
    EXPECT_EQ(walked.exitCode, 0) << walked.output;
    EXPECT_NE(walked.output.find("sites 1/1 terminés, pages 1, URL 0, "), std::string::npos) << walked.output;
    EXPECT_NE(walked.output.find("exportation sites-txt " + directory.File("sites.txt") + " : 100 %"),
              std::string::npos)
        << walked.output;
}

TEST(WalkRequestTest, OpeningALargeSessionShowsItsProgress)
{
    TTempDirectory directory;
    const std::string hive = "--hive " + directory.File("registry.sqlite");
    std::string list;
    // Three thousand https sites, enough for the opening to report progress in many steps.
    for (int i = 0; i < 3000; ++i)
        list += "https://site" + std::to_string(i) + ".example/\n";
    WriteWholeFile(directory.File("list.txt"), list);
    const std::string session = directory.File("large.zolx");
    ASSERT_EQ(RunCli(hive + " import " + directory.File("list.txt") + " --save " + session).exitCode, 0);
    // No site may be walked over https in this run: the file is opened, and nothing walked.
    const TCliRun run = RunCli(hive + " walk --set Language=0 --set AgentHandleSSL=false --session " + session);
    EXPECT_EQ(run.exitCode, 2) << run.output;
    std::vector<int> shown;
    const std::string prefix = "opening " + session + ": ";
    // Keeps lines of the form "opening <session>: N". std::stoi reads the leading number and
    // ignores what follows it.
    for (const auto &line : Split(run.output, '\n', false)) {
        if (line.rfind(prefix, 0) == 0)
            shown.push_back(std::stoi(line.substr(prefix.size())));
    }
    // At least ten progress lines, from 0 to 100. is_sorted allows a value to repeat but not to go
    // down.
    ASSERT_GE(shown.size(), 10u) << run.output;
    EXPECT_EQ(shown.front(), 0);
    EXPECT_EQ(shown.back(), 100);
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_NE(run.output.find("nothing to walk"), std::string::npos) << run.output;
    // With --quiet no progress line is printed.
    EXPECT_EQ(RunCli(hive + " walk --quiet --set AgentHandleSSL=false --session " + session).output.find("opening "),
              std::string::npos);
}

}  // namespace
