/*
 * Collects the addresses inside CSS url(...) functions in one forward pass over the bytes, reading
 * comments, strings, escapes and unquoted addresses as the CSS tokenizer does. FindCssUrls
 * optionally adds the text's length to a counter and runs a TCssReader, whose Run looks at the
 * current byte and hands over to a reader that moves m_at past the whole token. Strings outside
 * url() are read and thrown away, so a quote or "url(" inside them starts nothing. ReadUrl handles
 * the quoted and unquoted forms and leaves malformed ones to SkipBadUrl. Only non-empty addresses
 * are kept, in the order they appear.
 */
#include "core/crawl/CssUrls.h"

#include "core/text/HtmlEntities.h"
#include "core/text/StringUtil.h"

namespace skiffmark {

namespace {

bool IsCssBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool IsCssNewline(char c)
{
    return c == '\n' || c == '\r' || c == '\f';
}

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    // Called only for hex digits: 'B' lowers to 'b', giving 'b' - 'a' + 10 = 11.
    return ToLowerAscii(c) - 'a' + 10;
}

// A byte that may continue a CSS name, so that "myurl(" is not "url(".
bool IsNameByte(char c)
{
    return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '-' || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

bool IsNonPrintable(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    // Tab, line feed, form feed and carriage return are left out of this set: they are blanks,
    // handled separately.
    return byte <= 0x08 || byte == 0x0B || (byte >= 0x0E && byte <= 0x1F) || byte == 0x7F;
}

// One pass over the text: each step moves at forward.
class TCssReader {
public:
    explicit TCssReader(std::string_view css) : m_css(css) {}

    std::vector<std::string> Run()
    {
        while (m_at < m_css.size()) {
            const char c = m_css[m_at];
            // Comments are checked first, so a "url(" inside a comment is never read.
            if (c == '/' && Peek(1) == '*')
                SkipComment();
            else if (c == '"' || c == '\'')
                ReadString(nullptr);
            else if (c == '\\')
                m_at += 2;  // an escaped byte belongs to a name
            else if ((c == 'u' || c == 'U') && StartsUrlFunction())
                ReadUrl();
            else
                ++m_at;
        }
        return std::move(m_urls);
    }

private:
    char Peek(std::size_t ahead) const { return m_at + ahead < m_css.size() ? m_css[m_at + ahead] : '\0'; }
    bool AtEnd() const { return m_at >= m_css.size(); }

    void SkipComment()
    {
        // An unclosed comment runs to the end of the text.
        const std::size_t end = m_css.find("*/", m_at + 2);
        m_at = end == std::string_view::npos ? m_css.size() : end + 2;
    }

    bool StartsUrlFunction() const
    {
        // Example: in "myurl(" the byte before is the name byte 'y', so no function starts; the
        // match of "url(" ignores case, so "URL(" is accepted.
        if (m_at > 0 && (IsNameByte(m_css[m_at - 1]) || m_css[m_at - 1] == '\\'))
            return false;
        return m_at + 4 <= m_css.size() && EqualsIgnoringCase(m_css.substr(m_at, 4), "url(");
    }

    // The code point of an escape whose backslash is at m_at - 1, appended to out.
    void ReadEscape(std::string &out)
    {
        if (AtEnd()) {
            // A backslash at the very end of the text stands for U+FFFD.
            AppendUtf8(out, 0xFFFD);
            return;
        }
        if (!IsHexDigit(m_css[m_at])) {
            // A non-hex byte is taken as itself: "\)" gives ")".
            out += m_css[m_at++];
            return;
        }
        std::uint32_t code = 0;
        // At most six hex digits are read, then a single blank after them is consumed, CR LF
        // counting as one. Example: "\41 B" gives "A" followed by "B".
        for (int digits = 0; digits < 6 && !AtEnd() && IsHexDigit(m_css[m_at]); ++digits)
            code = code * 16 + static_cast<std::uint32_t>(HexValue(m_css[m_at++]));
        if (!AtEnd() && IsCssBlank(m_css[m_at])) {
            if (m_css[m_at] == '\r' && Peek(1) == '\n')
                ++m_at;
            ++m_at;
        }
        // Zero, surrogates and values above the Unicode maximum all become U+FFFD.
        if (code == 0 || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
            code = 0xFFFD;
        AppendUtf8(out, static_cast<int>(code));
    }

    // A string opening at m_at; false when a line end breaks it.
    bool ReadString(std::string *out)
    {
        // Called with null by Run, the string is still read in full, so m_at moves past it, but
        // its text is discarded.
        const char quote = m_css[m_at++];
        std::string ignored;
        std::string &text = out ? *out : ignored;
        while (!AtEnd()) {
            const char c = m_css[m_at];
            if (c == quote) {
                ++m_at;
                return true;
            }
            if (IsCssNewline(c))
                return false;  // the line end starts the next token
            ++m_at;
            if (c != '\\') {
                if (out)
                    text += c;
                continue;
            }
            // A backslash at the very end of the text ends the string and adds nothing.
            if (AtEnd())
                return true;
            if (IsCssNewline(m_css[m_at])) {
                if (m_css[m_at] == '\r' && Peek(1) == '\n')
                    ++m_at;
                ++m_at;  // an escaped line end continues the string
                continue;
            }
            ReadEscape(text);
        }
        return true;  // the end of the text ends the string
    }

    void SkipBlanks()
    {
        while (!AtEnd() && IsCssBlank(m_css[m_at]))
            ++m_at;
    }

    void Keep(std::string url)
    {
        if (!url.empty())
            m_urls.push_back(std::move(url));
    }

    void ReadUrl()
    {
        // Skips the four bytes of "url(", matched by StartsUrlFunction.
        m_at += 4;
        SkipBlanks();
        if (!AtEnd() && (m_css[m_at] == '"' || m_css[m_at] == '\'')) {
            std::string url;
            if (!ReadString(&url))
                return;
            SkipBlanks();
            // Only blanks may follow the closing quote: url("a.png" ) is kept, while url("a" x)
            // keeps nothing and leaves m_at on the x.
            if (AtEnd() || m_css[m_at] == ')') {
                ++m_at;
                Keep(std::move(url));
            }
            return;  // anything else makes the function something other than an address
        }
        std::string url;
        while (!AtEnd()) {
            const char c = m_css[m_at];
            if (c == ')') {
                ++m_at;
                Keep(std::move(url));
                return;
            }
            if (IsCssBlank(c)) {
                SkipBlanks();
                // Blanks are allowed only before the ")": url(a b) is malformed and keeps nothing.
                if (AtEnd() || m_css[m_at] == ')') {
                    ++m_at;
                    Keep(std::move(url));
                    return;
                }
                SkipBadUrl();
                return;
            }
            // A quote, "(" or a non-printable byte inside an unquoted address makes it malformed.
            if (c == '"' || c == '\'' || c == '(' || IsNonPrintable(c)) {
                SkipBadUrl();
                return;
            }
            ++m_at;
            if (c == '\\') {
                // A backslash before a line end is not a valid escape inside an unquoted address.
                if (!AtEnd() && IsCssNewline(m_css[m_at])) {
                    SkipBadUrl();
                    return;
                }
                ReadEscape(url);
                continue;
            }
            url += c;
        }
        // An address left unclosed at the end of the text is still kept.
        Keep(std::move(url));  // the end of the text ends the address
    }

    // The rest of a malformed address, up to its ")", escapes included.
    void SkipBadUrl()
    {
        while (!AtEnd()) {
            const char c = m_css[m_at++];
            if (c == ')')
                return;
            // An escaped byte is skipped, so in "url(a b\))" the "\)" does not end the skip, and
            // the second ")" does.
            if (c == '\\' && !AtEnd() && !IsCssNewline(m_css[m_at]))
                ++m_at;
        }
    }

    std::string_view m_css;
    std::size_t m_at = 0;
    std::vector<std::string> m_urls;
};

}  // namespace

std::vector<std::string> FindCssUrls(std::string_view css, std::uint64_t *bytesExamined)
{
    // The count is added to rather than set, so one counter can total several calls; a null
    // pointer skips the count.
    if (bytesExamined)
        *bytesExamined += css.size();
    return TCssReader(css).Run();
}

}  // namespace skiffmark
