// What the rule list window and the rule editor decide, without any window:
// the command states of a selection, the icons, the editor's permissions by
// rule type, the checks before a rule is stored, the colouring of an
// expression, and the tester, which matches as the walkers do.
#pragma once

#include "core/rules/ManagedRegEx.h"

#include <string>
#include <string_view>
#include <vector>

namespace skiffmark {

struct TRuleCommandStates {
    bool newRule = true;
    bool modify = false;
    bool remove = false;
    bool copy = false;
    bool up = false;
    bool down = false;
    bool activate = false;
    bool togglePressed = false;
    int toggleCaption = 313;  // "Enable rule"; 321 "Enabled rule" while enabled
    int toggleTip = 320;
};

// A list holds at most kMaxStoredRows rules across a restart: no more are added.
bool ListIsFull(const TManagedRegEx &list);
// selected: the row, or -1 for none.
TRuleCommandStates RuleCommandStates(const TManagedRegEx &list, int selected);
// 0 disabled or of an unknown type, 1 "S", 2 "G", 3 "U", 4 "C".
int RuleIcon(const TRuleRow &row);
// The expression as the list shows it: every character below code 32 removed.
std::string OneLine(std::string_view text);

struct TRulePermissions {
    bool nameAndDescription = false;
    bool expression = false;
    bool author = false;  // author, e-mail, web site
    bool enabledBox = false;
    int picture = 0;       // 0 system, 1 generic, 2 user, 3 community
    int typeLabel = 1014;  // message id: 1011 generic ... 1014 system
};
TRulePermissions RulePermissions(std::string_view type);

enum class TRuleCheck {
    Ok,
    Empty,
    Uncompilable
};
// The editor's test before storing: nothing left once blanks, controls, "!"
// and "(?...)" groups are removed is empty; otherwise it must compile.
TRuleCheck CheckRuleExpression(std::string_view text, std::string *engineMessage = nullptr);
// What is stored: the text without its trailing characters of code 32 or less.
std::string StoredExpression(std::string_view text);

enum class THighlight {
    Comment,
    Number,
    Class,
    Alternative,
    LineSeparator,
    IteratorBraces,
    Iterator,
    Symbol,
    Escape
};
struct THighlightSpan {
    std::size_t start;
    std::size_t length;
    THighlight kind;
};
// The spans of an expression's colouring, in order, not overlapping.
std::vector<THighlightSpan> HighlightExpression(std::string_view text);

struct TRuleTestResult {
    bool refusedAsEmpty = false;  // OK would refuse it: nothing of an expression is left
    bool disabled = false;        // the rule is off: the walk does not use it, whatever it matches
    bool compiles = false;
    bool matches = false;
    bool gaveUp = false;              // the engine's limits: counts as not matching
    std::string message;              // the engine's message when it does not compile or gave up
    std::string matched;              // the whole match
    std::vector<std::string> groups;  // the capture groups, empty when a group took no part
};
// The expression against a text, as an enabled rule of a list matches it.
TRuleTestResult TestRule(const std::string &expression, std::string_view subject);
// The editor's tester: the rule as OK would store it (the typed text without
// its trailing blanks, refused when empty), and whether it would act at all.
TRuleTestResult TestRuleAsStored(std::string_view typed, bool enabled, std::string_view subject);

}  // namespace skiffmark
