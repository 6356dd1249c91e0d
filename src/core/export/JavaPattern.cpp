// Java's reading differs from PCRE2's in places; the scanner below lets
// through only what reads the same in both (an allowed list, not a list of
// known differences), for 8-bit ASCII patterns.
#include "core/export/JavaPattern.h"

#include "core/regex/Regex.h"

#include <cctype>

namespace skiffmark {

namespace {

bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsHex(char c)
{
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Escapes that mean the same in both engines, outside and inside a class.
constexpr std::string_view kSameEscapes = "dDwWsStnrfea";
// Anchors and boundaries are allowed only outside a class; inside a class these letters fall
// through to the refusal at the end of Escape.
constexpr std::string_view kSameEscapesOutsideClasses = "bBAzZG";

// Walks the pattern once, left to right. Each Step consumes one construct and returns the index
// after it. m_afterAtom records whether a repetition may follow what was just read. The first
// Refuse stores a reason and returns the pattern's length, which ends the loop in Run.
class TJavaScanner {
public:
    explicit TJavaScanner(std::string_view pattern) : m_pattern(pattern) {}

    // Empty when every construct reads the same in Java; else the reason.
    std::string Run()
    {
        // Checked over the whole pattern first, so these reasons win over any syntax reason found
        // later.
        for (char c : m_pattern) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte >= 0x80)
                return "it holds characters past ASCII, compared byte by byte here and as UTF-16 in Java";
            if (c == '\r' || c == '\n')
                return "it holds a line break, which ends a line of the filter file";
        }
        if (!m_pattern.empty() && (std::isspace(static_cast<unsigned char>(m_pattern.front())) ||
                                   std::isspace(static_cast<unsigned char>(m_pattern.back()))))
            return "it begins or ends with a blank, which a filter file's reader may drop";
        std::size_t i = 0;
        // The loop stops at the end or at the first stored reason, whichever comes first.
        while (i < m_pattern.size() && m_reason.empty())
            i = Step(i);
        return m_reason;
    }

private:
    // Only the first reason is kept. The returned length lets callers write "return Refuse(...)"
    // and still end the scan.
    std::size_t Refuse(std::string reason)
    {
        if (m_reason.empty())
            m_reason = std::move(reason);
        return m_pattern.size();
    }

    std::size_t Step(std::size_t i)
    {
        const char c = m_pattern[i];
        if (c == '\\')
            return Escape(i, false);
        if (c == '[')
            return CharacterClass(i);
        if (c == '(')
            return GroupOpen(i);
        // A ")" closes a group, which may be repeated; a "|" starts a new alternative, where
        // nothing can be repeated yet.
        if (c == ')' || c == '|') {
            m_afterAtom = c == ')';
            return i + 1;
        }
        // A stacked repetition is refused. For "a**", the first "*" goes to QuantifierSuffix,
        // which clears m_afterAtom, so the second "*" finds no atom.
        if (c == '*' || c == '+' || c == '?')
            return m_afterAtom ? QuantifierSuffix(i + 1) : Refuse("a repetition follows nothing");
        // For "a{2,5}" the length is 5 and scanning resumes after "}". "{,5}", "{x}" or a "{"
        // after "|" gives a refusal.
        if (c == '{') {
            const std::size_t length = CountedRepeatLength(i);
            if (length == 0 || !m_afterAtom)
                return Refuse("a \"{\" that is not a repetition is a literal here and an error in Java");
            return QuantifierSuffix(i + length);
        }
        // Anchors cannot be repeated; any other single character, "." included, is an atom.
        m_afterAtom = !(c == '^' || c == '$');
        return i + 1;
    }

    // A trailing "?" (lazy) or "+" (possessive) belongs to the repetition. Clearing m_afterAtom
    // refuses a further repetition.
    std::size_t QuantifierSuffix(std::size_t next)
    {
        if (next < m_pattern.size() && (m_pattern[next] == '?' || m_pattern[next] == '+'))
            ++next;
        m_afterAtom = false;
        return next;
    }

    // "{n}", "{n,}" or "{n,m}": its length, else 0.
    std::size_t CountedRepeatLength(std::size_t at) const
    {
        // At least one digit must come first. Examples: "{3}" has length 3 and "{3,}" has length
        // 4.
        std::size_t i = at + 1;
        const std::size_t digits = i;
        while (i < m_pattern.size() && IsDigit(m_pattern[i]))
            ++i;
        if (i == digits)
            return 0;
        if (i < m_pattern.size() && m_pattern[i] == ',') {
            ++i;
            while (i < m_pattern.size() && IsDigit(m_pattern[i]))
                ++i;
        }
        return i < m_pattern.size() && m_pattern[i] == '}' ? i + 1 - at : 0;
    }

