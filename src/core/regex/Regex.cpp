// PCRE2 behind the rule syntax. Compiled patterns are cached for the whole
// process; match contexts and JIT stacks are per thread.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "regex/Regex.h"

#include <pcre2.h>

#include <mutex>
#include <unordered_map>

namespace skiffmark {

namespace {

constexpr uint32_t kDefaultOptions = PCRE2_DOTALL | PCRE2_MULTILINE;
constexpr uint32_t kMatchLimit = 10'000'000;
constexpr uint32_t kDepthLimit = 250'000;
constexpr std::size_t kHeapLimitKiB = 64 * 1024;
constexpr std::size_t kJitStackUnit = 256 * 1024;
constexpr std::size_t kCacheCapacity = 4096;

std::string EngineMessage(int code)
{
    PCRE2_UCHAR buffer[256];
    const int length = pcre2_get_error_message(code, buffer, sizeof(buffer));
    if (length < 0)
        return "regular expression error " + std::to_string(code);
    return std::string(reinterpret_cast<const char *>(buffer), static_cast<std::size_t>(length));
}

bool IsModifierLetter(char c)
{
    return c == 'i' || c == 'm' || c == 's' || c == 'g' || c == 'x' || c == 'r';
}

// Rewrites one modifier group body such as "i-g" (without "(?" and the closer).
// g on means greedy, which is PCRE2's U off; r has no counterpart and goes.
std::string TranslateModifiers(std::string_view body)
{
    std::string on;
    std::string off;
    bool negative = false;
    for (char c : body) {
        if (c == '-') {
            negative = true;
            continue;
        }
        if (c == 'r')
            continue;
        if (c == 'g') {
            (negative ? on : off).push_back('U');
            continue;
        }
        (negative ? off : on).push_back(c);
    }
    std::string result = on;
    if (!off.empty())
        result += "-" + off;
    return result;
}

// Thread-local match context with a JIT stack sized by the thread's stack factor.
struct TThreadMatchContext {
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
        jitStack = nullptr;
        context = nullptr;
    }

    pcre2_match_context *Get()
    {
        if (context)
            return context;
        context = pcre2_match_context_create(nullptr);
        pcre2_set_match_limit(context, kMatchLimit);
        pcre2_set_depth_limit(context, kDepthLimit);
        pcre2_set_heap_limit(context, static_cast<uint32_t>(kHeapLimitKiB));
        jitStack = pcre2_jit_stack_create(32 * 1024, kJitStackUnit * static_cast<std::size_t>(factor), nullptr);
        if (jitStack)
            pcre2_jit_stack_assign(context, nullptr, jitStack);
        return context;
    }
};

thread_local TThreadMatchContext t_matchContext;

// Room for the groups of any ordinary pattern; larger ones get their own.
constexpr uint32_t kSharedMatchPairs = 64;

struct TThreadMatchData {
    pcre2_match_data *data = pcre2_match_data_create(kSharedMatchPairs, nullptr);
    ~TThreadMatchData() { pcre2_match_data_free(data); }
};

thread_local TThreadMatchData t_matchData;

class TRegexCache {
public:
    std::shared_ptr<const TRegex> Find(std::string_view pattern, std::string &error, bool &known)
    {
        std::lock_guard guard(m_lock);
        const auto found = m_entries.find(std::string(pattern));
        known = found != m_entries.end();
        if (!known)
            return nullptr;
        error = found->second.error;
        return found->second.regex;
    }

