// Why the scans give what the patterns give: a tag pattern is "<", a name,
// one blank, then at least one byte other than NUL and ">", lazily, up to
// ">". So a tag opening at some "<" ends at the first ">" after its blank, and
// fails when a NUL or the end of the text comes first; every opening before
// that NUL fails the same way, so the scan goes on after it. A later tag that
// occurs inside a kept one ends at the same ">" (a tag holds one), so it is
// one of that tag's tails.
//
// Why they stay linear: the next ">" and the next NUL are each searched for
// once over any stretch of the text and remembered, never once per opening;
// a tag is looked up among the kept ones by reading each of its bytes once
// (KeptTags.h).
#include "core/crawl/TagScanner.h"

#include "core/crawl/KeptTags.h"
#include "core/text/StringUtil.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <unordered_set>

namespace skiffmark {

namespace {

constexpr std::string_view kTagBody = R"(([\x01-\x3D]|[\x3F-\xFF]))";

bool IsTagBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsAsciiLetterOrDigit(char c)
{
    return IsAsciiLetter(c) || (c >= '0' && c <= '9');
}

struct TTagNames {
    std::string_view names[2];
    int count;
};

TTagNames NamesOf(TTagKind kind)
{
    switch (kind) {
    case TTagKind::Link: return {{"link", {}}, 1};
    case TTagKind::Anchor: return {{"a", {}}, 1};
    case TTagKind::Frame: return {{"iframe", "frame"}, 2};
    case TTagKind::Image: return {{"img", {}}, 1};
    case TTagKind::Area: return {{"area", {}}, 1};
    case TTagKind::Script: return {{"script", {}}, 1};
    case TTagKind::Form: return {{"form", {}}, 1};
    case TTagKind::Base: return {{"base", {}}, 1};
    case TTagKind::Source: return {{"source", {}}, 1};
    case TTagKind::Video: return {{"video", {}}, 1};
    }
    return {{"a", {}}, 1};
}

// Where the body of a tag opening at at begins ("<" + name + blank); 0 when
// no opening of these names is there.
std::size_t BodyStart(std::string_view text, std::size_t at, const TTagNames &names)
{
    if (at + 1 >= text.size())
        return 0;
    const char first = ToLowerAscii(text[at + 1]);
    for (int i = 0; i < names.count; ++i) {
        const std::string_view name = names.names[i];
        if (name.front() != first)
            continue;
        const std::size_t blank = at + 1 + name.size();
        if (blank < text.size() && EqualsIgnoringCase(text.substr(at + 1, name.size()), name) &&
            IsTagBlank(text[blank]))
            return blank + 1;
    }
    return 0;
}

// Counts what a scan examines and ends it when its budget is spent or a stop
// is requested: both are looked at every kCheckInterval bytes, and whenever
// the scan asks (after every tag found).
class TScanMeter {
public:
    static constexpr std::uint64_t kCheckInterval = 64 * 1024;

    TScanMeter(const TBudget &budget, const TStopCheck &stop) : m_budget(budget), m_stop(stop) {}

    // Counts bytes; false once the scan has to end.
    bool Examined(std::uint64_t bytes)
    {
        m_examined += bytes;
        if (m_examined - m_checkedAt >= kCheckInterval)
            return Check();
        return !Ended();
    }
    // Looks at the budget and the stop request now; false once the scan has to end.
    bool Check()
    {
        m_checkedAt = m_examined;
        if (!m_timedOut && !m_stopped) {
            if (m_stop && m_stop())
                m_stopped = true;
            else if (m_budget.Spent())
                m_timedOut = true;
        }
        return !Ended();
    }
    bool Ended() const { return m_timedOut || m_stopped; }
    void Report(TTagScan &scan) const
    {
        scan.timedOut = m_timedOut;
        scan.stopped = m_stopped;
        scan.bytesExamined = m_examined;
    }

private:
    const TBudget &m_budget;
    const TStopCheck &m_stop;
    std::uint64_t m_examined = 0;
    std::uint64_t m_checkedAt = 0;
    bool m_timedOut = false;
    bool m_stopped = false;
};

// The first ">" at or after a place, unless a NUL comes first. The next ">"
// and the next NUL found are remembered: places asked about only move
// forward, so each byte is searched for each of the two at most once.
class TTagEndFinder {
public:
    TTagEndFinder(std::string_view text, TScanMeter &meter) : m_text(text), m_meter(meter) {}

