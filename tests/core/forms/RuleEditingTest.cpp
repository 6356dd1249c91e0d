/*
 * Tests the rule-editing helpers: which list commands a selected row allows, the row limit, icons
 * and edit permissions by rule type, checking, trimming and highlighting of expressions, and the
 * rule tester. Each tester case is checked against a one-row TManagedRegEx holding the same
 * expression, so the tester's answer must agree with how the list itself matches. Rule builds the
 * rows and FillList builds the fixed five-row list that the command-state cases index into.
 */
#include "core/forms/RuleEditing.h"

#include "core/rules/RuleLists.h"

#include <gtest/gtest.h>

namespace skiffmark {
namespace {

// Builds one row. The expression goes into kColumnRE, both kColumnNAE and kColumnNAF get "<type>
// rule", and the enabled flag is stored as the text "1" or "0".
TRuleRow Rule(const std::string &type, const std::string &expression, bool enabled = true)
{
    TRuleRow row;
    row[kColumnRE] = expression;
    row[kColumnNAE] = row[kColumnNAF] = type + " rule";
    row[kColumnAT] = type;
    row[kColumnEN] = enabled ? "1" : "0";
    return row;
}

// S, S, G, U (disabled), C
void FillList(TManagedRegEx &list)
{
    // Row order matters because the cases below refer to rows by index: 0 and 1 are S, 2 is G, 3
    // is the disabled U and 4 is C.
    for (const TRuleRow &row :
         {Rule("S", "(?i)a"), Rule("S", "(?i)b"), Rule("G", "(?i)c"), Rule("U", "(?i)d", false), Rule("C", "(?i)e")})
        list.AppendRow(row);
}

TEST(RuleEditingTest, CommandStatesFollowTheSelectedRow)
{
    TManagedRegEx list;
    FillList(list);
    struct Case {
        int selected;
        bool modify, remove, up, down, activate, pressed;
        int caption;
    };
    // A selection of -1 means no row is selected. In this table the expected caption is 321 where
    // pressed is true and 313 where it is false.
    const Case cases[] = {
        {-1, false, false, false, false, false, false, 313},
        {0, true, false, false, false, false, true, 321},  // system rule: edit and duplicate only
        {2, true, true, false, true, true, true, 321},     // the G right below the last S cannot go up
        {3, true, true, true, true, true, false, 313},     // disabled user rule
        {4, true, true, true, false, true, true, 321},     // the last cannot go down
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.selected);
        // The list here is never full, so newRule is expected on every row, and copy is expected
        // to match modify in every case.
        const TRuleCommandStates states = RuleCommandStates(list, c.selected);
        EXPECT_TRUE(states.newRule);
        EXPECT_EQ(states.modify, c.modify);
        EXPECT_EQ(states.copy, c.modify);
        EXPECT_EQ(states.remove, c.remove);
        EXPECT_EQ(states.up, c.up);
        EXPECT_EQ(states.down, c.down);
        EXPECT_EQ(states.activate, c.activate);
        EXPECT_EQ(states.togglePressed, c.pressed);
        EXPECT_EQ(states.toggleCaption, c.caption);
    }
    TManagedRegEx empty;
    // On an empty list, index 0 lies past the end and must be treated like no selection.
    EXPECT_FALSE(RuleCommandStates(empty, 0).modify) << "a selection past the end is none";
}

TEST(RuleEditingTest, AFullListTakesNoMoreRules)
{
    TManagedRegEx list;
    // Stops one row short of kMaxStoredRows, so adding and duplicating must still be allowed until
    // the last AppendRow fills the list.
    for (int row = 0; row < TManagedRegEx::kMaxStoredRows - 1; ++row)
        list.AppendRow(Rule("U", "(?i)r" + std::to_string(row)));
    EXPECT_TRUE(RuleCommandStates(list, -1).newRule);
    EXPECT_TRUE(RuleCommandStates(list, 0).copy);
    list.AppendRow(Rule("U", "(?i)last"));
    EXPECT_TRUE(ListIsFull(list));
    EXPECT_FALSE(RuleCommandStates(list, -1).newRule);
    // On a full list, copy is refused for a selected row, but modify and remove stay available.
    const TRuleCommandStates selected = RuleCommandStates(list, 5);
    EXPECT_FALSE(selected.copy);
    EXPECT_TRUE(selected.modify);
    EXPECT_TRUE(selected.remove) << "deleting makes room again";
}

TEST(RuleEditingTest, IconsAndPermissionsByType)
{
    // "X" stands for an unknown type: like S, it gets icon 0 and no edit rights. The disabled U
    // also gets icon 0, yet it keeps U's permissions, because RulePermissions takes only the type.
    const struct {
        const char *type;
        bool enabled;
        int icon;
        bool name, expression, author, box;
        int picture, label;
    } cases[] = {
        {"S", true, 1, false, false, false, false, 0, 1014}, {"G", true, 2, true, false, false, true, 1, 1011},
        {"U", true, 3, true, true, true, true, 2, 1012},     {"C", true, 4, true, true, false, true, 3, 1013},
        {"X", true, 0, false, false, false, false, 0, 1014}, {"U", false, 0, true, true, true, true, 2, 1012},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(RuleIcon(Rule(c.type, "x", c.enabled)), c.icon);
        const TRulePermissions permissions = RulePermissions(c.type);
        EXPECT_EQ(permissions.nameAndDescription, c.name);
        EXPECT_EQ(permissions.expression, c.expression);
        EXPECT_EQ(permissions.author, c.author);
        EXPECT_EQ(permissions.enabledBox, c.box);
        EXPECT_EQ(permissions.picture, c.picture);
        EXPECT_EQ(permissions.typeLabel, c.label);
    }
}

// Empty covers a bare flag prefix, a blank or "!" after it, the empty string, and a second flag
// group followed by a line break. An unclosed bracket or parenthesis is Uncompilable, and a line
// break inside the body is still Ok.
TEST(RuleEditingTest, EmptyAndUncompilableExpressionsAreRefused)
{
    const struct {
        const char *text;
        TRuleCheck check;
    } cases[] = {
        {"(?i)", TRuleCheck::Empty},
        {"(?i) !", TRuleCheck::Empty},
        {"", TRuleCheck::Empty},
        {"(?i)(?-g)\n", TRuleCheck::Empty},
        {"(?i)[a-z", TRuleCheck::Uncompilable},
        {"(?i)(abc", TRuleCheck::Uncompilable},
        {"(?i)abc", TRuleCheck::Ok},
        {"(?i)a\nb", TRuleCheck::Ok},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CheckRuleExpression(c.text), c.check) << c.text;
    // The optional second argument receives a non-empty message when the check fails.
    std::string message;
    CheckRuleExpression("(?i)[a-z", &message);
    EXPECT_FALSE(message.empty());
}

TEST(RuleEditingTest, StoredAndShownForms)
{
    // Trailing blanks, CR LF and tab are trimmed, but the inner line break stays. OneLine removes
    // both LF and CR LF breaks.
    EXPECT_EQ(StoredExpression("(?i)a\nb \r\n\t "), "(?i)a\nb");
    EXPECT_EQ(OneLine("(?i)a\nb"), "(?i)ab");
    EXPECT_EQ(OneLine("two\r\nlines"), "twolines");
}

TEST(RuleEditingTest, HighlightSpansCoverTheCategories)
{
    struct Expected {
        std::string text;
        THighlight kind;
    };
    // Each expected span is given by its text. Plain letters get no span. A "]" right after "[" is
    // part of the class. An unclosed "(?" group runs to the end.
    const struct {
        std::string expression;
        std::vector<Expected> spans;
    } cases[] = {
        {"(?i)ab|cd", {{"(?i)", THighlight::Comment}, {"|", THighlight::Alternative}}},
        {"^x{2,3}$",
         {{"^", THighlight::LineSeparator}, {"{2,3}", THighlight::IteratorBraces}, {"$", THighlight::LineSeparator}}},
        {"[a-z]+\\.pdf", {{"[a-z]", THighlight::Class}, {"+", THighlight::Iterator}, {"\\.", THighlight::Escape}}},
        {"(a) 12",
         {{"(", THighlight::Symbol}, {")", THighlight::Symbol}, {" ", THighlight::Symbol}, {"12", THighlight::Number}}},
        {"a#note\nb", {{"#note", THighlight::Comment}, {"\n", THighlight::Symbol}}},
        {"[]x]\\A", {{"[]x]", THighlight::Class}, {"\\A", THighlight::LineSeparator}}},
        {"(?i", {{"(?i", THighlight::Comment}}},  // unclosed: to the end
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expression);
        const std::vector<THighlightSpan> spans = HighlightExpression(c.expression);
        ASSERT_EQ(spans.size(), c.spans.size());
        // previousEnd checks that the spans come in order, do not overlap and end within the
        // expression.
        std::size_t previousEnd = 0;
        for (std::size_t i = 0; i < spans.size(); ++i) {
            EXPECT_EQ(c.expression.substr(spans[i].start, spans[i].length), c.spans[i].text);
            EXPECT_EQ(spans[i].kind, c.spans[i].kind);
            EXPECT_GE(spans[i].start, previousEnd);
            previousEnd = spans[i].start + spans[i].length;
        }
        EXPECT_LE(previousEnd, c.expression.size());
    }
}