    void Store(std::string_view pattern, std::shared_ptr<const TRegex> regex, const std::string &error)
    {
        std::lock_guard guard(m_lock);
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

} // namespace

ERegexError::ERegexError(std::string engineMessage, std::size_t offset)
    : ESkiffmarkError(engineMessage + " at offset " + std::to_string(offset)), m_engineMessage(std::move(engineMessage)),
      m_offset(offset)
{
}

std::string_view TRegexMatch::Text(std::string_view subject, std::size_t group) const
{
    if (group >= groups.size() || !groups[group].Matched())
        return {};
    const TRegexSpan &span = groups[group];
    return subject.substr(static_cast<std::size_t>(span.start), static_cast<std::size_t>(span.end - span.start));
}

std::string TranslateRuleSyntax(std::string_view pattern)
{
    std::string result;
    result.reserve(pattern.size());
    bool inClass = false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '\\' && i + 1 < pattern.size()) {
            result.push_back(c);
            result.push_back(pattern[++i]);
            continue;
        }
        if (inClass) {
            if (c == ']')
                inClass = false;
            result.push_back(c);
            continue;
        }
        if (c == '[') {
            inClass = true;
            result.push_back(c);
            // A "]" right after "[" or "[^" belongs to the class.
            if (i + 1 < pattern.size() && pattern[i + 1] == '^')
                result.push_back(pattern[++i]);
            if (i + 1 < pattern.size() && pattern[i + 1] == ']')
                result.push_back(pattern[++i]);
            continue;
        }
        if (c == '(' && i + 2 < pattern.size() && pattern[i + 1] == '?') {
            std::size_t j = i + 2;
            while (j < pattern.size() && (IsModifierLetter(pattern[j]) || pattern[j] == '-'))
                ++j;
            if (j > i + 2 && j < pattern.size() && (pattern[j] == ')' || pattern[j] == ':')) {
                const std::string modifiers = TranslateModifiers(pattern.substr(i + 2, j - i - 2));
                if (modifiers.empty())
                    result += pattern[j] == ':' ? "(?:" : "";
                else
                    result += "(?" + modifiers + pattern[j];
                i = j;
                continue;
            }
        }
        result.push_back(c);
    }
    return result;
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

std::shared_ptr<const TRegex> TRegex::TryCompile(std::string_view pattern, std::string *errorText)
{
    std::string cachedError;
    bool known = false;
    if (auto cached = Cache().Find(pattern, cachedError, known); known) {
        if (errorText)
            *errorText = cachedError;
        return cached;
    }
    const std::string translated = TranslateRuleSyntax(pattern);
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    pcre2_code *code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(translated.data()), translated.size(),
                                     kDefaultOptions, &errorCode, &errorOffset, nullptr);
    if (!code) {
        const std::string error = EngineMessage(errorCode) + " at offset " + std::to_string(errorOffset);
        Cache().Store(pattern, nullptr, error);
        if (errorText)
            *errorText = error;
        return nullptr;
    }
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);  // without JIT the interpreter serves
    auto holder = std::make_unique<TCode>();
    holder->code = code;
    std::shared_ptr<const TRegex> regex(new TRegex(std::string(pattern), std::move(holder)));
    Cache().Store(pattern, regex, std::string());
    return regex;
}

std::shared_ptr<const TRegex> TRegex::Compile(std::string_view pattern)
{
    std::string error;
    auto regex = TryCompile(pattern, &error);
    if (regex)
        return regex;
    // Recompile once to recover the engine's message and offset for the caller.
    const std::string translated = TranslateRuleSyntax(pattern);
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    pcre2_code *code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(translated.data()), translated.size(),
                                     kDefaultOptions, &errorCode, &errorOffset, nullptr);
    if (code) {
        pcre2_code_free(code);
        throw ERegexError(error, 0);
    }
    throw ERegexError(EngineMessage(errorCode), errorOffset);
}

int TRegex::GroupCount() const
{
    uint32_t count = 0;
    pcre2_pattern_info(m_code->code, PCRE2_INFO_CAPTURECOUNT, &count);
    return static_cast<int>(count);
}

bool TRegex::Search(std::string_view subject, std::size_t from, TRegexMatch &match) const
{
    match.groups.clear();
    if (from > subject.size())
        return false;
    const bool ownData = static_cast<uint32_t>(GroupCount()) + 1 > kSharedMatchPairs || !t_matchData.data;
    pcre2_match_data *data = ownData ? pcre2_match_data_create_from_pattern(m_code->code, nullptr) : t_matchData.data;
    if (!data)
        throw ERegexLimit("out of memory for a regular expression match");
    const auto release = [&] {
        if (ownData)
            pcre2_match_data_free(data);
    };
    const int rc = pcre2_match(m_code->code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), from, 0,
                               data, t_matchContext.Get());
    if (rc == PCRE2_ERROR_NOMATCH) {
        release();
        return false;
    }
    if (rc < 0) {
        const std::string message = EngineMessage(rc);
        release();
        throw ERegexLimit(message);
    }
    const uint32_t pairs = pcre2_get_ovector_count(data);
    const PCRE2_SIZE *ovector = pcre2_get_ovector_pointer(data);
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
    return static_cast<std::size_t>(whole.end == whole.start ? whole.end + 1 : whole.end);
}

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
        if (whole.end == whole.start && static_cast<std::size_t>(whole.end) < subject.size()) {
            // An empty match keeps the character it stood before.
            result.push_back(subject[static_cast<std::size_t>(whole.end)]);
            copied = from;
        }
    }
    if (copied < subject.size())
        result.append(subject.substr(copied));
    return result;
}

void SetRegexStackFactor(int factor)
{
    if (factor < 1)
        factor = 1;
    if (factor == t_matchContext.factor)
        return;
    t_matchContext.Release();
    t_matchContext.factor = factor;
}

} // namespace skiffmark
