/*
 * Checks text for well-formed UTF-8 and repairs what is not. Utf8SequenceLength validates one
 * sequence at a time, and the other functions build on it. Cp1252ToUtf8 converts every byte.
 * ToUtf8 and Latin1ForInvalidUtf8 keep the valid sequences and re-encode only the stray bytes,
 * each in its own way. PercentEncodeNonUtf8 writes stray bytes, and any chosen ASCII characters,
 * as %XX escapes.
 */
#include "core/text/Cp1252.h"

#include "core/text/HtmlEntities.h"

#include <cstdint>

namespace skiffmark {

namespace {

// Code points of bytes 0x80 to 0x9F; the five unassigned bytes keep their value.
constexpr std::uint16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

// Returns the byte length of the well-formed sequence starting at index, or 0 when it is
// malformed; index must be below text.size(). Example: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9, so
// 2.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t index)
{
    const auto byte = static_cast<unsigned char>(text[index]);
    std::size_t length = 0;
    std::uint32_t codePoint = 0;
    if (byte < 0x80) {
        return 1;
    } else if ((byte & 0xE0) == 0xC0) {
        length = 2;
        codePoint = byte & 0x1F;
    } else if ((byte & 0xF0) == 0xE0) {
        length = 3;
        codePoint = byte & 0x0F;
    } else if ((byte & 0xF8) == 0xF0) {
        length = 4;
        codePoint = byte & 0x07;
    } else {
        // Continuation bytes (10xxxxxx) and bytes 0xF8 and above cannot start a sequence.
        return 0;
    }
    // A sequence cut off by the end of the text counts as invalid instead of being read past the
    // end.
    if (index + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[index + k]);
        if ((next & 0xC0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    // Rejects longer encodings than needed (C0 80 decodes to 0 in two bytes), code points above
    // 0x10FFFF and UTF-16 surrogates.
    const bool overlong =
        (length == 2 && codePoint < 0x80) || (length == 3 && codePoint < 0x800) || (length == 4 && codePoint < 0x10000);
    if (overlong || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

// Empty text counts as valid.
bool IsValidUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = Utf8SequenceLength(text, i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

std::string Cp1252ToUtf8(std::string_view text)
{
    std::string out;
    // High bytes grow to two or three bytes each, hence the extra room.
    out.reserve(text.size() + text.size() / 8);
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80)
            out.push_back(c);
        else if (byte < 0xA0)
            AppendUtf8(out, kHighControls[byte - 0x80]);
        else
            AppendUtf8(out, byte);
    }
    return out;
}

namespace {

// The valid UTF-8 sequences of text kept, each other byte replaced by
// what appendByte makes of it.
template <typename TAppendByte>
std::string ReplaceInvalidUtf8(std::string_view text, TAppendByte appendByte)
{
    // Valid text is returned as is, skipping the byte loop.
    if (IsValidUtf8(text))
        return std::string(text);
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = Utf8SequenceLength(text, i);
        if (length > 0) {
            out.append(text.substr(i, length));
            i += length;
        } else {
            // Only the rejected byte is replaced; the scan resumes at the next byte, so each
            // continuation byte of a truncated sequence is replaced in turn.
            appendByte(out, static_cast<unsigned char>(text[i]));
            ++i;
        }
    }
    return out;
}

}  // namespace

std::string ToUtf8(std::string_view text)
{
    // A stray byte gets the same code point Cp1252ToUtf8 gives it, table included.
    return ReplaceInvalidUtf8(text, [](std::string &out, unsigned char byte) {
        const char c = static_cast<char>(byte);
        out += Cp1252ToUtf8(std::string_view(&c, 1));
    });
}

std::string Latin1ForInvalidUtf8(std::string_view text)
{
    // Stray bytes become the code point of their own value, so 0x80 to 0x9F do not go through the
    // table.
    return ReplaceInvalidUtf8(text, [](std::string &out, unsigned char byte) { AppendUtf8(out, byte); });
}

std::string PercentEncodeNonUtf8(std::string_view text, std::string_view alsoEncode)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = Utf8SequenceLength(text, i);
        // Multi-byte sequences always pass; an ASCII byte passes unless alsoEncode lists it. With
        // alsoEncode "<", '<' becomes %3C and a stray 0xE9 becomes %E9.
        if (length > 0 && (length > 1 || alsoEncode.find(text[i]) == std::string_view::npos)) {
            out.append(text.substr(i, length));
            i += length;
            continue;
        }
        const auto byte = static_cast<unsigned char>(text[i]);
        out.push_back('%');
        out.push_back(kHex[byte >> 4]);
        out.push_back(kHex[byte & 0x0F]);
        ++i;
    }
    return out;
}

}  // namespace skiffmark