    // The ">" ending a tag whose body begins at from; npos when a NUL or the
    // end of the text comes first, with the place of that NUL (or the text's
    // size) in deadEnd.
    std::size_t TagEnd(std::size_t from, std::size_t &deadEnd)
    {
        const std::size_t closer = Next(m_closer, '>', from);
        const std::size_t nul = Next(m_nul, '\0', from);
        if (nul < closer || closer == m_text.size()) {
            deadEnd = std::min(nul, m_text.size());
            return std::string_view::npos;
        }
        return closer;
    }

private:
    // The first wanted byte at or after from (the text's size when none),
    // searched again only when the one remembered lies before from.
    std::size_t Next(std::size_t &remembered, char wanted, std::size_t from)
    {
        if (m_searched[wanted == '>'] && remembered >= from)
            return remembered;
        m_searched[wanted == '>'] = true;
        if (from >= m_text.size()) {
            remembered = m_text.size();
            return remembered;
        }
        const void *found = std::memchr(m_text.data() + from, wanted, m_text.size() - from);
        remembered = found ? static_cast<std::size_t>(static_cast<const char *>(found) - m_text.data()) : m_text.size();
        m_meter.Examined(std::min(remembered + 1, m_text.size()) - from);
        return remembered;
    }

    std::string_view m_text;
    TScanMeter &m_meter;
    std::size_t m_closer = 0;
    std::size_t m_nul = 0;
    bool m_searched[2] = {false, false};
};

// The occurrences of a lower-case name in a text, in order, letter case
// ignored. The next place of each case of the name's first letter is
// remembered between occurrences, so each byte is searched once for each.
class TNameFinder {
public:
    TNameFinder(std::string_view text, std::string_view lowerName) : m_text(text), m_name(lowerName)
    {
        m_variants[0] = lowerName.front();
        m_variants[1] = ToUpperAscii(lowerName.front());
        m_variantCount = m_variants[0] == m_variants[1] ? 1 : 2;
    }

