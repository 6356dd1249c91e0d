// PCRE2 behind the rule syntax. Compiled patterns are cached for the whole
// process; match contexts and JIT stacks are per thread.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "core/regex/Regex.h"

#include <pcre2.h>

#include <mutex>
#include <unordered_map>

namespace skiffmark {

namespace {

// Every pattern is compiled with "." matching line breaks and "^"/"$" matching at each line;
// inline modifier groups in a pattern can still change them.
constexpr uint32_t kDefaultOptions = PCRE2_DOTALL | PCRE2_MULTILINE;
// These limits go into each thread's match context in TThreadMatchContext::Get; a search that
// exceeds one fails with an engine error that Search raises as ERegexLimit.
constexpr uint32_t kMatchLimit = 10'000'000;
constexpr uint32_t kDepthLimit = 250'000;
// Given in KiB, as pcre2_set_heap_limit expects: 64 MiB.
constexpr std::size_t kHeapLimitKiB = 64 * 1024;
// Room for deep matches before the backtracking limit; only what is used is committed.
constexpr std::size_t kJitStackUnit = 4 * 1024 * 1024;
// Once the cache reaches this many entries, Store drops every entry at once instead of evicting
// one.
constexpr std::size_t kCacheCapacity = 4096;

std::string EngineMessage(int code)
{
    PCRE2_UCHAR buffer[256];
    // A negative length means the code is unknown or the message did not fit, so a generic text
    // with the number is used.
    const int length = pcre2_get_error_message(code, buffer, sizeof(buffer));
    if (length < 0)
        return "regular expression error " + std::to_string(code);
    return std::string(reinterpret_cast<const char *>(buffer), static_cast<std::size_t>(length));
}

bool IsModifierLetter(char c)
{
    // The flags a modifier group may hold; "g" and "r" are consumed by the translator and never
    // reach PCRE2.
    return c == 'i' || c == 'm' || c == 's' || c == 'g' || c == 'x' || c == 'r';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Length of a counted repeat "{n}", "{n,}" or "{n,m}" at at; 0 when the brace is a literal.
std::size_t CountedRepeatLength(std::string_view pattern, std::size_t at)
{
    // Worked example: "{2,5}x" at 0 reads digits 1..1, a comma, digit 3, then "}" at 4, giving
    // length 5; "{,3}" has no leading digit and "{2" has no closer, so both give 0.
    std::size_t i = at + 1;
    const std::size_t digitsStart = i;
    while (i < pattern.size() && IsDigit(pattern[i]))
        ++i;
    if (i == digitsStart)
        return 0;
    if (i < pattern.size() && pattern[i] == ',') {
        ++i;
        while (i < pattern.size() && IsDigit(pattern[i]))
            ++i;
    }
    return i < pattern.size() && pattern[i] == '}' ? i + 1 - at : 0;
}

// Length of the head of a group that is not a modifier group: "(?:", "(?=",
// "(?<=", "(?<name>", "(?P<name>", "(?'name'", ... up to where its content begins.
std::size_t GroupHeadLength(std::string_view pattern, std::size_t at)
{
    if (at + 2 >= pattern.size() || pattern[at + 1] != '?')
        return 1;
    const char kind = pattern[at + 2];
    auto through = [&](char closer, std::size_t from) {
        const std::size_t found = pattern.find(closer, from);
        // Counts through the closer; an unterminated name takes the rest of the pattern.
        return found == std::string_view::npos ? pattern.size() - at : found + 1 - at;
    };
    // "(?<=" and "(?<!" are lookbehinds of four characters; any other "(?<" starts a group name.
    if (kind == '<' && at + 3 < pattern.size() && (pattern[at + 3] == '=' || pattern[at + 3] == '!'))
        return 4;
    if (kind == '<')
        return through('>', at + 3);
    if (kind == 'P' && at + 3 < pattern.size() && pattern[at + 3] == '<')
        return through('>', at + 4);
    if (kind == '\'')
        return through('\'', at + 3);
    // Remaining heads such as "(?=", "(?!" or "(?>" are three characters long.
    return 3;
}

// Rewrites the rule syntax for PCRE2, quantifier by quantifier, keeping track
// of where repetition is lazy: a modifier group "(?-g)" holds to the end of
// the group it stands in, "(?-g:...)" for its own content.
class TRuleTranslator {
public:
    // lazy is the mode at the start of the pattern; modifier groups change it as they are met.
    TRuleTranslator(std::string_view pattern, bool lazy) : m_pattern(pattern), m_lazy(lazy) {}

    std::string Run()
    {
        m_out.reserve(m_pattern.size() + 8);
        std::size_t i = 0;
        // Each step consumes at least one character and returns the index just past what it
        // copied.
        while (i < m_pattern.size())
            i = Step(i);
        return std::move(m_out);
    }

private:
    std::size_t Step(std::size_t i)
    {
        const char c = m_pattern[i];
        if (c == '\\')
            return Escape(i);
        if (c == '[')
            return CharacterClass(i);
        if (c == '(')
            return GroupOpen(i);
        if (c == ')') {
            // Closing a group restores the mode saved when it opened, so a "(?-g)" inside it ends
            // here; a ")" with nothing open leaves the mode as it is.
            if (!m_outer.empty()) {
                m_lazy = m_outer.back();
                m_outer.pop_back();
            }
            m_out.push_back(c);
            m_afterAtom = true;
            return i + 1;
        }
        if (c == '|') {
            m_out.push_back(c);
            // After "|" there is no atom, so a following "*", "+" or "?" is copied unchanged
            // rather than made lazy.
            m_afterAtom = false;
            return i + 1;
        }
        if (m_afterAtom && (c == '*' || c == '+' || c == '?'))
            return Quantifier(i, 1);
        if (m_afterAtom && c == '{') {
            // A "{" that does not form a counted repeat falls through and is copied as a literal.
            if (const std::size_t length = CountedRepeatLength(m_pattern, i))
                return Quantifier(i, length);
        }
        m_out.push_back(c);
        m_afterAtom = true;
        return i + 1;
    }

    std::size_t Escape(std::size_t i)
    {
        // An escape takes the backslash and the character after it; a backslash at the very end
        // takes itself alone.
        std::size_t end = std::min(i + 2, m_pattern.size());
        if (end < m_pattern.size() && m_pattern[i + 1] == 'Q') {
            // \Q...\E is all literal.
            const std::size_t close = m_pattern.find("\\E", i + 2);
            end = close == std::string_view::npos ? m_pattern.size() : close + 2;
        } else if (end < m_pattern.size() && m_pattern[end] == '{' &&
                   std::string_view("xopgkNuU").find(m_pattern[i + 1]) != std::string_view::npos) {
            // Escapes such as "\x{...}", "\g{...}" or "\N{...}" take their braced argument whole,
            // so its brace is never mistaken for a counted repeat.
            const std::size_t close = m_pattern.find('}', end);
            end = close == std::string_view::npos ? m_pattern.size() : close + 1;
        }
        m_out.append(m_pattern.substr(i, end - i));
        m_afterAtom = true;
        return end;
    }

    std::size_t CharacterClass(std::size_t i)
    {
        std::size_t j = i + 1;
        // A "]" right after "[" or "[^" belongs to the class.
        if (j < m_pattern.size() && m_pattern[j] == '^')
            ++j;
        if (j < m_pattern.size() && m_pattern[j] == ']')
            ++j;
        // Escaped characters are skipped in pairs, so "\]" does not end the class and quantifier
        // characters inside it are never rewritten.
        while (j < m_pattern.size() && m_pattern[j] != ']')
            j += m_pattern[j] == '\\' ? 2 : 1;
        // An unterminated class runs to the end of the pattern.
        j = std::min(j + 1, m_pattern.size());
        m_out.append(m_pattern.substr(i, j - i));
        m_afterAtom = true;
        return j;
    }

    std::size_t GroupOpen(std::size_t i)
    {
        if (i + 2 < m_pattern.size() && m_pattern[i + 1] == '?') {
            std::size_t j = i + 2;
            // "(?" followed only by modifier letters and "-" up to ")" or ":" is a modifier group;
            // a plain "(?:" lands here too, with no flags.
            while (j < m_pattern.size() && (IsModifierLetter(m_pattern[j]) || m_pattern[j] == '-'))
                ++j;
            if (j < m_pattern.size() && (m_pattern[j] == ')' || m_pattern[j] == ':'))
                return ModifierGroup(i, j);
            // A "(?#...)" comment is copied up to its first ")"; it opens no group, so nothing is
            // pushed and m_afterAtom keeps its value.
            if (m_pattern[i + 2] == '#') {
                const std::size_t close = m_pattern.find(')', i);
                const std::size_t end = close == std::string_view::npos ? m_pattern.size() : close + 1;
                m_out.append(m_pattern.substr(i, end - i));
                return end;
            }
        }
        const std::size_t head = GroupHeadLength(m_pattern, i);
        m_out.append(m_pattern.substr(i, head));
        // Saves the current mode so the matching ")" can restore it.
        m_outer.push_back(m_lazy);
        m_afterAtom = false;
        return i + head;
    }

    // "(?flags)" or "(?flags:" with the closer at end.
    std::size_t ModifierGroup(std::size_t i, std::size_t end)
    {
        std::string on;
        std::string off;
        bool negative = false;
        bool lazy = m_lazy;
        for (std::size_t k = i + 2; k < end; ++k) {
            const char c = m_pattern[k];
            if (c == '-')
                negative = true;
            else if (c == 'g')
                lazy = negative;
            else if (c != 'r')
                (negative ? off : on).push_back(c);
        }
        // Example: "(?i-gs:" gives on "i", off "s" and lazy mode, written as "(?i-s:".
        std::string flags = on;
        if (!off.empty())
            flags += "-" + off;
        if (m_pattern[end] == ')') {
            // A group holding only "g" or "r" writes nothing; its mode lasts until the enclosing
            // group closes.
            if (!flags.empty())
                m_out += "(?" + flags + ")";
            m_lazy = lazy;
        } else {
            // The group is always written, even with no flags, because its ")" will be copied
            // later and must close it.
            m_out += "(?" + flags + ":";
            m_outer.push_back(m_lazy);
            m_lazy = lazy;
            m_afterAtom = false;
        }
        return end + 1;
    }

    std::size_t Quantifier(std::size_t i, std::size_t length)
    {
        m_out.append(m_pattern.substr(i, length));
        std::size_t next = i + length;
        // A quantifier already lazy or possessive is copied as written; otherwise lazy mode
        // appends "?": "a+" becomes "a+?", while in greedy mode it stays "a+".
        if (next < m_pattern.size() && m_pattern[next] == '?') {
            m_out.push_back('?');  // written lazy: lazy in either mode
            ++next;
        } else if (next < m_pattern.size() && m_pattern[next] == '+') {
            m_out.push_back('+');  // possessive stays so
            ++next;
        } else if (m_lazy) {
            m_out.push_back('?');
        }
        // With no atom before it, a further quantifier character is copied unchanged.
        m_afterAtom = false;
        return next;
    }

    std::string_view m_pattern;
    bool m_lazy;
    bool m_afterAtom = false;
    std::vector<bool> m_outer;  // the repetition mode outside each open group
    std::string m_out;
};

// Thread-local match context with a JIT stack sized by the thread's stack factor.
struct TThreadMatchContext {
    // Multiplies kJitStackUnit for the JIT stack's maximum size; SetRegexStackFactor changes it.
    int factor = 2;
    pcre2_match_context *context = nullptr;
    pcre2_jit_stack *jitStack = nullptr;

    ~TThreadMatchContext() { Release(); }

    void Release()
    {
        if (jitStack)
            pcre2_jit_stack_free(jitStack);
        if (context)
            pcre2_match_context_free(context);
        // Cleared so the next Get builds a fresh context, for instance with a new stack factor.
        jitStack = nullptr;
        context = nullptr;
    }

    pcre2_match_context *Get()
    {
        // Built on the thread's first match and kept until Release or thread exit.
        if (context)
            return context;
        context = pcre2_match_context_create(nullptr);
        pcre2_set_match_limit(context, kMatchLimit);
        pcre2_set_depth_limit(context, kDepthLimit);
        pcre2_set_heap_limit(context, static_cast<uint32_t>(kHeapLimitKiB));
        // Starts at 32 KiB and may grow to kJitStackUnit times factor: 8 MiB with the default
        // factor 2.
        jitStack = pcre2_jit_stack_create(32 * 1024, kJitStackUnit * static_cast<std::size_t>(factor), nullptr);
        // If the stack cannot be created, the context is used without one assigned.
        if (jitStack)
            pcre2_jit_stack_assign(context, nullptr, jitStack);
        return context;
    }
};

// One per thread, so matching needs no lock.
thread_local TThreadMatchContext t_matchContext;

// Room for the groups of any ordinary pattern; larger ones get their own.
constexpr uint32_t kSharedMatchPairs = 64;

struct TThreadMatchData {
    // Created when the thread first touches it; if creation fails, data stays null and Search
    // allocates its own.
    pcre2_match_data *data = pcre2_match_data_create(kSharedMatchPairs, nullptr);
    ~TThreadMatchData() { pcre2_match_data_free(data); }
};

thread_local TThreadMatchData t_matchData;

// Maps a cache key to either a compiled regex or its compile error, so a failing pattern is not
// recompiled either.
class TRegexCache {
public:
    std::shared_ptr<const TRegex> Find(std::string_view pattern, std::string &error, bool &known)
    {
        std::lock_guard guard(m_lock);
        const auto found = m_entries.find(std::string(pattern));
        // known separates a cached failure (null regex, error set) from an entry that is absent.
        known = found != m_entries.end();
        if (!known)
            return nullptr;
        error = found->second.error;
        return found->second.regex;
    }

    void Store(std::string_view pattern, std::shared_ptr<const TRegex> regex, const std::string &error)
    {
        std::lock_guard guard(m_lock);
        // Clearing only drops the cache's references; regexes callers still hold stay alive
        // through their shared pointers.
        if (m_entries.size() >= kCacheCapacity)
            m_entries.clear();
        m_entries[std::string(pattern)] = {std::move(regex), error};
    }

private:
    struct TEntry {
        std::shared_ptr<const TRegex> regex;
        std::string error;  // the compile error, when there is no regex
    };
    std::mutex m_lock;
    std::unordered_map<std::string, TEntry> m_entries;
};

TRegexCache &Cache()
{
    static TRegexCache cache;
    return cache;
}

}  // namespace

// what() holds the message with the offset appended; both parts are also kept apart.
ERegexError::ERegexError(std::string engineMessage, std::size_t offset)
    : ESkiffmarkError(engineMessage + " at offset " + std::to_string(offset)),
      m_engineMessage(std::move(engineMessage)), m_offset(offset)
{
}

std::string_view TRegexMatch::Text(std::string_view subject, std::size_t group) const
{
    // An out-of-range or unset group gives an empty view; spans are byte offsets, so subject must
    // be the text that was searched.
    if (group >= groups.size() || !groups[group].Matched())
        return {};
    const TRegexSpan &span = groups[group];
    return subject.substr(static_cast<std::size_t>(span.start), static_cast<std::size_t>(span.end - span.start));
}

std::string TranslateRuleSyntax(std::string_view pattern, TRepetition repetition)
{
    return TRuleTranslator(pattern, repetition == TRepetition::Lazy).Run();
}

struct TRegex::TCode {
    pcre2_code *code = nullptr;
    ~TCode()
    {
        if (code)
            pcre2_code_free(code);
    }
};

TRegex::TRegex(std::string pattern, std::unique_ptr<TCode> code)
    : m_pattern(std::move(pattern)), m_code(std::move(code))
{
}

TRegex::~TRegex() = default;

namespace {

// The cache holds both readings of a pattern apart.
std::string CacheKey(std::string_view pattern, TRepetition repetition)
{
    // The leading "L" or "G" gives a pattern compiled lazy and the same one compiled greedy
    // separate entries.
    std::string key(1, repetition == TRepetition::Lazy ? 'L' : 'G');
    key.append(pattern);
    return key;
}

}  // namespace

std::shared_ptr<const TRegex> TRegex::TryCompile(std::string_view pattern, std::string *errorText,
                                                 TRepetition repetition)
{
    const std::string key = CacheKey(pattern, repetition);
    std::string cachedError;
    bool known = false;
    // A cached entry answers at once: the regex, or null with the stored error.
    if (auto cached = Cache().Find(key, cachedError, known); known) {
        if (errorText)
            *errorText = cachedError;
        return cached;
    }
    // PCRE2 compiles the translated text, so error offsets point into it rather than into the rule
    // pattern as written.
    const std::string translated = TranslateRuleSyntax(pattern, repetition);
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    pcre2_code *code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(translated.data()), translated.size(),
                                     kDefaultOptions, &errorCode, &errorOffset, nullptr);
    if (!code) {
        const std::string error = EngineMessage(errorCode) + " at offset " + std::to_string(errorOffset);
        Cache().Store(key, nullptr, error);
        if (errorText)
            *errorText = error;
        return nullptr;
    }
    // The result is ignored; a pattern that cannot be JIT-compiled is still matched by the
    // interpreter.
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);  // without JIT the interpreter serves
    auto holder = std::make_unique<TCode>();
    holder->code = code;
    // The regex keeps the rule pattern as given, not its translation.
    std::shared_ptr<const TRegex> regex(new TRegex(std::string(pattern), std::move(holder)));
    Cache().Store(key, regex, std::string());
    return regex;
}

