/*
 * Checks the text cleaning applied to pages before analysis. PreClean and the CDATA handling are
 * compared with slow, literal versions on fixed cases and on thousands of random strings. IsXml is
 * checked for where the declaration may start.
 */
#include "core/crawl/PageText.h"
#include "core/text/HtmlEntities.h"
#include "core/text/StringUtil.h"

#include <gtest/gtest.h>

#include <random>

using namespace skiffmark;

namespace {

// The decoding read literally: for every code in turn, each kind of escape is
// replaced by searching again from the start after every replacement.
void ReplaceRepeatedly(std::string &text, std::string_view from, const std::string &to, bool ignoreCase)
{
    // Searching again from the start after each replacement lets a replacement form a new match,
    // so "&#38;#38;" becomes "&#38;" and then "&".
    while (true) {
        // ToLowerAscii keeps the length, so a position found in the lowered copy is also right in
        // the original.
        const std::string haystack = ignoreCase ? ToLowerAscii(text) : text;
        const std::string needle = ignoreCase ? ToLowerAscii(from) : std::string(from);
        const auto found = haystack.find(needle);
        if (found == std::string::npos)
            return;
        text.replace(found, from.size(), to);
    }
}

// Below 0x80, or when raw, the code is one byte; otherwise it is UTF-8, so 233 gives C3 A9 while
// the raw form gives the byte E9.
std::string Character(int code, bool raw)
{
    std::string out;
    if (raw || code < 0x80)
        out.push_back(static_cast<char>(code));
    else
        AppendUtf8(out, code);
    return out;
}

std::string LiteralPreClean(std::string text, bool unescapeQuotes)
{
    static const char *const kHex = "0123456789abcdef";
    // Codes are handled in ascending order and 0 is never decoded, so "&amp;lt;" becomes "&lt;" at
    // 38 and "<" at 60, while "&#0;" and "%00" stay.
    for (int code = 1; code <= 255; ++code) {
        const std::string decoded = Character(code, false);
        if (!EntityNameOf(code).empty())
            ReplaceRepeatedly(text, "&" + std::string(EntityNameOf(code)) + ";", decoded, false);
        // Written with lowercase hex, but the search ignores case, so "%3C" is decoded as well.
        const std::string percent = {'%', kHex[code >> 4], kHex[code & 15]};
        ReplaceRepeatedly(text, percent, Character(code, true), true);
        ReplaceRepeatedly(text, "&#" + std::to_string(code) + ";", decoded, false);
        // Only the plain, two-digit and three-digit decimal forms are decoded, so "&#005;" is
        // replaced but "&#0065;" is not.
        if (code < 10)
            ReplaceRepeatedly(text, "&#" + ZeroPadded(code, 2) + ";", decoded, false);
        if (code < 100)
            ReplaceRepeatedly(text, "&#" + ZeroPadded(code, 3) + ";", decoded, false);
        // The quote unescaping runs again at every code's turn, so a backslash that a decode
        // exposes is also handled.
        if (unescapeQuotes) {
            ReplaceRepeatedly(text, "\\'", "'", false);
            ReplaceRepeatedly(text, "\\\"", "\"", false);
        }
    }
    return text;
}

struct TPreCleanCase {
    const char *page;
    const char *cleaned;
};

TEST(PreCleanTest, EscapesAndTheirOrder)
{
    constexpr TPreCleanCase kCases[] = {
        {"&lt;a href=&quot;x.html&quot;&gt;", "<a href=\"x.html\">"},
        {"&amp;lt;", "<"},   // decoded twice: "&" comes before "<"
        {"%2541", "A"},      // "%" (37) comes before "A" (65)
        {"&#38;#38;", "&"},  // the same step goes on until none is left
        {"&#37;25", "%25"},  // "%25" formed after its turn
        {"%3c%3C&#60;&#060;", "<<<<"},
        {"&#05;&#005;&#5;", "\x05\x05\x05"},
        {"&#0065;&#256;&#0;%00", "&#0065;&#256;&#0;%00"},
        {"caf&eacute; &#233;", "caf\xC3\xA9 \xC3\xA9"},  // UTF-8 for entities
        {"%E9", "\xE9"},                                 // a %-escape gives the byte
        {"&AMP; &Eacute;", "&AMP; \xC3\x89"},
        {"plain text", "plain text"},
    };
    for (const auto &c : kCases)
        EXPECT_EQ(PreClean(c.page, false), c.cleaned) << c.page;
    EXPECT_EQ(PreClean("it\\'s \\\"x\\\"", true), "it's \"x\"");
    EXPECT_EQ(PreClean("it\\'s", false), "it\\'s");
}

TEST(PreCleanTest, AgreesWithTheLiteralPassesOnRandomText)
{
    const std::vector<std::string> pieces = {"&", "#", ";", "%", "\\", "'", "\"",  "0",  "2",    "3",      "4", "5",
                                             "6", "7", "8", "9", "a",  "c", "amp", "lt", "quot", "eacute", "x", "1"};
    // Fixed seeds make every failing string reproducible.
    std::mt19937 random(7);
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        // From 1 to 14 pieces; the pieces are fragments of escapes, so random joins form partial
        // and nested escapes.
        const int length = 1 + static_cast<int>(random() % 14);
        for (int i = 0; i < length; ++i)
            text += pieces[random() % pieces.size()];
        // Alternates rounds with and without quote unescaping.
        const bool quotes = (round % 2) == 0;
        ASSERT_EQ(PreClean(text, quotes), LiteralPreClean(text, quotes)) << text << " quotes " << quotes;
    }
}