    std::size_t Next(std::size_t from)
    {
        while (from + m_name.size() <= m_text.size()) {
            std::size_t hit = std::string_view::npos;
            for (int v = 0; v < m_variantCount; ++v) {
                if (!m_searched[v] || (m_next[v] != std::string_view::npos && m_next[v] < from)) {
                    const void *found = std::memchr(m_text.data() + from, m_variants[v], m_text.size() - from);
                    m_next[v] = found ? static_cast<std::size_t>(static_cast<const char *>(found) - m_text.data())
                                      : std::string_view::npos;
                    m_examined += (m_next[v] == std::string_view::npos ? m_text.size() : m_next[v] + 1) - from;
                    m_searched[v] = true;
                }
                hit = std::min(hit, m_next[v]);
            }
            if (hit == std::string_view::npos || hit + m_name.size() > m_text.size())
                return std::string_view::npos;
            m_examined += m_name.size();
            if (EqualsIgnoringCase(m_text.substr(hit + 1, m_name.size() - 1), m_name.substr(1)))
                return hit;
            from = hit + 1;
        }
        return std::string_view::npos;
    }
    std::uint64_t Examined() const { return m_examined; }

private:
    std::string_view m_text;
    std::string_view m_name;
    char m_variants[2];
    int m_variantCount = 1;
    std::size_t m_next[2] = {0, 0};
    bool m_searched[2] = {false, false};
    std::uint64_t m_examined = 0;
};

}  // namespace

std::string TagPattern(TTagKind kind)
{
    static const char *const kNamePatterns[] = {"link",   "a",    "i?frame", "img",    "area",
                                                "script", "form", "base",    "source", "video"};
    const std::string name = kNamePatterns[static_cast<int>(kind)];
    return "(?i-g)(<" + name + R"(\s)" + std::string(kTagBody) + "+>)";
}

std::string MetaPattern(std::string_view attributeName, std::string_view attributeValue)
{
    return R"((?i-g)(<meta\s)" + std::string(kTagBody) + "*?" + std::string(attributeName) + "=\"" +
           std::string(attributeValue) + "\"" + std::string(kTagBody) + "*?>)";
}

std::string XmlElementPattern(std::string_view elementName)
{
    return "(?i-g)(<" + std::string(elementName) + ">" + std::string(kTagBody) + "+</" + std::string(elementName) +
           ">)";
}

TTagOpenings::TTagOpenings(std::string_view text)
{
    std::size_t from = 0;
    while (from + 1 < text.size()) {
        const void *found = std::memchr(text.data() + from, '<', text.size() - 1 - from);
        if (!found)
            break;
        const auto open = static_cast<std::size_t>(static_cast<const char *>(found) - text.data());
        m_bytesExamined += open + 2 - from;
        const char letter = ToLowerAscii(text[open + 1]);
        if (letter >= 'a' && letter <= 'z')
            m_byLetter[static_cast<std::size_t>(letter - 'a')].push_back(static_cast<std::uint32_t>(open));
        from = open + 1;
    }
    m_bytesExamined += text.size() - std::min(from, text.size());
}

namespace {

// Texts longer than this are read up to it: places are kept in 32 bits.
constexpr std::size_t kLongestText = std::numeric_limits<std::uint32_t>::max();

// The next "<" at or after a place where a tag of the names may open: from
// the openings filed under the names' first letters, or by searching.
class TOpeningCursor {
public:
    TOpeningCursor(std::string_view text, const TTagNames &names, const TTagOpenings *openings, TScanMeter &meter)
        : m_text(text), m_meter(meter)
    {
        if (!openings)
            return;
        for (int i = 0; i < names.count; ++i) {
            const auto &list = openings->Of(names.names[i].front());
            if (m_listCount == 0 || m_lists[0] != &list)
                m_lists[m_listCount++] = &list;
        }
    }