TEST(RuleEditingTest, TesterAnswersAsAListOfThatRuleDoes)
{
    const struct {
        std::string expression;
        std::string subject;
    } cases[] = {
        {"(?i)\\.pdf$", "http://site.example/doc.PDF"},
        {"(?i)\\.pdf$", "http://site.example/doc.html"},
        {"(?-g)<a.+>", "<a x><a y>"},
        {"(?i)^https?://([^/]+)/", "https://host.example/path"},
        {"(?i)[a-", "anything"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expression + " on " + c.subject);
        const TRuleTestResult result = TestRule(c.expression, c.subject);
        TManagedRegEx list;
        TRuleRow row = Rule("U", c.expression);
        list.AppendRow(row);
        // An expression the tester cannot compile must also make the list's Matches throw
        // ERuleError, and the result must carry a message.
        if (!result.compiles) {
            EXPECT_THROW(list.Matches(c.subject), ERuleError);
            EXPECT_FALSE(result.message.empty());
            continue;
        }
        EXPECT_EQ(result.matches, list.Matches(c.subject));
    }
    const TRuleTestResult captured = TestRule("(?i)^https?://([^/]+)/", "https://host.example/path");
    ASSERT_TRUE(captured.matches);
    EXPECT_EQ(captured.matched, "https://host.example/");
    ASSERT_EQ(captured.groups.size(), 1u);
    EXPECT_EQ(captured.groups[0], "host.example");
    // Without the g flag, ".+" is read lazily, so only the first "<a x>" is matched.
    EXPECT_EQ(TestRule("(?-g)<a.+>", "<a x><a y>").matched, "<a x>") << "lazy without g, as the walker reads it";
}

