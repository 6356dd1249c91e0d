// Tests the export of a crawl session into a seed list and a URL filter. JavaPatternOf rewrites
// each rule expression into a Java pattern, or refuses it with a reason. HandoffUrlFilter turns
// the session's filter mode, rule lists and accepted protocols and types into lines marked "+" or
// "-". WriteHandoff writes the seeds and that filter into a folder. Rewritten patterns are checked
// against TRegex by running both over sample URLs, with PCRE2 reading Java's syntax.
// PCRE2_CODE_UNIT_WIDTH must be defined before pcre2.h is included, to select the 8-bit library.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "core/crawl/URIScheme.h"
#include "core/export/Handoff.h"
#include "core/export/JavaPattern.h"
#include "core/export/TextExport.h"
#include "core/regex/Regex.h"
#include "core/rules/ExtensionManager.h"
#include "core/rules/ManagedRegEx.h"
#include "core/text/StringUtil.h"
#include "support/WorkspaceHarness.h"

#include <gtest/gtest.h>
#include <pcre2.h>

#include <cerrno>
#include <filesystem>
#include <memory>

using namespace skiffmark;
using namespace skiffmark::test;

namespace {

// A pattern found in a URL as Java's Matcher.find reads it: no flags, so "."
// stops at line breaks and "^"/"$" only hold at the ends (PCRE2 with no option).
bool FoundAsJavaReadsIt(const std::string &pattern, const std::string &url)
{
    // Compiling with no options means case folding and the x flag apply only when the pattern sets
    // them inline.
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code *code =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), 0, &error, &offset, nullptr);
    // A pattern that does not compile fails the test and counts as not found.
    EXPECT_NE(code, nullptr) << pattern;
    if (!code)
        return false;
    pcre2_match_data *data = pcre2_match_data_create_from_pattern(code, nullptr);
    // The search may start anywhere in the URL, as find does, rather than matching the whole URL.
    // A negative result means either no match or a matching error.
    const int found = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(url.data()), url.size(), 0, 0, data, nullptr);
    pcre2_match_data_free(data);
    pcre2_code_free(code);
    return found >= 0;
}

// The samples mix case, schemes other than http, a query, a fragment and an IP host with a port,
// so each pattern has something to find and something to miss.
const std::vector<std::string> kSampleURLs = {
    "http://www.example.org/",
    "https://www.example.org/Docs/report.PDF",
    "http://a.example/doc.pdf?x=1",
    "http://a.example/docs/doc.pdf",
    "mailto:me@mail.example",
    "ftp://files.example/pub/a.zip",
    "http://a.example/index.php?id=33#top",
    "http://192.168.0.1:8080/x/y/",
    "https://cdn.example/img/logo.png",
    "http://a.example/forum/logout",
    "javascript:void(0)",
    "HTTP://A.EXAMPLE/DOCS/",
    "http://a.example/aa/bb",
};

struct TPatternCase {
    const char *expression;
    const char *written;  // the Java pattern, or nullptr when refused
    const char *reason;   // a part of the reason when refused
};