    std::size_t Next(std::size_t from)
    {
        if (m_listCount == 0) {
            if (from >= m_text.size())
                return std::string_view::npos;
            const void *found = std::memchr(m_text.data() + from, '<', m_text.size() - from);
            const std::size_t open = found ? static_cast<std::size_t>(static_cast<const char *>(found) - m_text.data())
                                           : std::string_view::npos;
            m_meter.Examined((found ? open + 1 : m_text.size()) - from);
            return open;
        }
        std::size_t best = std::string_view::npos;
        for (int i = 0; i < m_listCount; ++i) {
            const auto &list = *m_lists[i];
            std::size_t &at = m_at[i];
            const std::size_t first = at;
            while (at < list.size() && list[at] < from)
                ++at;
            m_meter.Examined(at - first + 1);
            if (at < list.size())
                best = std::min<std::size_t>(best, list[at]);
        }
        return best;
    }

private:
    std::string_view m_text;
    TScanMeter &m_meter;
    const std::vector<std::uint32_t> *m_lists[2] = {nullptr, nullptr};
    std::size_t m_at[2] = {0, 0};
    int m_listCount = 0;
};

}  // namespace

TTagScan FindTags(std::string_view text, TTagKind kind, const TBudget &budget, const TTagOpenings *openings,
                  const TStopCheck &stop)
{
    text = text.substr(0, kLongestText);
    const TTagNames names = NamesOf(kind);
    TTagScan scan;
    TScanMeter meter(budget, stop);
    TKeptTags kept(text);
    TTagEndFinder ends(text, meter);
    TOpeningCursor cursor(text, names, openings, meter);
    std::size_t from = 0;
    while (from < text.size() && !meter.Ended()) {
        const std::size_t open = cursor.Next(from);
        if (open == std::string_view::npos)
            break;
        const std::size_t body = BodyStart(text, open, names);
        meter.Examined(2 + (body > open ? body - open : 0));
        if (body == 0) {
            from = open + 1;
            continue;
        }
        std::size_t deadEnd = 0;
        const std::size_t end = body < text.size() ? ends.TagEnd(body, deadEnd) : std::string_view::npos;
        if (end == std::string_view::npos) {
            from = std::max(body, deadEnd) + 1;
            continue;
        }
        if (end == body) {  // a tag needs one byte between its blank and ">"
            from = open + 1;
            continue;
        }
        std::uint64_t compared = 0;
        const bool newTag = kept.Keep(open, end + 1, compared);
        meter.Examined(compared);
        if (newTag)
            scan.tags.push_back(text.substr(open, end + 1 - open));
        from = end + 1;
        meter.Check();
    }
    meter.Report(scan);
    return scan;
}

namespace {

// Whether "style=" (any case) occurs in the tag: each "=" is searched for
// once and the five bytes before it compared.
bool HoldsStyleAttribute(std::string_view tag, TScanMeter &meter)
{
    constexpr std::string_view kStyle = "style";
    std::size_t from = 0;
    while (from < tag.size()) {
        const void *found = std::memchr(tag.data() + from, '=', tag.size() - from);
        if (!found) {
            meter.Examined(tag.size() - from);
            return false;
        }
        const auto equals = static_cast<std::size_t>(static_cast<const char *>(found) - tag.data());
        meter.Examined(equals + 1 - from + kStyle.size());
        if (equals >= kStyle.size() && EqualsIgnoringCase(tag.substr(equals - kStyle.size(), kStyle.size()), kStyle))
            return true;
        from = equals + 1;
    }
    return false;
}

}  // namespace

TTagScan FindStyledTags(std::string_view text, const TBudget &budget, const TStopCheck &stop)
{
    text = text.substr(0, kLongestText);
    TTagScan scan;
    TScanMeter meter(budget, stop);
    TKeptTags kept(text);
    TTagEndFinder ends(text, meter);
    std::size_t from = 0;
    while (from + 1 < text.size() && !meter.Ended()) {
        const void *found = std::memchr(text.data() + from, '<', text.size() - 1 - from);
        if (!found) {
            meter.Examined(text.size() - from);
            break;
        }
        const auto open = static_cast<std::size_t>(static_cast<const char *>(found) - text.data());
        meter.Examined(open + 2 - from);
        if (!IsAsciiLetter(text[open + 1])) {
            from = open + 1;
            continue;
        }
        std::size_t deadEnd = 0;
        const std::size_t end = ends.TagEnd(open + 1, deadEnd);
        if (end == std::string_view::npos) {
            from = std::max(open + 1, deadEnd) + 1;
            continue;
        }
        // A tag inside this one ends at the same ">": it is one of its tails.
        from = end + 1;
        const std::string_view tag = text.substr(open, end + 1 - open);
        if (!HoldsStyleAttribute(tag, meter))
            continue;
        std::uint64_t compared = 0;
        if (kept.Keep(open, end + 1, compared))
            scan.tags.push_back(tag);
        meter.Examined(compared);
        meter.Check();
    }
    meter.Report(scan);
    return scan;
}

TTagScan FindStyleBlocks(std::string_view text, const TBudget &budget, const TStopCheck &stop)
{
    TTagScan scan;
    TScanMeter meter(budget, stop);
    TNameFinder openings(text, "<style");
    TNameFinder closings(text, "</style");
    std::uint64_t counted = 0;
    const auto countFinders = [&] {
        const std::uint64_t examined = openings.Examined() + closings.Examined();
        meter.Examined(examined - counted);
        counted = examined;
    };
    std::size_t from = 0;
    while (from < text.size() && !meter.Ended()) {
        const std::size_t open = openings.Next(from);
        countFinders();
        if (open == std::string_view::npos)
            break;
        const std::size_t afterName = open + 6;
        if (afterName >= text.size())
            break;
        const char next = text[afterName];
        if (!IsTagBlank(next) && next != '>' && next != '/') {
            from = open + 1;
            continue;
        }
        const std::size_t tagEnd = text.find('>', afterName);
        meter.Examined((tagEnd == std::string_view::npos ? text.size() : tagEnd + 1) - afterName);
        if (tagEnd == std::string_view::npos)
            break;
        const std::size_t content = tagEnd + 1;
        const std::size_t close = content < text.size() ? closings.Next(content) : std::string_view::npos;
        countFinders();
        const std::size_t contentEnd = close == std::string_view::npos ? text.size() : close;
        meter.Examined(contentEnd - content);
        if (contentEnd > content)
            scan.tags.push_back(text.substr(content, contentEnd - content));
        from = close == std::string_view::npos ? text.size() : close + 7;
        meter.Check();
    }
    meter.Report(scan);
    return scan;
}

TTagScan FindXmlElements(std::string_view text, std::string_view elementName, const TBudget &budget,
                         const TStopCheck &stop)
{
    TTagScan scan;
    TScanMeter meter(budget, stop);
    TTagEndFinder ends(text, meter);
    // Two equal elements are the only way one can lie inside another.
    std::unordered_set<std::string_view> kept;
    const std::size_t openingLength = elementName.size() + 2;  // "<name>"
    const std::size_t closingLength = elementName.size() + 3;  // "</name>"
    std::size_t from = 0;
    while (from < text.size() && !meter.Ended()) {
        const void *found = std::memchr(text.data() + from, '<', text.size() - from);
        if (!found) {
            meter.Examined(text.size() - from);
            break;
        }
        const auto open = static_cast<std::size_t>(static_cast<const char *>(found) - text.data());
        meter.Examined(open + 1 - from + openingLength);
        const std::size_t content = open + openingLength;
        if (content > text.size() || text[content - 1] != '>' ||
            !EqualsIgnoringCase(text.substr(open + 1, elementName.size()), elementName)) {
            from = open + 1;
            continue;
        }
        std::size_t deadEnd = 0;
        const std::size_t end = content < text.size() ? ends.TagEnd(content, deadEnd) : std::string_view::npos;
        if (end == std::string_view::npos) {
            from = std::max(content, deadEnd) + 1;
            continue;
        }
        const std::size_t closing = end + 1 - closingLength;
        if (end + 1 < content + closingLength + 1 || text[closing] != '<' || text[closing + 1] != '/' ||
            !EqualsIgnoringCase(text.substr(closing + 2, elementName.size()), elementName)) {
            from = open + 1;
            continue;
        }
        const std::string_view element = text.substr(open, end + 1 - open);
        meter.Examined(2 * element.size());  // hashed, and compared when an equal one is kept
        if (kept.insert(element).second)
            scan.tags.push_back(element);
        from = end + 1;
        meter.Check();
    }
    meter.Report(scan);
    return scan;
}

TTagScan ScanMetaTag(std::string_view attributeName, std::string_view attributeValue, std::string_view text,
                     const TBudget &budget, const TStopCheck &stop)
{
    const std::string wanted = std::string(attributeName) + "=\"" + std::string(attributeValue) + "\"";
    const TTagNames meta = {{"meta", {}}, 1};
    TTagScan scan;
    TScanMeter meter(budget, stop);
    TTagEndFinder ends(text, meter);
    std::size_t from = 0;
    while (from < text.size() && !meter.Ended()) {
        const void *found = std::memchr(text.data() + from, '<', text.size() - from);
        if (!found) {
            meter.Examined(text.size() - from);
            break;
        }
        const auto open = static_cast<std::size_t>(static_cast<const char *>(found) - text.data());
        const std::size_t body = BodyStart(text, open, meta);
        meter.Examined(open + 1 - from + 2 + (body > open ? body - open : 0));
        if (body == 0) {
            from = open + 1;
            continue;
        }
        std::size_t deadEnd = 0;
        const std::size_t end = body < text.size() ? ends.TagEnd(body, deadEnd) : std::string_view::npos;
        if (end == std::string_view::npos) {
            from = std::max(body, deadEnd) + 1;
            continue;
        }
        TNameFinder finder(text.substr(body, end - body), wanted);
        const bool holds = finder.Next(0) != std::string_view::npos;
        meter.Examined(finder.Examined());
        if (holds) {
            scan.tags.push_back(text.substr(open, end + 1 - open));
            break;
        }
        from = end + 1;  // a later opening before this ">" sees less of the same tag
    }
    meter.Report(scan);
    return scan;
}

std::string FindMetaTag(std::string_view attributeName, std::string_view attributeValue, std::string_view text)
{
    const TTagScan scan = ScanMetaTag(attributeName, attributeValue, text, TBudget(0));
    return scan.tags.empty() ? std::string() : std::string(scan.tags.front());
}

std::vector<std::string> ExtractAttributeValues(std::string_view attributeName, std::string_view tag,
                                                std::uint64_t *bytesExamined)
{
    std::vector<std::string> values;
    if (attributeName.empty() || tag.empty())
        return values;
    TNameFinder names(tag, attributeName);
    // Where each terminator was last found: values only move forward.
    std::size_t unquotedEnd = 0;
    bool unquotedSearched = false;
    std::array<std::size_t, 256> delimiterAt{};
    std::array<bool, 256> delimiterSearched{};
    std::uint64_t examined = 0;
    const std::uint64_t valueBytesAllowed = static_cast<std::uint64_t>(tag.size()) * kValueBytesPerTagByte;
    std::uint64_t valueBytes = 0;
    std::size_t found = names.Next(0);
    while (found != std::string_view::npos) {
        const std::size_t afterName = found + attributeName.size();
        if (afterName < tag.size()) {
            const char first = ToLowerAscii(tag[afterName]);
            std::size_t valueStart = afterName;
            std::size_t valueEnd = std::string_view::npos;
            if (first == '/' || IsAsciiLetterOrDigit(first)) {
                if (!unquotedSearched || (unquotedEnd != std::string_view::npos && unquotedEnd < valueStart)) {
                    unquotedEnd = tag.find_first_of(" \"'>", valueStart);
                    examined += (unquotedEnd == std::string_view::npos ? tag.size() : unquotedEnd + 1) - valueStart;
                    unquotedSearched = true;
                }
                valueEnd = unquotedEnd;
            } else {
                valueStart = afterName + 1;
                const auto delimiter = static_cast<unsigned char>(tag[afterName]);
                std::size_t &at = delimiterAt[delimiter];
                if (!delimiterSearched[delimiter] || (at != std::string_view::npos && at < valueStart)) {
                    at = tag.find(tag[afterName], valueStart);
                    examined += (at == std::string_view::npos ? tag.size() : at + 1) - std::min(valueStart, tag.size());
                    delimiterSearched[delimiter] = true;
                }
                valueEnd = at;
            }
            if (valueEnd == std::string_view::npos)
                valueEnd = tag.size();
            valueStart = std::min(valueStart, valueEnd);
            valueBytes += valueEnd - valueStart;
            if (valueBytes > valueBytesAllowed)
                break;
            examined += valueEnd - valueStart;
            values.emplace_back(tag.substr(valueStart, valueEnd - valueStart));
        }
        // The occurrence's first two characters go, so it is not found again.
        found = names.Next(found + 2);
    }
    if (bytesExamined)
        *bytesExamined += examined + names.Examined();
    return values;
}

std::string XmlElementAsAnchor(std::string_view match, std::string_view elementName)
{
    const std::string opening = "<" + std::string(elementName) + ">";
    const std::string closing = "</" + std::string(elementName) + ">";
    const std::size_t openAt = match.find(opening);
    const std::size_t closeAt = match.find(closing);
    if (openAt != 0 || closeAt == std::string_view::npos || closeAt < elementName.size() + 3)
        return {};
    const std::string_view content = match.substr(opening.size(), closeAt - opening.size());
    return "<a href=\"" + std::string(content) + "\">";
}

}  // namespace skiffmark
