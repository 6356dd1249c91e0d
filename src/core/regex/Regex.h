// The regular-expression engine: PCRE2 (8-bit, JIT) behind a small layer that
// accepts the rule syntax of the system. A fresh pattern matches case-
// sensitively and greedily, "." also matches line breaks and "^"/"$" also
// match at line breaks; inline groups such as "(?i)", "(?ig)", "(?i-g)" and
// "(?is)" change that, where g switches greedy repetition (on by default
// for rule matching, off for collecting matches).
#pragma once

#include "core/platform/Errors.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace skiffmark {

// How quantifiers repeat where the pattern's own modifiers say nothing:
// greedy (g on) or lazy (g off).
enum class TRepetition {
    Greedy,
    Lazy
};

// A pattern the engine cannot compile: its message and the offset in the pattern.
class ERegexError : public ESkiffmarkError {
public:
    ERegexError(std::string engineMessage, std::size_t offset);
    const std::string &EngineMessage() const { return m_engineMessage; }
    std::size_t Offset() const { return m_offset; }

private:
    std::string m_engineMessage;
    std::size_t m_offset;
};

// A match gave up on the engine's limits: the backtracking, depth or heap
// limit, or the thread's match stack (the one a larger stack cures).
class ERegexLimit : public ESkiffmarkError {
public:
    ERegexLimit(const std::string &message, bool stackExhausted)
        : ESkiffmarkError(message), m_stackExhausted(stackExhausted)
    {
    }
    bool StackExhausted() const { return m_stackExhausted; }

private:
    bool m_stackExhausted;
};

struct TRegexSpan {
    std::ptrdiff_t start = -1;  // -1: the group did not take part in the match
    std::ptrdiff_t end = -1;
    bool Matched() const { return start >= 0; }
};

struct TRegexMatch {
    // groups[0] is the whole match.
    std::vector<TRegexSpan> groups;
    std::string_view Text(std::string_view subject, std::size_t group) const;
};

// A compiled pattern. Immutable and shared: safe to match from many threads.
class TRegex {
public:
    // Compiled once per process and cached; raises ERegexError.
    static std::shared_ptr<const TRegex> Compile(std::string_view pattern,
                                                 TRepetition repetition = TRepetition::Greedy);
    // The same without raising: null and the error text when it does not compile.
    static std::shared_ptr<const TRegex> TryCompile(std::string_view pattern, std::string *errorText = nullptr,
                                                    TRepetition repetition = TRepetition::Greedy);

    ~TRegex();
    TRegex(const TRegex &) = delete;
    TRegex &operator=(const TRegex &) = delete;

    const std::string &Pattern() const { return m_pattern; }
    int GroupCount() const;

    // First match at or after from; raises ERegexLimit when the limits are hit.
    bool Search(std::string_view subject, std::size_t from, TRegexMatch &match) const;
    bool Matches(std::string_view subject) const;
    // Every match replaced by replacement, taken literally.
    std::string ReplaceAll(std::string_view subject, std::string_view replacement) const;

    // Where the search goes on after match: past it, or one further after an empty match.
    static std::size_t NextSearchStart(const TRegexMatch &match);

private:
    struct TCode;
    TRegex(std::string pattern, std::unique_ptr<TCode> code);

    std::string m_pattern;
    std::unique_ptr<TCode> m_code;
};

// The pattern rewritten for PCRE2. Where g is off (from the start with lazy
// repetition, or after a "-g" modifier, to the end of its group) every
// quantifier is written lazy, those already lazy included; the g and r
// (alternative letter ranges) modifiers are then dropped.
std::string TranslateRuleSyntax(std::string_view pattern, TRepetition repetition = TRepetition::Greedy);

// The engine's version, for the About box ("10.42 2022-12-11").
std::string RegexEngineVersion();

// The JIT stack of the calling thread grows with this factor (a walker sets
// its site's stack factor); 2 is the default.
void SetRegexStackFactor(int factor);

}  // namespace skiffmark