    // The escape counts as an atom, so it may be repeated. This holds whether or not it is
    // accepted below.
    std::size_t Escape(std::size_t i, bool inClass)
    {
        if (i + 1 >= m_pattern.size())
            return Refuse("it ends with a lone backslash");
        const char c = m_pattern[i + 1];
        m_afterAtom = true;
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return i + 2;  // a character taken literally, in both
        if (kSameEscapes.find(c) != std::string_view::npos)
            return i + 2;
        if (!inClass && kSameEscapesOutsideClasses.find(c) != std::string_view::npos)
            return i + 2;
        // Two hex digits ("\x41") or a braced form with at least one digit ("\x{41}"). Anything
        // else, such as "\x4" or "\x{}", is refused.
        if (c == 'x') {
            if (i + 3 < m_pattern.size() && IsHex(m_pattern[i + 2]) && IsHex(m_pattern[i + 3]))
                return i + 4;
            if (i + 2 < m_pattern.size() && m_pattern[i + 2] == '{') {
                std::size_t k = i + 3;
                while (k < m_pattern.size() && IsHex(m_pattern[k]))
                    ++k;
                if (k > i + 3 && k < m_pattern.size() && m_pattern[k] == '}')
                    return k + 1;
            }
            return Refuse("\\x without two hexadecimal digits: Java reads it otherwise");
        }
        if (c == 'c')
            return i + 2 < m_pattern.size() && IsAsciiLetter(m_pattern[i + 2])
                       ? i + 3
                       : Refuse("\\c without a letter: Java reads it otherwise");
        // A single-digit back-reference \1 to \9 outside a class passes. "\12" is refused. "\0",
        // and any digit inside a class, fall through to the general refusal.
        if (IsDigit(c) && c != '0' && !inClass) {
            if (i + 2 < m_pattern.size() && IsDigit(m_pattern[i + 2]))
                return Refuse("a back-reference of two digits: Java and PCRE read it differently");
            return i + 2;
        }
        // Everything up to "\E" is quoted text and is not inspected. Without "\E" the quote runs
        // to the end of the pattern.
        if (c == 'Q' && !inClass) {
            const std::size_t close = m_pattern.find("\\E", i + 2);
            return close == std::string_view::npos ? m_pattern.size() : close + 2;
        }
        if (c == 'k' && !inClass && i + 2 < m_pattern.size() && m_pattern[i + 2] == '<') {
            const std::size_t close = m_pattern.find('>', i + 3);
            if (close != std::string_view::npos && JavaGroupName(m_pattern.substr(i + 3, close - i - 3)))
                return close + 1;
            return Refuse("a back-reference by a name Java does not take");
        }
        // For example "\p" gives "the escape \p means something else in Java, or nothing".
        std::string reason = "the escape \\";
        reason.push_back(c);
        return Refuse(reason + (inClass ? " inside a class" : "") + " means something else in Java, or nothing");
    }

    // A letter first, then letters or digits only. An empty name, or one with "_", is refused.
    static bool JavaGroupName(std::string_view name)
    {
        if (name.empty() || !IsAsciiLetter(name.front()))
            return false;
        for (char c : name) {
            if (!IsAsciiLetter(c) && !IsDigit(c))
                return false;
        }
        return true;
    }

    // Scans to the first unescaped "]" after an optional "^". Each escape is checked with inClass
    // true. The scan resumes after the escaped character, ignoring the index Escape returns.
    std::size_t CharacterClass(std::size_t i)
    {
        std::size_t j = i + 1;
        if (j < m_pattern.size() && m_pattern[j] == '^')
            ++j;
        if (j < m_pattern.size() && m_pattern[j] == ']')
            return Refuse("a \"]\" first in a class is a literal here and ends the class in Java");
        for (; j < m_pattern.size() && m_pattern[j] != ']'; ++j) {
            const char c = m_pattern[j];
            if (c == '\\') {
                if (j + 1 < m_pattern.size() && m_pattern[j + 1] == 'Q')
                    return Refuse("\\Q...\\E inside a class");
                Escape(j, true);
                if (!m_reason.empty())
                    return m_pattern.size();
                ++j;  // the escaped character; longer escapes (\x..) hold no "]"
                continue;
            }
            if (c == '[')
                return Refuse("a \"[\" inside a class is a literal (or a POSIX class) here and a nested class in Java");
            if (c == '&' && j + 1 < m_pattern.size() && m_pattern[j + 1] == '&')
                return Refuse("\"&&\" inside a class is two characters here and an intersection in Java");
            // m_extended is set by any earlier "(?x", so from then on blanks and "#" in classes
            // are refused.
            if (m_extended && (std::isspace(static_cast<unsigned char>(c)) || c == '#'))
                return Refuse("in extended mode Java also drops blanks and \"#\" inside a class");
        }
        if (j >= m_pattern.size())
            return Refuse("a class without its \"]\"");
        m_afterAtom = true;
        return j + 1;
    }