const TPatternCase kPatternCases[] = {
    {"(?i)\\.pdf$", "(?i)\\.pdf$", nullptr},
    {"(?ig)forum|logout", "(?i)forum|logout", nullptr},
    {"(?i-g)^https?://[^/]+/docs/.*", "(?i)^https??://[^/]+?/docs/.*?", nullptr},
    {"\\.(?:zip|rar)(?=$|\\?)", "\\.(?:zip|rar)(?=$|\\?)", nullptr},
    {"^mailto:", "^mailto:", nullptr},
    {"(\\w)\\1", "(\\w)\\1", nullptr},
    {"\\x2Fdocs\\x2F", "\\x2Fdocs\\x2F", nullptr},
    {"\\d{2,}[/.]+?", "\\d{2,}[/.]+?", nullptr},
    {"(?x) d o c s", "(?x) d o c s", nullptr},
    {"\\Qa.b\\E|index\\.php", "\\Qa.b\\E|index\\.php", nullptr},
    {"[[:alpha:]]+\\.png", nullptr, "nested class"},
    {"a{,3}", nullptr, "not a repetition"},
    {"(?#note)pdf", nullptr, "comment group"},
    {"(?<file_name>\\w+)\\.zip", nullptr, "group name"},
    {"\\Kfoo", nullptr, "escape \\K"},
    {"[a&&b]", nullptr, "intersection"},
    {"caf\xC3\xA9", nullptr, "past ASCII"},
    {"\\p{L}+", nullptr, "escape \\p"},
    {"(?x)docs[ ]x", nullptr, "extended mode"},
    {"[]a]", nullptr, "first in a class"},
    {"(a)(b)(c)(d)(e)(f)(g)(h)(i)\\10", nullptr, "two digits"},
    {"(?U)x+", nullptr, "\"(?U\""},
    {"(", nullptr, "does not compile"},
    {"(*UTF)x", nullptr, "VERB"},
    {"\\x5", nullptr, "hexadecimal"},
    {" docs", nullptr, "blank"},
};

TEST(JavaPatternTest, WrittenPatternsFindWhatTheRulesFind)
{
    for (const auto &c : kPatternCases) {
        SCOPED_TRACE(c.expression);
        const TJavaPattern java = JavaPatternOf(c.expression);
        // A refused expression must give a reason that contains the row's words.
        if (!c.written) {
            EXPECT_FALSE(java.ok) << java.pattern;
            EXPECT_NE(java.reason.find(c.reason), std::string::npos) << java.reason;
            continue;
        }
        ASSERT_TRUE(java.ok) << java.reason;
        EXPECT_EQ(java.pattern, c.written);
        // Each accepted pattern must find exactly the sample URLs that the rule's own regex finds.
        const auto rule = TRegex::Compile(c.expression);
        int found = 0;
        for (const auto &url : kSampleURLs) {
            SCOPED_TRACE(url);
            const bool byRule = rule->Matches(url);
            EXPECT_EQ(FoundAsJavaReadsIt(java.pattern, url), byRule);
            found += byRule ? 1 : 0;
        }
        EXPECT_GT(found, 0);  // each row finds something among the samples
    }
}

TEST(JavaPatternTest, NamedGroupsJavaTakes)
{
    // A named group with a \k back-reference is accepted, whereas the group name "file_name" above
    // is refused.
    const TJavaPattern java = JavaPatternOf("(?<dir>[a-z]+)/\\k<dir>");
    ASSERT_TRUE(java.ok) << java.reason;
    EXPECT_TRUE(FoundAsJavaReadsIt(java.pattern, "http://a.example/aa/aa"));
    EXPECT_FALSE(FoundAsJavaReadsIt(java.pattern, "http://a.example/aa/bb"));
    // QuoteForJava puts a backslash before the dot, the dollar sign and the space.
    EXPECT_EQ(QuoteForJava("a.b$c d"), "a\\.b\\$c\\ d");
}

// The first line of the filter whose pattern is found decides: '+', '-', or
// 0 when none is.
char FilterDecision(const std::string &filter, const std::string &url)
{
    // Empty lines and lines starting with "#" are skipped. Every other line must begin with a sign
    // that is followed directly by its pattern.
    for (const auto &line : Split(filter, '\n', false)) {
        if (line.empty() || line[0] == '#')
            continue;
        EXPECT_TRUE(line[0] == '+' || line[0] == '-') << line;
        if (FoundAsJavaReadsIt(line.substr(1), url))
            return line[0];
    }
    return 0;
}

class HandoffTest : public testing::Test {
protected:
    static void AddRule(TManagedRegEx &list, const std::string &expression, const std::string &name,
                        bool enabled = true)
    {
        TRuleRow row;
        row[kColumnRE] = expression;
        row[kColumnNAE] = name;
        row[kColumnAT] = "U";
        // A disabled rule stays in the list but is left out of the filter, as the exclusion test
        // checks.
        row[kColumnEN] = enabled ? "1" : "0";
        list.AppendRow(row);
    }

