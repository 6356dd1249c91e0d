#include "regex/CollectMatches.h"
#include "regex/Regex.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>

using namespace skiffmark;

namespace {

struct TTranslationCase {
    const char *rule;
    const char *engine;
};

TEST(RegexTest, ModifierGroupsTranslateGreedinessToTheEngine)
{
    constexpr TTranslationCase kCases[] = {
        {"(?i)abc", "(?i)abc"},
        {"(?ig)abc", "(?i-U)abc"},
        {"(?i-g)a+", "(?iU)a+"},
        {"(?-g)a+", "(?U)a+"},
        {"(?is)x", "(?is)x"},
        {"(?g-i:ab)", "(?-Ui:ab)"},
        {"(?r)x", "x"},
        {"(?r:x)", "(?:x)"},
        {R"(\(?i)[(?g)])", R"(\(?i)[(?g)])"},  // escaped or inside a class: not a modifier group
        {"[]](?-g)", "[]](?U)"},
        {"(?:plain)(?=look)", "(?:plain)(?=look)"},
    };
    for (const auto &c : kCases)
        EXPECT_EQ(TranslateRuleSyntax(c.rule), c.engine) << c.rule;
}

struct TMatchCase {
    const char *pattern;
    const char *subject;
    bool matches;
    const char *firstMatch;
};

TEST(RegexTest, FreshPatternSettingsAndModifiers)
{
    const TMatchCase kCases[] = {
        {"abc", "xxABCxx", false, ""},  // case-sensitive by default
        {"(?i)abc", "xxABCxx", true, "ABC"},
        {"a.c", "a\nc", true, "a\nc"},  // "." crosses line breaks
        {"^second$", "first\nsecond\nthird", true, "second"},  // "^"/"$" at line breaks
        {"<.+>", "<a><b>", true, "<a><b>"},  // greedy by default
        {"(?-g)<.+>", "<a><b>", true, "<a>"},
        {"(?i-g)<A.+>", "<ab><cd>", true, "<ab>"},
        {"(?ig)<A.+>", "<ab><cd>", true, "<ab><cd>"},
        {R"([\x01-\x3D]+)", "x1=2>3", true, "1=2"},
        {R"(caf[\x80-\xFF])", "caf\xE9", true, "caf\xE9"},  // bytes, not UTF-8 characters
        {R"((?ig)\-submission(s)??@)", "list-submissions@x", true, "-submissions@"},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.pattern);
        const auto regex = TRegex::Compile(c.pattern);
        TRegexMatch match;
        ASSERT_EQ(regex->Search(c.subject, 0, match), c.matches);
        if (c.matches) {
            EXPECT_EQ(match.Text(c.subject, 0), c.firstMatch);
        }
    }
}

TEST(RegexTest, SuccessiveMatchesWithTheirGroups)
{
    const auto regex = TRegex::Compile(R"((\w+)=(\d*))");
    const std::string subject = "a=1&bb=&c=33";
    std::vector<std::string> found;
    TRegexMatch match;
    for (std::size_t from = 0; regex->Search(subject, from, match); from = TRegex::NextSearchStart(match))
        found.push_back(std::string(match.Text(subject, 1)) + ":" + std::string(match.Text(subject, 2)));
    EXPECT_EQ(found, (std::vector<std::string>{"a:1", "bb:", "c:33"}));
    EXPECT_EQ(regex->GroupCount(), 2);
}

TEST(RegexTest, ReplaceAllTakesTheReplacementLiterally)
{
    EXPECT_EQ(TRegex::Compile(R"((?ig)((\?|\&)*url=))")->ReplaceAll("?url=http://x/&URL=y", ""), "http://x/y");
    EXPECT_EQ(TRegex::Compile("b")->ReplaceAll("abcb", "$1\\"), "a$1\\c$1\\");
    EXPECT_EQ(TRegex::Compile("x*")->ReplaceAll("ab", "-"), "-a-b-");
}

