/*
 * Reads a sitemap's text into a TSitemapDocument of addresses in file order. ReadSitemap sniffs
 * the first non-space character: "<" sends the text to TXmlSitemapReader, anything else to a
 * line-by-line reader of http and https addresses. The XML reader is one forward scan over the
 * text that keeps a depth counter, the names of the first three open elements, and whether it is
 * inside an entry's loc element, whose character data, CDATA and references build the current
 * address. Any fault stops the scan; entries taken so far stay, and the document is marked damaged
 * unless the entry limit ended it.
 */
#include "core/crawl/SitemapReader.h"

#include "core/text/HtmlEntities.h"

#include <cstdint>

namespace skiffmark {

namespace {

bool IsXmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && IsXmlSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsXmlSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

bool StartsWith(std::string_view text, std::string_view prefix)
{
    // substr clamps to the text's length, so a text shorter than the prefix compares unequal
    // instead of throwing.
    return text.substr(0, prefix.size()) == prefix;
}

// The character a reference names ("amp", "#38", "#x26"), appended to out;
// false for any other name or a code point XML does not allow.
bool AppendReference(std::string_view name, std::string &out)
{
    static constexpr struct {
        std::string_view name;
        char text;
    } kNamed[] = {{"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
    for (const auto &named : kNamed) {
        if (name == named.name) {
            out += named.text;
            return true;
        }
    }
    // Only the five names above are known; any other name has to be a numeric reference "#..."
    // with at least one more character.
    if (name.size() < 2 || name[0] != '#')
        return false;
    // Only a lowercase "x" marks hex; "#X26" falls through to decimal and fails on the "X".
    const bool hex = name[1] == 'x';
    std::string_view digits = name.substr(hex ? 2 : 1);
    // At most 8 digits keeps the value inside 32 bits: 8 hex digits reach at most 0xFFFFFFFF and 8
    // decimal digits 99,999,999.
    if (digits.empty() || digits.size() > 8)
        return false;
    std::uint32_t code = 0;
    for (const char c : digits) {
        std::uint32_t digit = 0;
        if (c >= '0' && c <= '9')
            digit = static_cast<std::uint32_t>(c - '0');
        else if (hex && c >= 'a' && c <= 'f')
            digit = static_cast<std::uint32_t>(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F')
            digit = static_cast<std::uint32_t>(c - 'A' + 10);
        else
            return false;
        code = code * (hex ? 16 : 10) + digit;
    }
    // The code points XML allows as characters: "#x26" gives 0x26 and appends "&", while "#0" or
    // "#xD800" is refused and fails the whole address.
    const bool allowed = code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
                         (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
    if (!allowed)
        return false;
    AppendUtf8(out, static_cast<int>(code));
    return true;
}

// Character data with its references expanded; false at a reference that
// is not one of the allowed ones, or a lone "&".
bool AppendCharacterData(std::string_view text, std::string &out)
{
    while (!text.empty()) {
        const std::size_t amp = text.find('&');
        out.append(text.substr(0, amp));
        if (amp == std::string_view::npos)
            return true;
        // Names are short: a ";" further on ends no reference (and the search stays linear).
        const std::size_t semicolon = text.substr(0, amp + 13).find(';', amp);
        if (semicolon == std::string_view::npos)
            return false;
        if (!AppendReference(text.substr(amp + 1, semicolon - amp - 1), out))
            return false;
        text.remove_prefix(semicolon + 1);
    }
    return true;
}

// The element name of a tag's text ("url", "image:loc"), up to a space, "/" or its end.
std::string_view TagName(std::string_view tag)
{
    std::size_t end = 0;
    // A "/" ends the name, so "loc/" of a self-closing tag reads as "loc".
    while (end < tag.size() && !IsXmlSpace(tag[end]) && tag[end] != '/')
        ++end;
    return tag.substr(0, end);
}

// Where the ">" that closes a start tag is (quoted values may hold ">").
std::size_t TagEnd(std::string_view text, std::size_t from)
{
    char quote = 0;
    for (std::size_t i = from; i < text.size(); ++i) {
        const char c = text[i];
        // Inside quotes a ">" is attribute text: in <a b='>'> the tag ends at the last ">", not
        // the first.
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i;
        }
    }
    return std::string_view::npos;
}

// Where a document type declaration ends, past its internal subset, which
// is skipped unread.
std::size_t DoctypeEnd(std::string_view text, std::size_t from)
{
    // A ">" met before any "[" ends a plain declaration; otherwise the end is the first ">" after
    // the first "]", so a "]" inside the subset ends it early.
    const std::size_t open = text.find_first_of("[>", from);
    if (open == std::string_view::npos || text[open] == '>')
        return open;
    const std::size_t close = text.find("]", open);
    return close == std::string_view::npos ? close : text.find('>', close);
}

class TXmlSitemapReader {
public:
    TXmlSitemapReader(std::string_view text, std::size_t maxEntries) : m_text(text), m_maxEntries(maxEntries) {}

    TSitemapDocument Read()
    {
        // A scan that stops before the root closes marks a sitemap damaged, unless it stopped
        // because the entry limit was hit.
        const bool complete = Scan();
        if (!complete && m_document.kind != TSitemapKind::NotSitemap && !m_document.entriesCut)
            m_document.damaged = true;
        // A document whose root was not urlset or sitemapindex leaves its kind NotSitemap, and
        // then no addresses are returned.
        if (m_document.kind == TSitemapKind::NotSitemap)
            m_document.locations.clear();
        return std::move(m_document);
    }

private:
    // Deeper nesting fails the scan, which bounds the depth the reader follows in a hostile file.
    static constexpr std::size_t kMaxDepth = 64;

    // True when the root element closed; false at the first fault.
    bool Scan()
    {
        std::size_t at = 0;
        while (at < m_text.size()) {
            // No further "<": the text left is trailing character data, and the answer is only
            // whether the root already closed.
            const std::size_t open = m_text.find('<', at);
            if (open == std::string_view::npos)
                return m_rootClosed;
            // Character data counts only inside a loc element; a bad reference spoils the current
            // address but does not stop the scan.
            if (m_inLocation && !AppendCharacterData(m_text.substr(at, open - at), m_location))
                m_badLocation = true;
            const std::string_view rest = m_text.substr(open);
            std::size_t end = std::string_view::npos;
            if (StartsWith(rest, "<!--")) {
                // end is moved onto the final ">" of "-->", as for every branch, so at = end + 1
                // resumes just after the markup.
                end = m_text.find("-->", open + 4);
                if (end != std::string_view::npos)
                    end += 2;
            } else if (StartsWith(rest, "<![CDATA[")) {
                end = m_text.find("]]>", open + 9);
                if (end == std::string_view::npos)
                    return false;
                // CDATA goes into the address as it stands, with no references expanded.
                if (m_inLocation)
                    m_location.append(m_text.substr(open + 9, end - open - 9));
                end += 2;
            } else if (StartsWith(rest, "<!DOCTYPE")) {
                end = DoctypeEnd(m_text, open + 9);
            } else if (StartsWith(rest, "<?")) {
                // Processing instructions, the XML declaration among them, are skipped to their
                // "?>".
                end = m_text.find("?>", open + 2);
                if (end != std::string_view::npos)
                    ++end;
            } else if (StartsWith(rest, "</")) {
                end = m_text.find('>', open + 2);
                // A missing ">" or a close that does not match the open element ends the scan.
                if (end == std::string_view::npos || !EndTag(Trimmed(m_text.substr(open + 2, end - open - 2))))
                    return false;
            } else {
                end = TagEnd(m_text, open + 1);
                if (end == std::string_view::npos)
                    return false;
                const std::string_view tag = m_text.substr(open + 1, end - open - 1);
                // The last character before ">" being "/" marks an empty element, which opens and
                // closes at once.
                if (!StartTag(tag, !tag.empty() && tag.back() == '/'))
                    return false;
            }
            if (end == std::string_view::npos)
                return false;
            // Once one entry past the limit was met, nothing more is read and the scan counts as
            // complete, so the document is not marked damaged.
            if (m_document.entriesCut)
                return true;
            at = end + 1;
            // Anything after the root's close, even more markup, is ignored.
            if (m_rootClosed)
                return true;  // what follows the root is not read
        }
        return m_rootClosed;
    }

    bool StartTag(std::string_view tag, bool empty)
    {
        const std::string_view name = TagName(tag);
        // An empty name ("< url>") fails, and so does any tag inside a loc, which leaves that
        // address unread and ends the scan.
        if (name.empty() || m_inLocation)
            return false;  // markup inside an address is no address
        // At depth 0 the element is the root: a second root fails, and its name alone decides the
        // document's kind.
        if (m_depth == 0) {
            if (m_rootSeen)
                return false;
            m_rootSeen = true;
            if (name == "urlset")
                m_document.kind = TSitemapKind::Pages;
            else if (name == "sitemapindex")
                m_document.kind = TSitemapKind::Index;
            else
                return false;
        }
        if (m_depth >= kMaxDepth)
            return false;
        // Only the first three names are kept: they are enough to find urlset > url > loc or
        // sitemapindex > sitemap > loc, and deeper close tags are not checked against anything.
        if (m_depth < 3)
            m_path[m_depth] = name;
        if (empty) {
            // An empty element at depth 0 is the whole root: "<urlset/>" gives a Pages document
            // with no entries that still counts as complete.
            m_rootClosed = m_depth == 0;
            return true;
        }
        ++m_depth;
        // Depth counts after the increment: "<urlset><url><loc>" brings it to 1, 2 and then 3, and
        // the entry name checked at depth 1 depends on the root's kind.
        if (m_depth == 3 && name == "loc" && m_path[1] == EntryName()) {
            m_inLocation = true;
            m_badLocation = false;
            m_location.clear();
        }
        return true;
    }

    bool EndTag(std::string_view name)
    {
        // A close with nothing open fails; at the first three levels the name must match the one
        // recorded when the element opened.
        if (m_depth == 0 || (m_depth <= 3 && name != m_path[m_depth - 1]))
            return false;
        --m_depth;
        // Tags are refused inside a loc, so the close met while in one is always the loc's own.
        if (m_inLocation) {
            m_inLocation = false;
            TakeLocation();
        }
        m_rootClosed = m_depth == 0;
        return true;
    }

    std::string_view EntryName() const { return m_document.kind == TSitemapKind::Index ? "sitemap" : "url"; }

    void TakeLocation()
    {
        const std::string_view location = Trimmed(m_location);
        // Addresses that are spoilt, blank after trimming or over kSitemapMaxLocation are counted
        // as left out, not cut.
        if (m_badLocation || location.empty() || location.size() > kSitemapMaxLocation) {
            ++m_document.leftOut;
            return;
        }
        // entriesCut is set only when one more valid entry arrives after the limit: with a limit
        // of 2 and exactly 2 entries, nothing is cut.
        if (m_document.locations.size() >= m_maxEntries) {
            m_document.entriesCut = true;
            return;
        }
        m_document.locations.emplace_back(location);
    }

    std::string_view m_text;
    const std::size_t m_maxEntries;
    TSitemapDocument m_document;
    // Views into m_text, which the reader borrows: the text must outlive the reader.
    std::string_view m_path[3];  // the names of the first three open elements
    std::size_t m_depth = 0;
    bool m_rootSeen = false;
    bool m_rootClosed = false;
    bool m_inLocation = false;
    bool m_badLocation = false;
    std::string m_location;
};

// One address a line; lines that are not http or https addresses are left out.
TSitemapDocument ReadTextSitemap(std::string_view text, std::size_t maxEntries)
{
    TSitemapDocument document;
    document.kind = TSitemapKind::Pages;
    while (!text.empty()) {
        // A "\r\n" pair splits into one line and an empty one, which the loop skips.
        const std::size_t end = text.find_first_of("\r\n");
        const std::string_view line = Trimmed(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty())
            continue;
        // Only whole-line http or https addresses within the length limit and without a space or
        // tab are taken; any other non-empty line is counted as left out.
        const bool address = (StartsWith(line, "http://") || StartsWith(line, "https://")) &&
                             line.size() <= kSitemapMaxLocation && line.find_first_of(" \t") == std::string_view::npos;
        if (!address) {
            ++document.leftOut;
            continue;
        }
        if (document.locations.size() >= maxEntries) {
            document.entriesCut = true;
            break;
        }
        document.locations.emplace_back(line);
    }
    // Text with no usable address is no sitemap, unless a limit of 0 cut its first one off.
    if (document.locations.empty() && !document.entriesCut)
        document.kind = TSitemapKind::NotSitemap;
    return document;
}

}  // namespace

TSitemapDocument ReadSitemap(std::string_view text, std::size_t maxEntries)
{
    // These three leading bytes, when present, are dropped before the kind of text is chosen.
    if (StartsWith(text, "\xEF\xBB\xBF"))
        text.remove_prefix(3);
    const std::string_view start = Trimmed(text);
    // The XML reader gets the untrimmed text: leading whitespace is character data outside any
    // entry and is ignored.
    if (!start.empty() && start.front() == '<')
        return TXmlSitemapReader(text, maxEntries).Read();
    return ReadTextSitemap(text, maxEntries);
}

}  // namespace skiffmark