    // A group opening is not an atom: a repetition right after "(" is refused by Step.
    std::size_t GroupOpen(std::size_t i)
    {
        m_afterAtom = false;
        if (i + 1 < m_pattern.size() && m_pattern[i + 1] == '*')
            return Refuse("a (*VERB) control of PCRE, unknown to Java");
        if (i + 1 >= m_pattern.size() || m_pattern[i + 1] != '?')
            return i + 1;
        if (i + 2 >= m_pattern.size())
            return Refuse("an unfinished group");
        const char kind = m_pattern[i + 2];
        // Non-capturing, lookahead, negative lookahead and atomic groups read the same in both, so
        // only the three opening characters are consumed.
        if (kind == ':' || kind == '=' || kind == '!' || kind == '>')
            return i + 3;
        // "(?<=" and "(?<!" are lookbehinds, told apart from "(?<name>" by the fourth character.
        if (kind == '<' && i + 3 < m_pattern.size() && (m_pattern[i + 3] == '=' || m_pattern[i + 3] == '!'))
            return i + 4;
        if (kind == '<') {
            const std::size_t close = m_pattern.find('>', i + 3);
            if (close != std::string_view::npos && JavaGroupName(m_pattern.substr(i + 3, close - i - 3)))
                return close + 1;
            return Refuse("a group name Java does not take (letters and digits only, a letter first)");
        }
        if (kind == '#')
            return Refuse("a comment group (?#...), unknown to Java");
        // Modifier groups: Java takes i, m, s and x alike.
        std::size_t j = i + 2;
        bool negative = false;
        // The flags run up to ")" (flags for the rest of the pattern) or ":" (a scoped group).
        // "(?i-s:" passes, ending after the ":", while "(?U)" is refused at "U".
        while (j < m_pattern.size() && m_pattern[j] != ')' && m_pattern[j] != ':') {
            const char flag = m_pattern[j];
            if (flag == '-') {
                negative = true;
            } else if (flag == 'i' || flag == 'm' || flag == 's' || flag == 'x') {
                if (flag == 'x' && !negative)
                    m_extended = true;
            } else {
                std::string reason = "the group \"(?";
                reason.push_back(flag);
                return Refuse(reason + "\" means something else in Java, or nothing");
            }
            ++j;
        }
        if (j >= m_pattern.size())
            return Refuse("an unfinished group");
        return j + 1;
    }

    // A view into the caller's string, not a copy, so that string must outlive the scanner.
    std::string_view m_pattern;
    bool m_afterAtom = false;
    bool m_extended = false;
    std::string m_reason;
};

}  // namespace

// The expression must first compile with the engine here; only then is its translated form
// scanned. That form is what would be handed to Java.
TJavaPattern JavaPatternOf(std::string_view ruleExpression)
{
    TJavaPattern result;
    std::string error;
    if (!TRegex::TryCompile(ruleExpression, &error)) {
        result.reason = "the expression does not compile: " + error;
        return result;
    }
    const std::string explicitForm = TranslateRuleSyntax(ruleExpression);
    result.reason = TJavaScanner(explicitForm).Run();
    result.ok = result.reason.empty();
    // pattern is filled only when the scan found nothing; otherwise reason says why.
    if (result.ok)
        result.pattern = explicitForm;
    return result;
}

// Each byte that std::isalnum rejects gets a backslash before it, so "a.b/c" becomes "a\.b\/c".
// The reserve covers the case where every byte is escaped.
std::string QuoteForJava(std::string_view text)
{
    std::string quoted;
    quoted.reserve(text.size() * 2);
    for (char c : text) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            quoted.push_back('\\');
        quoted.push_back(c);
    }
    return quoted;
}

}  // namespace skiffmark
