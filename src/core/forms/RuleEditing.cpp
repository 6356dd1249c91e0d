/*
 * Supports the rule list editor. It provides command states for the selected row, icons and
 * permissions by rule type, checks and cleanup of typed expressions, highlighting spans, and a
 * test that runs one expression against a subject. The type in column AT and the flag in column EN
 * drive most decisions, with "S" rows treated as fixed. TestRuleAsStored applies the same
 * emptiness check and trimming as storing, then TestRule compiles the expression and asks a
 * one-row list for the verdict.
 */
#include "core/forms/RuleEditing.h"

#include "core/regex/Regex.h"

#include <cctype>

namespace skiffmark {

namespace {

bool IsSystem(const TManagedRegEx &list, int row)
{
    return list.Cell(row, kColumnAT) == "S";
}

}  // namespace

TRuleCommandStates RuleCommandStates(const TManagedRegEx &list, int selected)
{
    TRuleCommandStates states;
    // Rows past the stored limit would not come back after a restart.
    states.newRule = !ListIsFull(list);
    // With no valid selection only New can be on, and every other state keeps its default.
    if (selected < 0 || selected >= list.Count())
        return states;
    states.modify = true;
    // Copy adds a row, so it follows the same full-list limit as New.
    states.copy = states.newRule;
    // A system row can be modified and copied but not removed, activated or moved. Its toggle
    // shows pressed with the enabled captions whatever column EN holds.
    if (IsSystem(list, selected)) {
        states.togglePressed = true;
        states.toggleCaption = 321;
        states.toggleTip = 322;
        return states;
    }
    states.remove = states.activate = true;
    const bool enabled = list.Cell(selected, kColumnEN) == "1";
    states.togglePressed = enabled;
    states.toggleCaption = enabled ? 321 : 313;
    states.toggleTip = enabled ? 322 : 320;
    states.down = selected + 1 < list.Count();
    // A row cannot move above a system row: with a system row at 0, row 1 cannot move up.
    states.up = selected > 0 && !IsSystem(list, selected - 1);
    return states;
}

bool ListIsFull(const TManagedRegEx &list)
{
    // A list holding exactly kMaxStoredRows rows already counts as full.
    return list.Count() >= TManagedRegEx::kMaxStoredRows;
}

int RuleIcon(const TRuleRow &row)
{
    // Disabled rows take icon 0 whatever their type, and unknown types fall back to 0 as well.
    if (row[kColumnEN] != "1")
        return 0;
    const std::string &type = row[kColumnAT];
    if (type == "S")
        return 1;
    if (type == "G")
        return 2;
    if (type == "U")
        return 3;
    if (type == "C")
        return 4;
    return 0;
}

std::string OneLine(std::string_view text)
{
    std::string line;
    line.reserve(text.size());
    for (const char c : text) {
        // Bytes below 32, such as line breaks and tabs, are dropped rather than replaced, so
        // "a\r\nb" becomes "ab". Bytes of multibyte UTF-8 characters are all 128 or above and are
        // kept.
        if (static_cast<unsigned char>(c) >= 32)
            line.push_back(c);
    }
    return line;
}

TRulePermissions RulePermissions(std::string_view type)
{
    if (type == "G")
        return {true, false, false, true, 1, 1011};
    if (type == "C")
        return {true, true, false, true, 3, 1013};
    if (type == "U")
        return {true, true, true, true, 2, 1012};
    // Any other type, "S" included, gets the default-constructed permissions.
    return {};
}

TRuleCheck CheckRuleExpression(std::string_view text, std::string *engineMessage)
{
    std::string rest;
    for (const char c : text) {
        // Spaces, "!" and control bytes are ignored for the emptiness test only; the compile below
        // still sees the text as typed.
        if (static_cast<unsigned char>(c) > 0x21)
            rest.push_back(c);
    }
    // Each "(?" group is removed up to its first ")", or to the end if it is unclosed. An
    // expression made only of such groups, like "(?i)", therefore counts as empty. Each pass
    // removes one "(?", so the loop ends.
    for (std::size_t group = rest.find("(?"); group != std::string::npos; group = rest.find("(?")) {
        const std::size_t close = rest.find(')', group + 2);
        rest.erase(group, close == std::string::npos ? std::string::npos : close - group + 1);
    }
    if (rest.empty())
        return TRuleCheck::Empty;
    std::string error;
    // Only non-empty text is compiled. The engine's message is passed out only when the caller
    // asked for it.
    if (!TRegex::TryCompile(text, &error)) {
        if (engineMessage)
            *engineMessage = error;
        return TRuleCheck::Uncompilable;
    }
    return TRuleCheck::Ok;
}

std::string StoredExpression(std::string_view text)
{
    std::size_t end = text.size();
    // Only trailing bytes up to 32 are trimmed; leading blanks stay. " a\r\n" is stored as " a".
    while (end > 0 && static_cast<unsigned char>(text[end - 1]) <= 32)
        --end;
    return std::string(text.substr(0, end));
}

std::vector<THighlightSpan> HighlightExpression(std::string_view text)
{
    std::vector<THighlightSpan> spans;
    // Emits a span from start through close inclusive, or to the end of the text when no closing
    // character was found, and returns where scanning resumes.
    auto spanTo = [&](std::size_t start, std::size_t close, THighlight kind) {
        const std::size_t end = close == std::string_view::npos ? text.size() : close + 1;
        spans.push_back({start, end - start, kind});
        return end;
    };
    std::size_t at = 0;
    while (at < text.size()) {
        const char c = text[at];
        // A "(?" group is marked as a comment up to its first ")", the same reading the emptiness
        // check uses.
        if (c == '(' && at + 1 < text.size() && text[at + 1] == '?') {
            at = spanTo(at, text.find(')', at + 2), THighlight::Comment);
        } else if (c == '#') {
            const std::size_t newline = text.find('\n', at);
            const std::size_t end = newline == std::string_view::npos ? text.size() : newline;
            spans.push_back({at, end - at, THighlight::Comment});
            at = end;
        } else if (c == '\\' && at + 1 < text.size()) {
            const char next = text[at + 1];
            spans.push_back({at, 2, next == 'A' || next == 'Z' ? THighlight::LineSeparator : THighlight::Escape});
            at += 2;
        } else if (c == '[') {
            // A "]" right after "[" or "[^" belongs to the class.
            std::size_t from = at + 1;
            if (from < text.size() && text[from] == '^')
                ++from;
            if (from < text.size() && text[from] == ']')
                ++from;
            std::size_t close = from;
            // Escaped characters inside the class are skipped in pairs, so "[a\]b]" closes at its
            // last bracket. If a step passes the end, the span runs to the end of the text.
            while (close < text.size() && text[close] != ']')
                close += text[close] == '\\' ? 2 : 1;
            at = spanTo(at, close < text.size() ? close : std::string_view::npos, THighlight::Class);
        } else if (c == '{') {
            at = spanTo(at, text.find('}', at + 1), THighlight::IteratorBraces);
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            // A digit run is one span: "a12" gives one Number span of length 2. Digits inside
            // braces never reach here, because the brace branch takes them whole.
            std::size_t end = at;
            while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
                ++end;
            spans.push_back({at, end - at, THighlight::Number});
            at = end;
        } else {
            THighlight kind;
            bool marked = true;
            switch (c) {
            case '|': kind = THighlight::Alternative; break;
            case '$':
            case '.':
            case '^': kind = THighlight::LineSeparator; break;
            case '?':
            case '+':
            case '*': kind = THighlight::Iterator; break;
            case ' ':
            case '(':
            case ')':
            case '\r':
            case '\n': kind = THighlight::Symbol; break;
            default:
                // Other characters, letters included, produce no span.
                marked = false;
                kind = THighlight::Symbol;
                break;
            }
            if (marked)
                spans.push_back({at, 1, kind});
            ++at;
        }
    }
    return spans;
}

TRuleTestResult TestRule(const std::string &expression, std::string_view subject)
{
    TRuleTestResult result;
    std::string error;
    const auto regex = TRegex::TryCompile(expression, &error);
    if (!regex) {
        result.message = error;
        return result;
    }
    result.compiles = true;
    // The verdict comes from a list of one enabled rule, as the walkers ask theirs.
    TManagedRegEx list;
    TRuleRow row;
    row[kColumnRE] = expression;
    row[kColumnNAE] = "tester";
    row[kColumnAT] = "U";
    row[kColumnEN] = "1";
    list.AppendRow(row);
    std::vector<TRuleGaveUp> gaveUp;
    try {
        result.matches = list.Matches(subject, &gaveUp);
    } catch (const ERuleError &failure) {
        result.gaveUp = true;
        result.message = failure.EngineMessage();
        return result;
    }
    // A rule the engine gives up on, whether by throwing or by reporting in gaveUp, ends the test
    // with gaveUp set, the engine's message, and no captures.
    if (!gaveUp.empty()) {
        result.gaveUp = true;
        result.message = gaveUp.front().engineMessage;
        return result;
    }
    if (!result.matches)
        return result;
    // Captures come from a separate search with the compiled regex. Group 0 is the whole match,
    // and the later groups follow in order.
    TRegexMatch match;
    try {
        if (regex->Search(subject, 0, match)) {
            result.matched = std::string(match.Text(subject, 0));
            for (std::size_t group = 1; group < match.groups.size(); ++group)
                result.groups.emplace_back(match.Text(subject, group));
        }
    } catch (const ERegexLimit &) {
        // The verdict stands; the captures are not shown.
    }
    return result;
}

TRuleTestResult TestRuleAsStored(std::string_view typed, bool enabled, std::string_view subject)
{
    // Empty text is refused before compiling, as storing would refuse it. The enabled flag is only
    // reported and never skips the test.
    if (CheckRuleExpression(typed) == TRuleCheck::Empty) {
        TRuleTestResult refused;
        refused.refusedAsEmpty = true;
        refused.disabled = !enabled;
        return refused;
    }
    // The trimmed form is tested, so the result reflects the stored rule rather than the typed
    // text.
    TRuleTestResult result = TestRule(StoredExpression(typed), subject);
    result.disabled = !enabled;
    return result;
}

}  // namespace skiffmark
