/*
 * Tests three converters that keep well-formed UTF-8 as it is and rewrite only the bytes that do
 * not form UTF-8. ToUtf8 reads those bytes as code page 1252, Latin1ForInvalidUtf8 reads them as
 * Latin-1, and PercentEncodeNonUtf8 turns them into %XX escapes together with a chosen set of
 * markup characters. Each test walks a table of named cases, labels failures with SCOPED_TRACE,
 * and requires every output to pass IsValidUtf8.
 */
#include "core/text/Cp1252.h"

#include <gtest/gtest.h>

using namespace skiffmark;

namespace {

// One table row: name labels the case in failure output, in is the raw input and out is the exact
// expected bytes.
struct TConversionCase {
    const char *name;
    std::string_view in;
    std::string_view out;
};

// "Frédéric" in UTF-8 with one stray byte E9 (a Latin-1 "é") somewhere else.
const TConversionCase kToUtf8Cases[] = {
    {"valid UTF-8 is kept",
     "Fr\xC3\xA9"
     "d\xC3\xA9ric",
     "Fr\xC3\xA9"
     "d\xC3\xA9ric"},
    {"code page 1252 text",
     "Fr\xE9"
     "d\xE9ric \x80",
     "Fr\xC3\xA9"
     "d\xC3\xA9ric \xE2\x82\xAC"},
    {"one stray byte among UTF-8",
     "Fr\xC3\xA9"
     "d\xC3\xA9ric caf\xE9",
     "Fr\xC3\xA9"
     "d\xC3\xA9ric caf\xC3\xA9"},
    {"a cut sequence at the end", "caf\xC3", "caf\xC3\x83"},
    {"an overlong form", "a\xC0\xAF", "a\xC3\x80\xC2\xAF"},
};

// An overlong form is not accepted as UTF-8, so C0 and AF are converted one at a time, to C3 80
// and C2 AF. A lone C3 at the end likewise becomes C3 83.
TEST(Cp1252Test, OnlyTheBytesThatAreNotUtf8AreReadAsCodePage1252)
{
    for (const auto &c : kToUtf8Cases) {
        SCOPED_TRACE(c.name);
        const std::string converted = ToUtf8(c.in);
        EXPECT_EQ(converted, c.out);
        // This check also catches any invalid byte that was passed through unconverted.
        EXPECT_TRUE(IsValidUtf8(converted));
    }
}

// The bytes 80 to 9F read as Latin-1 are C1 controls, not the letters of code page 1252.
const TConversionCase kLatin1Cases[] = {
    {"valid UTF-8 is kept",
     "Fr\xC3\xA9"
     "d\xC3\xA9ric \xF0\x9F\x98\x80",
     "Fr\xC3\xA9"
     "d\xC3\xA9ric \xF0\x9F\x98\x80"},
    {"a stray byte E9", "caf\xE9", "caf\xC3\xA9"},
    {"byte 80 is U+0080", "a\x80", "a\xC2\x80"},
    {"an encoded surrogate", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"},
    {"an overlong form", "a\xC0\xAF", "a\xC3\x80\xC2\xAF"},
};

// The encoded surrogate ED A0 80 is rejected as UTF-8, so each of its three bytes is widened on
// its own. Byte 80 becomes C2 80 here, where ToUtf8 gives the euro sign E2 82 AC.
TEST(Cp1252Test, BytesThatAreNotUtf8AreReadAsLatin1)
{
    for (const auto &c : kLatin1Cases) {
        SCOPED_TRACE(c.name);
        const std::string converted = Latin1ForInvalidUtf8(c.in);
        EXPECT_EQ(converted, c.out);
        EXPECT_TRUE(IsValidUtf8(converted));
    }
}

// An existing %XX escape passes unchanged, so a percent sign already in the text is not escaped
// again.
const TConversionCase kPercentCases[] = {
    {"plain address", "http://a.example/x?y=1", "http://a.example/x?y=1"},
    {"raw Latin-1 byte", "http://a.example/caf\xE9.html", "http://a.example/caf%E9.html"},
    {"UTF-8 letter is kept", "http://a.example/caf\xC3\xA9.html", "http://a.example/caf\xC3\xA9.html"},
    {"markup characters", "http://a.example/a</Url>b\".html", "http://a.example/a%3C/Url%3Eb%22.html"},
    {"existing escapes are kept", "http://a.example/%E9%3C", "http://a.example/%E9%3C"},
    {"bytes of a cut sequence", "http://a.example/\xC3", "http://a.example/%C3"},
};

TEST(Cp1252Test, PercentEncodingOfBytesThatAreNotUtf8AndOfMarkup)
{
    for (const auto &c : kPercentCases) {
        SCOPED_TRACE(c.name);
        // Only bytes outside UTF-8 and the characters listed here are escaped, as uppercase %XX. A
        // lone C3 becomes %C3, while a complete C3 A9 pair stays raw.
        const std::string encoded = PercentEncodeNonUtf8(c.in, "<>\"");
        EXPECT_EQ(encoded, c.out);
        EXPECT_TRUE(IsValidUtf8(encoded));
    }
}

}  // namespace
