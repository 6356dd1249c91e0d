/*
 * Implements the ASCII case helpers, trimming, splitting, replacing, zero padding and integer
 * parsing. Only 'A' to 'Z' and 'a' to 'z' change case, so UTF-8 and other high bytes pass through
 * unchanged.
 */
#include "core/text/StringUtil.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>

namespace skiffmark {

std::string ToLowerAscii(std::string_view text)
{
    std::string result(text);
    for (char &c : result)
        c = ToLowerAscii(c);
    return result;
}

std::string ToUpperAscii(std::string_view text)
{
    std::string result(text);
    for (char &c : result)
        c = ToUpperAscii(c);
    return result;
}

bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::size_t FindIgnoringCase(std::string_view text, std::string_view lowerNeedle, std::size_t from)
{
    // An empty needle matches at from itself, including when from equals text.size().
    if (lowerNeedle.empty())
        return from <= text.size() ? from : std::string_view::npos;
    if (from >= text.size() || text.size() - from < lowerNeedle.size())
        return std::string_view::npos;
    // last is the final position at which the whole needle still fits; the memchr below searches
    // no further.
    const std::size_t last = text.size() - lowerNeedle.size();
    const std::string_view rest = lowerNeedle.substr(1);
    // The next place of the first character in each case, kept between
    // candidates so that a case that never occurs is looked for once.
    const char variants[2] = {lowerNeedle.front(), ToUpperAscii(lowerNeedle.front())};
    const int variantCount = variants[0] == variants[1] ? 1 : 2;
    std::size_t next[2] = {0, 0};
    bool known[2] = {false, false};
    std::size_t at = from;
    while (at <= last) {
        std::size_t hit = std::string_view::npos;
        for (int v = 0; v < variantCount; ++v) {
            // A cached position is searched again only when it lies behind at. npos is kept, since
            // a character absent from at onward stays absent.
            if (!known[v] || (next[v] != std::string_view::npos && next[v] < at)) {
                const void *found = std::memchr(text.data() + at, variants[v], last + 1 - at);
                next[v] = found ? static_cast<std::size_t>(static_cast<const char *>(found) - text.data())
                                : std::string_view::npos;
                known[v] = true;
            }
            hit = std::min(hit, next[v]);
        }
        if (hit == std::string_view::npos)
            return hit;
        at = hit;
        bool equal = true;
        // Only the rest of the needle is compared, each text byte lowered, so a needle with
        // upper-case letters after the first never matches. E.g. "abc" in "xABc": 'a' is absent,
        // 'A' is at 1 and "Bc" lowers to "bc", so the result is 1.
        for (std::size_t k = 0; k < rest.size() && equal; ++k)
            equal = ToLowerAscii(text[at + 1 + k]) == rest[k];
        if (equal)
            return at;
        ++at;
    }
    return std::string_view::npos;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (ToLowerAscii(a[i]) != ToLowerAscii(b[i]))
            return false;
    }
    return true;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && EqualsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && EqualsIgnoringCase(text.substr(text.size() - suffix.size()), suffix);
}

std::string Trim(std::string_view text)
{
    std::size_t first = 0;
    std::size_t last = text.size();
    // The unsigned cast keeps bytes 128 and above, which a signed char would hold as negative and
    // so as blank.
    while (first < last && static_cast<unsigned char>(text[first]) <= ' ')
        ++first;
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ')
        --last;
    return std::string(text.substr(first, last - first));
}

std::vector<std::string> Split(std::string_view text, char separator, bool keepEmpty)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        // An empty text gives one empty piece. "a,,b" gives "a", "", "b", or "a", "b" when
        // keepEmpty is false.
        const std::string_view piece = text.substr(start, end == std::string_view::npos ? text.npos : end - start);
        if (keepEmpty || !piece.empty())
            pieces.emplace_back(piece);
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return pieces;
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to)
{
    if (from.empty())
        return std::string(text);
    std::string result;
    result.reserve(text.size());
    std::size_t start = 0;
    while (true) {
        // The search resumes after the replaced match, so matches never overlap: "aaa" with "aa"
        // replaced by "b" gives "ba".
        const std::size_t found = text.find(from, start);
        if (found == std::string_view::npos)
            break;
        result.append(text.substr(start, found - start));
        result.append(to);
        start = found + from.size();
    }
    result.append(text.substr(start));
    return result;
}

std::string ZeroPadded(long long value, int width)
{
    // The width counts digits only, and the sign goes in front of the padding: -5 at width 3 gives
    // "-005".
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (static_cast<int>(digits.size()) < width)
        digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
    return value < 0 ? "-" + digits : digits;
}

bool ParseInt32(std::string_view text, int &value)
{
    // from_chars takes a leading minus but not a plus, so the plus is removed first.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    long long parsed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // "12a" fails because end stops before the letter; values beyond long long fail with a range
    // error.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return false;
    // The range check is done in long long: "2147483648" parses but is refused here.
    if (parsed < std::numeric_limits<int>::min() || parsed > std::numeric_limits<int>::max())
        return false;
    value = static_cast<int>(parsed);
    return true;
}

}  // namespace skiffmark
