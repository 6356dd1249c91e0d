/*
 * Maps between character codes and HTML entity names, using a switch for the four markup entities
 * and a 96-entry table indexed by code minus 160. It also writes code points as UTF-8. Name lookup
 * is exact and scans the table in order.
 */
#include "core/text/HtmlEntities.h"

#include <array>
#include <cstdint>
#include <string>

namespace skiffmark {

namespace {

// HTML 4.01 Latin-1 entities, codes 160 to 255 in order.
constexpr std::array<std::string_view, 96> kLatin1 = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",   "ordf",
    "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",   "acute",  "micro",
    "para",   "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave",
    "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",
    "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",
    "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",  "agrave", "aacute",
    "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave",
    "iacute", "icirc",  "iuml",   "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide",
    "oslash", "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml",
};

}  // namespace

std::string_view EntityNameOf(int code)
{
    switch (code) {
    case 34: return "quot";
    case 38: return "amp";
    case 60: return "lt";
    case 62: return "gt";
    default: break;
    }
    // The table position is the code minus 160: 160 gives index 0, "nbsp", and 201 gives index 41,
    // "Eacute".
    if (code >= 160 && code <= 255)
        return kLatin1[static_cast<std::size_t>(code - 160)];
    return {};
}

int EntityCodeOf(std::string_view name)
{
    if (name == "quot")
        return 34;
    if (name == "amp")
        return 38;
    if (name == "lt")
        return 60;
    if (name == "gt")
        return 62;
    // A linear scan of 96 entries. Names that differ only in case give different codes, such as
    // "Eacute" (201) and "eacute" (233).
    for (std::size_t i = 0; i < kLatin1.size(); ++i) {
        if (kLatin1[i] == name)
            return static_cast<int>(160 + i);
    }
    return 0;
}

void AppendUtf8(std::string &out, int codePoint)
{
    const auto code = static_cast<std::uint32_t>(codePoint);
    // Each branch takes the shortest form for its range: one byte below 0x80, two below 0x800,
    // three below 0x10000, four otherwise. E.g. 233 (0xE9) gives 0xC3 0xA9, from 0xC0 | (233 >> 6)
    // and 0x80 | (233 & 0x3F).
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

}  // namespace skiffmark