TEST(RuleEditingTest, TesterReportsTheEnginesLimitAsNotMatching)
{
    // The trailing " !" keeps "$" from matching after the nested "(\w+\s?)+" over 3000 word
    // characters. The test expects the tester to stop at the engine's limit and report gaveUp with
    // a message, rather than matching or throwing.
    const std::string subject = std::string(3000, 'w') + " !";
    const TRuleTestResult result = TestRule("(?i)(\\w+\\s?)+$", subject);
    EXPECT_TRUE(result.compiles);
    EXPECT_FALSE(result.matches);
    EXPECT_TRUE(result.gaveUp);
    EXPECT_FALSE(result.message.empty());
}

// TestRuleAsStored first applies StoredExpression, so "(?ig)/private/ " loses its trailing blank
// and matches. A disabled rule still reports whether it would match but sets disabled. "(?i) !" is
// refused as empty and reports no match.
TEST(RuleEditingTest, TheEditorsTesterJudgesWhatOKWouldStoreAndWhetherTheRuleActs)
{
    const struct {
        const char *name;
        std::string typed;
        bool enabled;
        std::string subject;
        bool matches, disabled, empty;
    } cases[] = {
        // The stored rule loses its trailing blank: it matches, as the walk will find.
        {"trailing blank", "(?ig)/private/ ", true, "http://site.example/private/x", true, false, false},
        {"trailing line break", "(?i)\\.pdf$\r\n", true, "http://site.example/a.PDF", true, false, false},
        {"disabled rule", "(?i)\\.pdf$", false, "http://site.example/a.pdf", true, true, false},
        {"empty rule", "(?i) !", true, "anything", false, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const TRuleTestResult result = TestRuleAsStored(c.typed, c.enabled, c.subject);
        EXPECT_EQ(result.matches, c.matches);
        EXPECT_EQ(result.disabled, c.disabled);
        EXPECT_EQ(result.refusedAsEmpty, c.empty);
        // The comparison with the stored rule is skipped for empty rules, because an empty
        // expression is never stored.
        if (!c.empty) {
            TManagedRegEx list;
            list.AppendRow(Rule("U", StoredExpression(c.typed)));
            EXPECT_EQ(result.matches, list.Matches(c.subject)) << "the same as the stored rule, enabled";
        }
    }
}

}  // namespace
}  // namespace skiffmark