std::shared_ptr<const TRegex> TRegex::Compile(std::string_view pattern, TRepetition repetition)
{
    std::string error;
    // TryCompile may answer from the cache, which holds only the error text, not the code and
    // offset.
    auto regex = TryCompile(pattern, &error, repetition);
    if (regex)
        return regex;
    // Recompile once to recover the engine's message and offset for the caller.
    const std::string translated = TranslateRuleSyntax(pattern, repetition);
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    pcre2_code *code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(translated.data()), translated.size(),
                                     kDefaultOptions, &errorCode, &errorOffset, nullptr);
    if (code) {
        pcre2_code_free(code);
        // When the second compile succeeds, the stored text is thrown with offset 0.
        throw ERegexError(error, 0);
    }
    throw ERegexError(EngineMessage(errorCode), errorOffset);
}

int TRegex::GroupCount() const
{
    // Asked of the engine on every call; Search calls it twice per search.
    uint32_t count = 0;
    pcre2_pattern_info(m_code->code, PCRE2_INFO_CAPTURECOUNT, &count);
    return static_cast<int>(count);
}

bool TRegex::Search(std::string_view subject, std::size_t from, TRegexMatch &match) const
{
    match.groups.clear();
    // from equal to the subject's length is allowed, so an empty match at the very end can still
    // be found.
    if (from > subject.size())
        return false;
    // The thread's shared data serves unless the pattern needs more than 64 pairs (the whole match
    // plus 63 groups) or the shared data could not be created; then data sized from the pattern is
    // made per call and freed by release.
    const bool ownData = static_cast<uint32_t>(GroupCount()) + 1 > kSharedMatchPairs || !t_matchData.data;
    pcre2_match_data *data = ownData ? pcre2_match_data_create_from_pattern(m_code->code, nullptr) : t_matchData.data;
    if (!data)
        throw ERegexLimit("out of memory for a regular expression match", false);
    const auto release = [&] {
        if (ownData)
            pcre2_match_data_free(data);
    };
    // No match options are passed; the thread's context carries the limits and the JIT stack.
    const int rc = pcre2_match(m_code->code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), from, 0,
                               data, t_matchContext.Get());
    if (rc == PCRE2_ERROR_NOMATCH) {
        release();
        return false;
    }
    // Every failure other than no match, limits included, becomes ERegexLimit; its flag tells
    // whether the JIT stack limit was the cause.
    if (rc < 0) {
        const std::string message = EngineMessage(rc);
        release();
        throw ERegexLimit(message, rc == PCRE2_ERROR_JIT_STACKLIMIT);
    }
    const uint32_t pairs = pcre2_get_ovector_count(data);
    const PCRE2_SIZE *ovector = pcre2_get_ovector_pointer(data);
    // Group 0 is the whole match; groups left unset or beyond the pairs the data holds keep their
    // default span.
    match.groups.resize(static_cast<std::size_t>(GroupCount()) + 1);
    for (std::size_t group = 0; group < match.groups.size() && group < pairs; ++group) {
        if (ovector[2 * group] == PCRE2_UNSET)
            continue;
        match.groups[group].start = static_cast<std::ptrdiff_t>(ovector[2 * group]);
        match.groups[group].end = static_cast<std::ptrdiff_t>(ovector[2 * group + 1]);
    }
    release();
    return true;
}