struct TCDataCase {
    const char *page;
    const char *dropped;
    const char *decoded;
};

TEST(CDataTest, DropAndDecode)
{
    constexpr TCDataCase kCases[] = {
        {"a<![CDATA[<a href=\"x\">]]>b", "a<!b", "a<!<a href=\"x\">b"},
        {"<![cdata[one]]>|<![CDATA[two]]>|", "<!|<!|", "<!one|<!two|"},
        {"x]]><![CDATA[kept]]>", "x]]><![CDATA[kept]]>", "x]]><![CDATA[kept]]>"},
        {"<![CDATA[no end", "<![CDATA[no end", "<![CDATA[no end"},
        {"<![CDATA[&lt;b&gt; it\\'s]]>.", "<!.", "<!<b> it's."},
        {"<![CDATA[]]>", "<!", "<!"},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.page);
        EXPECT_EQ(DropCDATA(c.page), c.dropped);
        EXPECT_EQ(DecodeCDATA(c.page), c.decoded);
    }
}

// The section loop read literally, on a lowered copy that takes decoded
// content as it comes (not lowered).
std::string LiteralCData(std::string text, bool decode)
{
    std::string lowered = ToLowerAscii(text);
    while (true) {
        // The first "[cdata[" and the first "]]" are taken independently, so a "]]" that comes
        // first ends the loop and leaves the rest untouched.
        const auto open = lowered.find("[cdata[");
        const auto close = lowered.find("]]");
        if (open == std::string::npos || close == std::string::npos || open >= close)
            return text;
        // 7 is the length of "[cdata["; a decoded section goes through PreClean with quote
        // unescaping.
        const std::string inserted = decode ? PreClean(text.substr(open + 7, close - open - 7), true) : std::string();
        // Removes from "[" through the character after "]]", usually ">", and leaves the "<!"
        // before it, so "a<![CDATA[x]]>b" becomes "a<!b".
        text.replace(open, close - open + 3, inserted);
        lowered.replace(open, close - open + 3, inserted);
    }
}

TEST(CDataTest, AgreesWithTheLiteralLoopOnRandomText)
{
    const std::vector<std::string> pieces = {"[cdata[", "[CDATA[", "[CData[", "]]",   "<!",    "x",   "&#91;", "&#93;",
                                             "[",       "]",       "c",       "DATA", "&#67;", "%5b", "\\'",   ">"};
    std::mt19937 random(11);
    for (int round = 0; round < 4000; ++round) {
        std::string text;
        const int length = 1 + static_cast<int>(random() % 16);
        for (int i = 0; i < length; ++i)
            text += pieces[random() % pieces.size()];
        ASSERT_EQ(DropCDATA(text), LiteralCData(text, false)) << text;
        ASSERT_EQ(DecodeCDATA(text), LiteralCData(text, true)) << text;
    }
}

TEST(CDataTest, ManySectionsStayLinear)
{
    std::string page;
    // 100000 sections, so quadratic rescanning would be far slower than linear work.
    for (int i = 0; i < 100000; ++i)
        page += "<p><![CDATA[<a href=\"p" + std::to_string(i) + "\">]]></p>";
    const std::string dropped = DropCDATA(page);
    // Each section leaves the 9 characters "<p><!</p>".
    EXPECT_EQ(dropped.size(), std::string("<p><!</p>").size() * 100000);
    const std::string decoded = DecodeCDATA(page);
    EXPECT_NE(decoded.find("<a href=\"p99999\">"), std::string::npos);
}

TEST(IsXmlTest, DeclarationWithinTheFirstNineteenPositions)
{
    EXPECT_TRUE(IsXml("<?xml version=\"1.0\"?><rss/>"));
    // 18 spaces put "<?xml" at index 18, still within the first nineteen positions; 19 spaces put
    // it outside, and "<?XML" does not count.
    EXPECT_TRUE(IsXml(std::string(18, ' ') + "<?xml"));
    EXPECT_FALSE(IsXml(std::string(19, ' ') + "<?xml"));
    EXPECT_FALSE(IsXml("<?XML version"));
    EXPECT_FALSE(IsXml(""));
}

}  // namespace