TEST(RegexTest, CompileErrorCarriesMessageAndOffset)
{
    try {
        TRegex::Compile("(?i)abc(def");
        FAIL() << "compiled";
    } catch (const ERegexError &error) {
        EXPECT_FALSE(error.EngineMessage().empty());
        EXPECT_EQ(error.Offset(), 11u);
    }
    std::string text;
    EXPECT_EQ(TRegex::TryCompile("[z-a]", &text), nullptr);
    EXPECT_NE(text.find("range out of order"), std::string::npos) << text;
}

TEST(RegexTest, EachExpressionIsCompiledOncePerProcess)
{
    EXPECT_EQ(TRegex::Compile("(?i)cached"), TRegex::Compile("(?i)cached"));
}

TEST(RegexTest, CatastrophicBacktrackingEndsOnTheLimitsNotInAHang)
{
    const auto regex = TRegex::Compile("(a|aa)+(b|bb)+c$");
    const std::string subject = std::string(3000, 'a') + std::string(3000, 'b') + "cx";
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(regex->Matches(subject), ERegexLimit);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

struct TCollectCase {
    const char *pattern;
    const char *text;
    std::vector<std::string> expected;
};

TEST(CollectMatchesTest, DistinctMatchesAndGroupsInOrder)
{
    const TCollectCase kCases[] = {
        // The tag's own groups lie inside it and are dropped; a repeated tag is kept once.
        {R"((?i-g)(<a\s([\x01-\x3D]|[\x3F-\x7F])+>))",
         R"(<A HREF="a.html">x</a> <a href="b.html"> <A HREF="a.html">)",
         {R"(<A HREF="a.html">)", R"(<a href="b.html">)"}},
        // A later match inside an earlier one is dropped.
        {R"(<a [^>]*>)", "<a <a x> <a x>", {"<a <a x>"}},
        // Groups that extend past the match (look-ahead) are kept when new.
        {R"(k(?=(\w+)))", "key kit", {"k", "ey", "it"}},
        {R"((\w+)@)", "no mail", {}},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CollectMatches(c.pattern, c.text, 5000).strings, c.expected);
    }
}

// The plain reading of the rule, quadratic: keep a string unless an already
// kept string contains it.
std::vector<std::string> NaiveKeep(const std::vector<std::string> &strings)
{
    std::vector<std::string> kept;
    for (const auto &candidate : strings) {
        bool inside = false;
        for (const auto &held : kept)
            inside = inside || held.find(candidate) != std::string::npos;
        if (!inside)
            kept.push_back(candidate);
    }
    return kept;
}

TEST(CollectMatchesTest, DeduplicationAgreesWithThePlainRule)
{
    std::mt19937 random(20261212);
    for (int round = 0; round < 300; ++round) {
        std::vector<std::string> strings;
        const int count = 1 + static_cast<int>(random() % 40);
        for (int i = 0; i < count; ++i) {
            std::string text;
            const int length = static_cast<int>(random() % 9);
            for (int k = 0; k < length; ++k)
                text.push_back(static_cast<char>('a' + random() % 3));
            strings.push_back(text);
        }
        SCOPED_TRACE(round);
        ASSERT_EQ(KeepStringsNotInsideEarlierOnes(strings), NaiveKeep(strings));
    }
}

TEST(CollectMatchesTest, BudgetStopsTheSearchAndKeepsWhatWasFound)
{
    std::string page;
    for (int i = 0; i < 200000; ++i)
        page += "<a href=\"p" + std::to_string(i) + ".html\">";
    const auto all = CollectMatches(R"((?i-g)(<a\s([\x01-\x3D]|[\x3F-\x7F])+>))", page, 0);
    EXPECT_EQ(all.strings.size(), 200000u);
    EXPECT_FALSE(all.timedOut);
    const auto bounded = CollectMatches(R"((?i-g)(<a\s([\x01-\x3D]|[\x3F-\x7F])+>))", page, 1);
    EXPECT_TRUE(bounded.timedOut);
    EXPECT_LT(bounded.strings.size(), 200000u);
    EXPECT_EQ(bounded.strings.front(), "<a href=\"p0.html\">");
}

} // namespace
