// Small string helpers shared by the core. ASCII case rules only: the system
// compares schemes, names and extensions byte-wise, as 8-bit text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace skiffmark {

inline char ToLowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
inline char ToUpperAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
std::string ToLowerAscii(std::string_view text);
std::string ToUpperAscii(std::string_view text);
bool EqualsIgnoringCase(std::string_view a, std::string_view b);
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix);
bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix);
bool IsAsciiLetter(char c);
// First occurrence of lowerNeedle (written in lower case) in text at or after
// from, ASCII case ignored, without a lowered copy of text; npos when none.
std::size_t FindIgnoringCase(std::string_view text, std::string_view lowerNeedle, std::size_t from = 0);

// Removes spaces and control characters (codes 0 to 32) at both ends, as the
// classic Trim of 8-bit strings does.
std::string Trim(std::string_view text);

// Splits at every separator; keeps empty pieces unless told otherwise.
std::vector<std::string> Split(std::string_view text, char separator, bool keepEmpty = true);

// Replaces every occurrence of from (not empty) by to, left to right, in one pass.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

// Decimal text of value padded with leading zeros to at least width digits.
std::string ZeroPadded(long long value, int width);

// Parses a whole decimal integer (optional sign); false on anything else or overflow.
bool ParseInt32(std::string_view text, int &value);

}  // namespace skiffmark