    THandoffSession Session(int mode, const std::string &protocols, const std::string &types)
    {
        THandoffSession session;
        // Sites one and three share a URL, and the seeds test shows the duplicate written only
        // once.
        for (const char *url : {"http://a.example/", "http://b.example/start.html", "http://a.example/"}) {
            TSessionSite site;
            site.url = url;
            site.settings = harness.Defaults();
            site.settings.AcceptedPrototypes = protocols;
            site.settings.AcceptedTypes = types;
            session.sites.push_back(site);
        }
        // As SessionKeeps reads it, mode 1 keeps only what the inclusion list matches, mode 2
        // drops what the exclusion list matches, and any other mode uses neither list.
        session.urlFilterMode = mode;
        // These are pointers to fixture members, so the session can only be used while the fixture
        // lives.
        session.urlInclusion = &inclusion;
        session.urlExclusion = &exclusion;
        session.catalogue = ExtensionManager();
        session.origin = "test.zolx";
        return session;
    }

    // What the session keeps of a link found on a page (its classification
    // and URL rules, as a walker judges).
    static bool SessionKeeps(const THandoffSession &session, const std::string &url)
    {
        // Only the first site's settings are consulted. The link is classified as if found on an
        // unrelated page, with no unwrapping, and a category of -1 refuses it before any rule list
        // is asked.
        const auto &settings = session.sites[0].settings;
        TURIScheme scheme(settings.AcceptedPrototypes, false, "http://page.example/|" + url, settings.AcceptedTypes);
        if (scheme.GetCategory() == -1)
            return false;
        if (session.urlFilterMode == 1)
            return session.urlInclusion->Matches(url);
        if (session.urlFilterMode == 2)
            return !session.urlExclusion->Matches(url);
        return true;
    }

    TWorkspaceHarness harness;
    TManagedRegEx inclusion;
    TManagedRegEx exclusion;
};

struct TDecisionCase {
    const char *url;
    bool kept;
    bool page;  // a page the crawl reads, kept whatever the session collects
};

