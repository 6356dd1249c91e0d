// The regular-expression engine: PCRE2 (8-bit, JIT) behind a small layer that
// accepts the rule syntax of the system. A fresh pattern matches case-
// sensitively and greedily, "." also matches line breaks and "^"/"$" also
// match at line breaks; inline groups such as "(?i)", "(?ig)", "(?i-g)" and
// "(?is)" change that, where g switches greedy repetition (on by default).
#pragma once

#include "platform/Errors.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace skiffmark {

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

// A match gave up on the engine's limits (backtracking, depth, heap or the
// JIT stack): the platform's form of a stack overflow.
class ERegexLimit : public ESkiffmarkError {
public:
    using ESkiffmarkError::ESkiffmarkError;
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
    static std::shared_ptr<const TRegex> Compile(std::string_view pattern);
    // The same without raising: null and the error text when it does not compile.
    static std::shared_ptr<const TRegex> TryCompile(std::string_view pattern, std::string *errorText = nullptr);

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

// The pattern rewritten for PCRE2: the g modifier becomes PCRE2's inverted U,
// the r modifier (alternative letter ranges) is dropped.
std::string TranslateRuleSyntax(std::string_view pattern);

// The JIT stack of the calling thread grows with this factor (a walker sets
// its site's stack factor); 2 is the default.
void SetRegexStackFactor(int factor);

} // namespace skiffmark
