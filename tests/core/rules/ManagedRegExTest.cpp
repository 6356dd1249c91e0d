/*
 * Exercises TManagedRegEx, a table of rule rows kept as parallel string columns (expression,
 * names, type, enabled flag, comments, author), and the free Matches function that runs the
 * enabled rules against a text. Rule type "S" marks system rules, which cannot be disabled; "G"
 * and "U" are the other types used here. The tests cover matching and error reporting, evening out
 * columns with Normalize, row editing, and storage in a hive where each column has its own subkey
 * with numbered values.
 */
#include "core/i18n/Messages.h"
#include "core/rules/ManagedRegEx.h"
#include "support/TempHive.h"

#include <gtest/gtest.h>

using namespace skiffmark;
using namespace skiffmark::test;

namespace {

// Fills only the expression, English name, type and enabled cells; every other cell keeps its
// default.
TRuleRow Rule(const char *expression, const char *enabled, const char *type = "G", const char *name = "rule")
{
    TRuleRow row;
    row[kColumnRE] = expression;
    row[kColumnNAE] = name;
    row[kColumnAT] = type;
    row[kColumnEN] = enabled;
    return row;
}

// A rule counts only when its EN cell is exactly "1"; "0", "" and "true" do not. A match may start
// anywhere in the text, and letter case matters unless the expression carries (?i).
TEST(ManagedRegExTest, OnlyRulesEnabledWithExactlyOneMatch)
{
    TManagedRegEx list;
    EXPECT_FALSE(Matches("anything", list));
    list.AppendRow(Rule("abc", "0"));
    list.AppendRow(Rule("abc", ""));
    list.AppendRow(Rule("abc", "true"));
    EXPECT_FALSE(Matches("abc", list));
    list.AppendRow(Rule("abc", "1"));
    EXPECT_TRUE(Matches("xxabcxx", list));
    EXPECT_FALSE(Matches("xxABCxx", list));  // no modifier: case matters
    list.AppendRow(Rule("(?i)abc", "1"));
    EXPECT_TRUE(Matches("xxABCxx", list));
}

// The disabled broken rule is never compiled. The enabled one raises ERuleError only when the scan
// reaches it: "the first" matches rule 0 and stops, while "nothing" passes on to the broken rule
// and throws. The thrown error names the rule, and its what() text includes that name.
TEST(ManagedRegExTest, UncompilableEnabledRuleRaisesWithItsNameWhenReached)
{
    TManagedRegEx list;
    list.AppendRow(Rule("first", "1"));
    list.AppendRow(Rule("(broken", "0", "U", "Disabled broken"));
    list.AppendRow(Rule("(broken", "1", "U", "Broken rule"));
    EXPECT_TRUE(Matches("the first", list));  // stops before the broken rule
    try {
        Matches("nothing", list);
        FAIL() << "no error";
    } catch (const ERuleError &error) {
        EXPECT_EQ(error.RuleName(), "Broken rule");
        EXPECT_FALSE(error.EngineMessage().empty());
        EXPECT_FALSE(error.StackExhausted());
        EXPECT_NE(std::string(error.what()).find("Broken rule"), std::string::npos);
    }
}

// The nested repetition, against a text whose trailing " !" prevents a match at $, drives the
// engine into its limits, as the engine message shows. Such a rule is recorded in gaveUp and
// treated as not matching, without an exception.
TEST(ManagedRegExTest, RuleThatGivesUpOnTheLimitsCountsAsNotMatching)
{
    TManagedRegEx list;
    list.AppendRow(Rule("(?i)(\\w+\\s?)+$", "1", "U", "Slow rule"));
    list.AppendRow(Rule("found", "1", "U", "Later rule"));
    const std::string words = std::string(3000, 'w') + " !";
    std::vector<TRuleGaveUp> gaveUp;
    EXPECT_FALSE(Matches(words, list, &gaveUp));
    ASSERT_EQ(gaveUp.size(), 1u);
    EXPECT_EQ(gaveUp[0].ruleName, "Slow rule");
    EXPECT_NE(gaveUp[0].engineMessage.find("limit"), std::string::npos) << gaveUp[0].engineMessage;
    // The rules after it are still tried.
    gaveUp.clear();
    // The slow rule gives up again, so gaveUp again holds one entry, yet "found" still matches
    // through the later rule.
    EXPECT_TRUE(Matches(words + " found", list, &gaveUp));
    EXPECT_EQ(gaveUp.size(), 1u);
}

// The recursive group over a million 'a' exhausts the match stack. Unlike the limit case, this
// throws, with StackExhausted set.
TEST(ManagedRegExTest, RuleThatRunsOutOfMatchStackRaisesForALargerStack)
{
    TManagedRegEx list;
    list.AppendRow(Rule("(a(?1)?)", "1", "U", "Deep rule"));
    try {
        Matches(std::string(1'000'000, 'a'), list);
        FAIL() << "no error";
    } catch (const ERuleError &error) {
        EXPECT_TRUE(error.StackExhausted());
        EXPECT_EQ(error.RuleName(), "Deep rule");
    }
}

// The columns have uneven lengths: 4 expressions, 4 types, 2 flags. Normalize pads EN to four
// entries with "1" and forces "1" on every "S" row. Row 0 (S, "0") becomes "1", row 1 (G, "0")
// stays "0", and rows 2 and 3 are padded with "1".
TEST(ManagedRegExTest, NormalizePadsFlagsAndReenablesSystemRules)
{
    TManagedRegEx list;
    list.SetColumn(kColumnRE, {"a", "b", "c", "d"});
    list.SetColumn(kColumnAT, {"S", "G", "U", "S"});
    list.SetColumn(kColumnEN, {"0", "0"});
    list.Normalize();
    EXPECT_EQ(list.Column(kColumnEN), (std::vector<std::string>{"1", "0", "1", "1"}));
}

// AppendNewRule returns the new row index. In English the name goes to the third cell and "-" to
// the fifth; in French the name goes to the second and "-" to the fourth. Its second argument true
// gives EN "0", and false gives "1".
TEST(ManagedRegExTest, RowOperations)
{
    TManagedRegEx list;
    list.AppendRow(Rule("(?ig)sys", "1", "S", "System"));
    EXPECT_EQ(list.AppendNewRule(kLanguageEnglish, true), 1);
    EXPECT_EQ(list.Row(1), (TRuleRow{"(?i)", "", "New rule", "", "-", "U", "", "", "", "0"}));
    EXPECT_EQ(list.AppendNewRule(kLanguageFrench, false), 2);
    EXPECT_EQ(list.Row(2), (TRuleRow{"(?i)", "Nouvelle règle", "", "-", "", "U", "", "", "", "1"}));

    // A copy of a system rule is a user rule at the end; empty names stay empty.
    TRuleRow system = list.Row(0);
    system[kColumnNAF] = "";
    system[kColumnCOE] = "about";
    system[kColumnAU] = "Orvendel";
    list.StoreRule(0, system);
    EXPECT_EQ(list.AppendCopyOfRule(0, false), 3);
    EXPECT_EQ(list.Row(3), (TRuleRow{"(?ig)sys", "", "Copy of System", "", "about", "U", "", "", "", "1"}));
    EXPECT_EQ(list.AppendCopyOfRule(0, true), 4);
    EXPECT_EQ(list.Cell(4, kColumnEN), "0");

    // ToggleRule leaves "S" rows at "1" and flips the others.
    list.ToggleRule(0);  // system rules stay enabled
    EXPECT_EQ(list.Cell(0, kColumnEN), "1");
    list.ToggleRule(1);
    EXPECT_EQ(list.Cell(1, kColumnEN), "1");
    list.ToggleRule(1);
    EXPECT_EQ(list.Cell(1, kColumnEN), "0");

    // SwapRules and RemoveRule move whole rows, so every column shrinks together to four entries.
    list.SwapRules(1, 2);
    EXPECT_EQ(list.Cell(1, kColumnNAF), "Nouvelle règle");
    list.RemoveRule(1);
    EXPECT_EQ(list.Count(), 4);
    for (std::size_t column = 0; column < kColumnCount; ++column)
        EXPECT_EQ(list.ColumnCount(static_cast<TRuleColumn>(column)), 4);
}

// Values are named after their column plus a number from 1 with at least three digits, so "RE001"
// becomes "EN1000" at the last row. Only row 0 is a system rule.
TEST(ManagedRegExTest, StoredListRoundTripAndItsLimits)
{
    TTempHive temp;
    const std::string key = "\\Software\\Orvendel\\Common Settings\\Walker\\BlackList";
    TManagedRegEx list;
    for (int i = 0; i < 1000; ++i)
        list.AppendRow(Rule(("r" + std::to_string(i)).c_str(), "1", i == 0 ? "S" : "G"));
    list.SaveRuleList(temp.Hive(), key);
    EXPECT_EQ(temp.Hive().ReadString(key + "\\RE", "RE001").value, "r0");
    EXPECT_EQ(temp.Hive().ReadString(key + "\\EN", "EN1000").value, "1");

    // By hand: the system rule disabled, the last flags gone.
    temp.Hive().WriteString(key + "\\EN", "EN001", "0");
    // Deletes flags EN990 through EN1000, which belong to rows 989 to 999.
    for (int row = 990; row <= 1000; ++row)
        temp.Hive().DeleteValue(key + "\\EN", "EN" + std::to_string(row));

    // The loaded list stops at 999 rows. The system row's flag is forced back to "1", and row 995,
    // whose EN996 was deleted, is padded with "1".
    TManagedRegEx loaded;
    loaded.LoadRuleList(temp.Reopen(), key);
    EXPECT_EQ(loaded.Count(), 999);
    EXPECT_EQ(loaded.Cell(998, kColumnRE), "r998");
    EXPECT_EQ(loaded.Cell(0, kColumnEN), "1");
    EXPECT_EQ(loaded.Cell(995, kColumnEN), "1");
}

// Loading from a missing key keeps the list as it is and writes it to the store.
TEST(ManagedRegExTest, LoadingAMissingListWritesItsCurrentContent)
{
    TTempHive temp;
    const std::string key = "\\Lists\\Fresh";
    TManagedRegEx list;
    list.AppendRow(Rule("(?i)x", "1"));
    list.LoadRuleList(temp.Hive(), key);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(temp.Hive().ReadString(key + "\\NAE", "NAE001").value, "rule");
    // Columns load by themselves; only EN is evened out.
    temp.Hive().WriteString(key + "\\RE", "RE002", "(?i)y");
    TManagedRegEx again;
    again.LoadRuleList(temp.Hive(), key);
    EXPECT_EQ(again.Count(), 2);
    EXPECT_EQ(again.ColumnCount(kColumnNAE), 1);
    EXPECT_EQ(again.Column(kColumnEN), (std::vector<std::string>{"1", "1"}));
}

TEST(ManagedRegExTest, PlainColumnValuesSitDirectlyInTheKey)
{
    TTempHive temp;
    // With an empty column name the values are named by their number alone, such as "002".
    SaveColumn(temp.Hive(), {"text/html", "text/plain"}, "\\Plain", "");
    EXPECT_EQ(temp.Hive().ReadString("\\Plain", "002").value, "text/plain");
    std::vector<std::string> loaded;
    LoadColumn(temp.Hive(), loaded, "\\Plain", "");
    EXPECT_EQ(loaded, (std::vector<std::string>{"text/html", "text/plain"}));
}

}  // namespace
