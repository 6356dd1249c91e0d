#include "core/regex/CollectMatches.h"
#include "core/regex/Regex.h"
#include "support/TestClocks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>

using namespace skiffmark;

namespace {

struct TTranslationCase {
    const char *rule;
    TRepetition repetition;
    const char *engine;
};

TEST(RegexTest, QuantifiersAreWrittenLazyWhereGreedyRepetitionIsOff)
{
    constexpr auto G = TRepetition::Greedy;
    constexpr auto L = TRepetition::Lazy;
    constexpr TTranslationCase kCases[] = {
        {"(?i)abc", G, "(?i)abc"},
        {"(?ig)a+", G, "(?i)a+"},
        {"(?i-g)a+", G, "(?i)a+?"},
        {"(?-g)a+", G, "a+?"},
        {"(?is)x", G, "(?is)x"},
        {"(?g-i:ab)", G, "(?-i:ab)"},
        {"(?r)x", G, "x"},
        {"(?r:x)", G, "(?:x)"},
        {R"(\(?i)[(?g)])", G, R"(\(?i)[(?g)])"},  // escaped or inside a class: not a modifier group
        {"[]](?-g)", G, "[]]"},
        {"(?:plain)(?=look)", G, "(?:plain)(?=look)"},
        // Under -g every quantifier is lazy, those written lazy included.
        {"(?-g)a+?b*?c??d*e?", G, "a+?b*?c??d*?e??"},
        {"(?-g)a{2,3}x{2}y{2,}z{,3}", G, "a{2,3}?x{2}?y{2,}?z{,3}"},
        {"(?-g)a++", G, "a++"},
        {"(?-g)[a-z]+\\d+", G, "[a-z]+?\\d+?"},
        // A modifier holds to the end of its group; "(?-g:...)" for its content.
        {"(a(?-g)b+)c+", G, "(ab+?)c+"},
        {"a(?-g:b+)c+", G, "a(?:b+?)c+"},
        {"(?<name>x+)(?<=y)z*", L, "(?<name>x+?)(?<=y)z*?"},
        // Lazy from the start unless the pattern switches g on.
        {"<.+>", L, "<.+?>"},
        {"(?ig)<.+>", L, "(?i)<.+>"},
        {"(?i-g)(<a\\s([\\x01-\\x3D]|[\\x3F-\\xFF])+>)", L, "(?i)(<a\\s([\\x01-\\x3D]|[\\x3F-\\xFF])+?>)"},
    };
    for (const auto &c : kCases)
        EXPECT_EQ(TranslateRuleSyntax(c.rule, c.repetition), c.engine) << c.rule;
}

struct TRepetitionCase {
    const char *pattern;
    const char *subject;
    const char *greedy;  // first match where g is on
    const char *lazy;    // and where it is off
};

TEST(RegexTest, GreedyAndLazyRepetitionFindTheirMatches)
{
    const TRepetitionCase kCases[] = {
        {"<.+>", "<a><b>", "<a><b>", "<a>"},  {"<.+?>", "<a><b>", "<a>", "<a>"},  // written lazy: lazy either way
        {"a*?b", "aaab", "aaab", "aaab"},     {"x.??y", "xzy", "xzy", "xzy"},
        {"\\d{2,4}", "123456", "1234", "12"}, {"\\d{2,4}?", "123456", "12", "12"},
        {"q(u+)", "quuux", "quuu", "qu"},     {"(?g:a+)b*", "aabb", "aabb", "aa"},  // g on inside its group only
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.pattern);
        for (const auto repetition : {TRepetition::Greedy, TRepetition::Lazy}) {
            const auto regex = TRegex::Compile(c.pattern, repetition);
            TRegexMatch match;
            ASSERT_TRUE(regex->Search(c.subject, 0, match));
            EXPECT_EQ(match.Text(c.subject, 0), repetition == TRepetition::Greedy ? c.greedy : c.lazy);
            // The inline modifiers say the same as the default.
            const std::string inlined = std::string(repetition == TRepetition::Greedy ? "(?g)" : "(?-g)") + c.pattern;
            ASSERT_TRUE(TRegex::Compile(inlined)->Search(c.subject, 0, match));
            EXPECT_EQ(match.Text(c.subject, 0), repetition == TRepetition::Greedy ? c.greedy : c.lazy);
        }
    }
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
        {"a.c", "a\nc", true, "a\nc"},                         // "." crosses line breaks
        {"^second$", "first\nsecond\nthird", true, "second"},  // "^"/"$" at line breaks
        {"<.+>", "<a><b>", true, "<a><b>"},                    // greedy by default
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

TEST(RegexTest, CatastrophicBacktrackingEndsOnTheLimits)
{
    // Which limit: the backtracking one, which no larger stack cures.
    const auto regex = TRegex::Compile("(?i)(\\w+\\s?)+$");
    try {
        regex->Matches(std::string(3000, 'w') + " !");
        FAIL() << "no limit";
    } catch (const ERegexLimit &limit) {
        EXPECT_FALSE(limit.StackExhausted()) << limit.what();
    }
    // A match as deep as the subject is long runs out of match stack instead.
    try {
        TRegex::Compile("(a(?1)?)")->Matches(std::string(1'000'000, 'a'));
        FAIL() << "no limit";
    } catch (const ERegexLimit &limit) {
        EXPECT_TRUE(limit.StackExhausted()) << limit.what();
    }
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
        // Groups that extend past the match (look-ahead) are kept when new;
        // repetition is lazy unless the pattern says otherwise.
        {R"(k(?=(\w+)))", "key kit", {"k", "e", "i"}},
        {R"((?g)k(?=(\w+)))", "key kit", {"k", "ey", "it"}},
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

TEST(CollectMatchesTest, RepetitionIsLazyUnlessThePatternSaysGreedy)
{
    EXPECT_EQ(CollectMatches("<.+>", "<a><b>", 0).strings, (std::vector<std::string>{"<a>", "<b>"}));
    EXPECT_EQ(CollectMatches("(?g)<.+>", "<a><b>", 0).strings, (std::vector<std::string>{"<a><b>"}));
    EXPECT_EQ(CollectMatches("(?-g)<.+?>", "<a><b>", 0).strings, (std::vector<std::string>{"<a>", "<b>"}));
}

TEST(CollectMatchesTest, BudgetStopsTheSearchAndKeepsWhatWasFound)
{
    std::string page;
    for (int i = 0; i < 2000; ++i)
        page += "<a href=\"p" + std::to_string(i) + ".html\">";
    const std::string pattern = R"((?i-g)(<a\s([\x01-\x3D]|[\x3F-\x7F])+>))";
    test::TManualClock frozen;  // time stands still: the budget never runs out
    const auto all = CollectMatches(pattern, page, 1, frozen);
    EXPECT_EQ(all.strings.size(), 2000u);
    EXPECT_FALSE(all.timedOut);
    // Ten milliseconds a look: a budget of 100 ms is spent after about ten matches.
    test::TSteppingClock stepping(std::chrono::milliseconds(10));
    const auto bounded = CollectMatches(pattern, page, 100, stepping);
    EXPECT_TRUE(bounded.timedOut);
    EXPECT_GE(bounded.strings.size(), 5u);
    EXPECT_LE(bounded.strings.size(), 11u);
    EXPECT_EQ(bounded.strings.front(), "<a href=\"p0.html\">");
}

TEST(CollectMatchesTest, SearchGoesPastWhereTheLimitsGaveUp)
{
    // Each "(" opening a run of words gives up on the backtracking limit;
    // the matches before and after are kept.
    const std::string stuck = "(" + std::string(3000, 'w') + " !";
    const std::string text = "[first]" + stuck + "[second]";
    const auto found = CollectMatches(R"((?g)\[\w+\]|\((\w+\s?)+$)", text, 0);
    EXPECT_GE(found.limitHits, 1);
    EXPECT_EQ(found.strings, (std::vector<std::string>{"[first]", "[second]"}));
}

}  // namespace