TEST_F(HandoffTest, ExclusionListAndAcceptedProtocols)
{
    AddRule(exclusion, "(?i)logout", "No logout");
    AddRule(exclusion, "(?i)\\.png$", "Disabled", false);
    // The POSIX class is refused by the Java rewrite, so the rule is written as a commented line
    // and counted as skipped.
    AddRule(exclusion, "[[:digit:]]{3}\\.", "Odd class");
    // The pattern is written as (?i), and a comment line naming the rule notes the rewrite.
    AddRule(exclusion, "(?ig)/private/", "Private");
    const THandoffSession session = Session(2, "http|https|mailto", "all");
    THandoffSummary summary;
    const std::string filter = HandoffUrlFilter(session, &summary);
    const std::vector<std::string> lines = Split(filter, '\n', false);
    auto holds = [&](const std::string &line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
    EXPECT_TRUE(holds("-(?i)logout"));
    EXPECT_TRUE(holds("-(?i)/private/"));
    EXPECT_TRUE(holds("# rule \"Private\", (?ig)/private/ with its repetition made explicit"));
    EXPECT_FALSE(holds("-(?i)\\.png$"));  // disabled: the session does not use it
    EXPECT_TRUE(holds("# -[[:digit:]]{3}\\."));
    // The final line refuses whatever no earlier line decided.
    EXPECT_EQ(lines.back(), "-.");
    EXPECT_EQ(summary.rulesWritten, 2u);
    ASSERT_EQ(summary.rulesSkipped.size(), 1u);
    EXPECT_EQ(summary.rulesSkipped[0].name, "Odd class");
    // Only http, https and mailto are accepted, so ftp, gopher and javascript links fall out,
    // while upper-case HTTPS still passes. The png links are kept because their exclusion rule is
    // disabled.
    const TDecisionCase kCases[] = {
        {"http://a.example/logout", false, false},
        {"http://a.example/", true, true},
        {"http://a.example/private/x.html", false, false},
        {"https://cdn.example/x.png", true, false},
        {"ftp://files.example/a.zip", false, false},
        {"mailto:me@mail.example", true, false},
        {"javascript:go()", false, false},
        {"HTTPS://CDN.EXAMPLE/Y.PNG", true, false},
        {"gopher://old.example/", false, false},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(FilterDecision(filter, c.url), c.kept ? '+' : '-');
        // The session pages are only checked against the filter, which keeps them for the crawl;
        // SessionKeeps is asked only about found links.
        if (!c.page) {
            EXPECT_EQ(SessionKeeps(session, c.url), c.kept);
        }
    }
}

TEST_F(HandoffTest, InclusionListAndAcceptedTypes)
{
    AddRule(inclusion, "(?i)\\.pdf$", "Documents");
    const THandoffSession session = Session(1, "all", "bitmap|dir");
    const std::string filter = HandoffUrlFilter(session);
    // Under an inclusion list only included pdf links survive among found links. An accepted jpg,
    // a refused zip and an ftp directory all reach the final "-." line.
    const TDecisionCase kCases[] = {
        {"http://a.example/", true, true},
        {"http://a.example/dir/page.html", true, true},
        {"http://a.example/doc.pdf", true, false},   // pdf is a bitmap type, and included
        {"http://a.example/pic.jpg", false, false},  // an accepted type, not included
        {"http://a.example/a.zip", false, false},    // a type refused
        {"ftp://files.example/pub/", false, false},  // a directory, not included
        {"ftp://files.example/pub/x.pdf", true, false},
        {"ftp://files.example/pub/x.qqq", false, false},  // an unknown type, refused
        {"mailto:docs@mail.example.pdf", true, false},    // no type for mail links
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(FilterDecision(filter, c.url), c.kept ? '+' : '-');
        if (!c.page) {
            EXPECT_EQ(SessionKeeps(session, c.url), c.kept);
        }
    }
}

TEST_F(HandoffTest, UnknownTypesAndProtocolsAcceptedDirectoriesRefused)
{
    // Adding "unknown" to both lists lets through schemes and extensions the catalogue lacks.
    // Leaving out "dir" refuses directory URLs among found links.
    const THandoffSession session = Session(0, "http|https|ftp|unknown", "bitmap|unknown");
    const std::string filter = HandoffUrlFilter(session);
    const TDecisionCase kCases[] = {
        {"ftp://files.example/pub/", false, false},       // a directory: "dir" is not accepted
        {"ftp://files.example/pub/a.zip", false, false},  // a known type, refused
        {"ftp://files.example/pub/a.qqqq", true, false},  // an unknown type, accepted
        {"ftp://files.example/pub/a.png", true, false},
        {"ftp://files.example/pub/a.tar.gz.png", true, false},
        {"ftp://files.example/pub/a.png.zip", false, false},  // the last extension counts
        {"http://a.example/dir/", true, true},
        {"javascript:go()", true, false},  // a scheme the catalogue does not know
        {"mailto:a@b.example", false, false},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(FilterDecision(filter, c.url), c.kept ? '+' : '-');
        if (!c.page) {
            EXPECT_EQ(SessionKeeps(session, c.url), c.kept);
        }
    }
}

TEST_F(HandoffTest, SeedsAndFilesWrittenIntoTheFolder)
{
    THandoffSession session = Session(0, "all", "all");
    TSessionSite odd;
    // A URL with a space in it; like the duplicate, it is left out of the seeds, so only two are
    // written.
    odd.url = "http://c.example/a b";
    session.sites.push_back(odd);
    TTempDirectory folder;
    // The "handoff" parent folder does not exist yet, and WriteHandoff creates it.
    const std::string target = folder.File("handoff/nutch");
    THandoffSummary summary;
    ASSERT_EQ(WriteHandoff(target, session, &summary), kExportOk);
    EXPECT_EQ(ReadWholeFile(target + "/seeds.txt"), "http://a.example/\nhttp://b.example/start.html\n");
    EXPECT_EQ(summary.seeds, 2u);
    const std::string filter = ReadWholeFile(target + "/regex-urlfilter.txt");
    // The filter opens with a comment that names the origin, and it uses LF line ends only.
    EXPECT_EQ(filter.rfind("# URL filter written by ", 0), 0u);
    EXPECT_NE(filter.find(" from test.zolx.\n"), std::string::npos);
    EXPECT_EQ(filter.find('\r'), std::string::npos);
    // With every protocol and type accepted, everything with a scheme is kept.
    EXPECT_EQ(FilterDecision(filter, "gopher://old.example/x.bin"), '+');
    // A folder that cannot be made.
    WriteWholeFile(folder.File("plain"), "x");
    // A path under a regular file cannot become a folder, so writing fails with
    // kExportCannotWrite.
    EXPECT_EQ(WriteHandoff(folder.File("plain/sub"), session), kExportCannotWrite);
}

TEST_F(HandoffTest, AFolderThatCannotTakeTheFilesIsToldBeforehandAndOnWriting)
{
    const THandoffSession session = Session(0, "all", "all");
    TTempDirectory folder;
    WriteWholeFile(folder.File("plain"), "x");
    // Directories placed where the files must go, and an old seed list beside a blocked filter
    // name.
    std::filesystem::create_directories(folder.File("taken/seeds.txt"));
    std::filesystem::create_directory(folder.File("kept"));
    WriteWholeFile(folder.File("kept/seeds.txt"), "old seeds\n");
    std::filesystem::create_directory(folder.File("kept/regex-urlfilter.txt"));
    struct TCase {
        const char *name;
        std::string directory;
        int errorNumber;
        std::string path;  // what is named
    };
    // CheckHandoffCanBeWritten reports the first obstacle as an errno value with the path it
    // concerns, or gives 0 and an empty path when there is none. WriteHandoff reports the same
    // through its last argument.
    const TCase kCases[] = {
        {"a new folder", folder.File("new/deeper"), 0, ""},
        {"a file in the folder's place", folder.File("plain"), EEXIST, folder.File("plain")},
        {"a file in a parent's place", folder.File("plain/sub"), ENOTDIR, folder.File("plain/sub")},
        {"a folder in the seed list's place", folder.File("taken"), EISDIR, folder.File("taken/seeds.txt")},
        {"a folder in the filter's place", folder.File("kept"), EISDIR, folder.File("kept/regex-urlfilter.txt")},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        const THandoffProblem checked = CheckHandoffCanBeWritten(c.directory);
        EXPECT_EQ(checked.errorNumber, c.errorNumber);
        EXPECT_EQ(checked.path, c.path);
        // Starting from -1 and "unchanged" shows that WriteHandoff overwrites the problem even on
        // success.
        THandoffProblem problem{-1, "unchanged"};
        EXPECT_EQ(WriteHandoff(c.directory, session, nullptr, &problem),
                  c.errorNumber == 0 ? kExportOk : kExportCannotWrite);
        EXPECT_EQ(problem.errorNumber, c.errorNumber);
        EXPECT_EQ(problem.path, c.path);
    }
    // The new-folder case created both missing folders and wrote the seeds.
    EXPECT_EQ(ReadWholeFile(folder.File("new/deeper/seeds.txt")), "http://a.example/\nhttp://b.example/start.html\n");
    // Neither file takes its name unless both can.
    EXPECT_EQ(ReadWholeFile(folder.File("kept/seeds.txt")), "old seeds\n");
}

}  // namespace