bool TRegex::Matches(std::string_view subject) const
{
    TRegexMatch match;
    return Search(subject, 0, match);
}

std::size_t TRegex::NextSearchStart(const TRegexMatch &match)
{
    const TRegexSpan &whole = match.groups.front();
    // After an empty match the next search starts one byte later, or it would find the same empty
    // match again: empty at 3 gives 4. The result can exceed the subject's length, which ends the
    // callers' loops.
    return static_cast<std::size_t>(whole.end == whole.start ? whole.end + 1 : whole.end);
}

// replacement is inserted literally; group references in it are not expanded.
std::string TRegex::ReplaceAll(std::string_view subject, std::string_view replacement) const
{
    std::string result;
    result.reserve(subject.size());
    std::size_t copied = 0;
    std::size_t from = 0;
    TRegexMatch match;
    while (from <= subject.size() && Search(subject, from, match)) {
        const TRegexSpan &whole = match.groups.front();
        result.append(subject.substr(copied, static_cast<std::size_t>(whole.start) - copied));
        result.append(replacement);
        copied = static_cast<std::size_t>(whole.end);
        from = NextSearchStart(match);
        // Worked example: an empty-matching pattern on "ab" with replacement "R" gives "RaRbR":
        // each empty match before a character copies that character and moves on, and the one at
        // the end copies nothing.
        if (whole.end == whole.start && static_cast<std::size_t>(whole.end) < subject.size()) {
            // An empty match keeps the character it stood before.
            result.push_back(subject[static_cast<std::size_t>(whole.end)]);
            copied = from;
        }
    }
    // The text after the last match is copied unchanged; with no match at all that is the whole
    // subject.
    if (copied < subject.size())
        result.append(subject.substr(copied));
    return result;
}

std::string RegexEngineVersion()
{
    char version[64] = {};
    // pcre2_config writes the engine's version text into the buffer.
    pcre2_config(PCRE2_CONFIG_VERSION, version);
    return version;
}

void SetRegexStackFactor(int factor)
{
    // Values below 1 are raised to 1.
    if (factor < 1)
        factor = 1;
    if (factor == t_matchContext.factor)
        return;
    // Only the calling thread's context is dropped; its next match builds one with the new stack
    // size.
    t_matchContext.Release();
    t_matchContext.factor = factor;
}

}  // namespace skiffmark
