/*
 * Parses a robots.txt body into groups of user-agent tokens, rules and crawl delays, plus a list
 * of sitemaps with no repeats. ParseRobotsFile first uses ReadPart to cut the body to the read
 * limit and strip a byte order mark. It then splits the text at CR, LF or CR LF, turns each line
 * into a field and value with ReadLine, and feeds them in order to one TRobotsFileReader. The
 * reader's m_groupHasMembers flag carries state from line to line and decides whether a user-agent
 * line extends the current group or opens a new one. Take moves the built file out, so it is
 * called once, after the last line.
 */
#include "core/crawl/RobotsFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace skiffmark {

namespace {

enum class TRobotsField {
    Unknown,
    UserAgent,
    Allow,
    Disallow,
    CrawlDelay,
    Sitemap
};

struct TRobotsLine {
    TRobotsField field = TRobotsField::Unknown;
    std::string_view value;
    std::string_view text;  // the line without comment and outer blanks
};

bool IsBlank(char c)
{
    // CR and LF are left out because ParseRobotsFile has already split the lines at them.
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    // The four-iterator std::equal returns false for ranges of different length, and only ASCII
    // letters are folded.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

TRobotsField FieldNamed(std::string_view name)
{
    struct TFieldName {
        std::string_view name;
        TRobotsField field;
    };
    static constexpr TFieldName kFields[] = {
        {"user-agent", TRobotsField::UserAgent}, {"allow", TRobotsField::Allow},
        {"disallow", TRobotsField::Disallow},    {"crawl-delay", TRobotsField::CrawlDelay},
        {"sitemap", TRobotsField::Sitemap},
    };
    // Names must match whole, so "allowed" or "user-agent2" stay Unknown.
    for (const auto &known : kFields) {
        if (EqualsIgnoringCase(name, known.name))
            return known.field;
    }
    return TRobotsField::Unknown;
}

TRobotsLine ReadLine(std::string_view line)
{
    TRobotsLine result;
    // With no '#', comment is npos and substr keeps the whole line; a '#' inside a value, such as
    // a URL fragment, also ends the line.
    const std::size_t comment = line.find('#');
    result.text = Trimmed(line.substr(0, comment));
    const std::size_t colon = result.text.find(':');
    if (colon != std::string_view::npos) {
        result.field = FieldNamed(Trimmed(result.text.substr(0, colon)));
        result.value = Trimmed(result.text.substr(colon + 1));
        return result;
    }
    // "disallow /private": a forgotten colon is read as the writer meant it,
    // but only for the known fields, so that other text stays ignored.
    const auto blank = std::find_if(result.text.begin(), result.text.end(), IsBlank);
    // A single word with neither colon nor blank gets no field and is ignored.
    if (blank == result.text.end())
        return result;
    const auto nameLength = static_cast<std::size_t>(blank - result.text.begin());
    result.field = FieldNamed(result.text.substr(0, nameLength));
    // Only the first blank splits, so "disallow /a b" gives the value "/a b".
    result.value = Trimmed(result.text.substr(nameLength));
    return result;
}

// The bytes that are read: the first RobotsFileReadLimit of them, without a
// line the limit cuts, and without a byte order mark, whole or cut short.
std::string_view ReadPart(std::string_view body)
{
    // The limit is 512000 bytes. If the byte just past it is CR or LF, the cut falls on a line end
    // and nothing more is dropped; otherwise the text is cut back to its last CR or LF, and to
    // nothing if it has none.
    if (body.size() > RobotsFileReadLimit) {
        const char next = body[RobotsFileReadLimit];
        body = body.substr(0, RobotsFileReadLimit);
        if (next != '\n' && next != '\r') {
            const std::size_t lastEnd = body.find_last_of("\r\n");
            body = lastEnd == std::string_view::npos ? std::string_view() : body.substr(0, lastEnd + 1);
        }
    }
    // The longest mark is tried first so that a whole mark is not mistaken for its shorter prefix,
    // and the break removes at most one mark.
    for (const std::string_view mark : {"\xEF\xBB\xBF", "\xEF\xBB", "\xEF"}) {
        if (body.starts_with(mark)) {
            body.remove_prefix(mark.size());
            break;
        }
    }
    return body;
}

// Rules without a leading "/" or "*" ("Disallow: private/") are taken from
// the root, as their writers mean.
std::string_view PatternText(std::string_view value, std::string &buffer)
{
    // The returned view may point into buffer, so the caller's buffer must outlive its use; for
    // example, "private/" becomes "/private/".
    if (value.empty() || value.front() == '/' || value.front() == '*')
        return value;
    buffer = "/";
    buffer += value;
    return buffer;
}

class TRobotsFileReader {
public:
    void Read(TRobotsLine line, std::size_t lineNumber)
    {
        switch (line.field) {
        case TRobotsField::UserAgent: UserAgent(line.value); break;
        case TRobotsField::Allow:
        case TRobotsField::Disallow: Rule(line, lineNumber); break;
        case TRobotsField::CrawlDelay: CrawlDelay(line.value); break;
        case TRobotsField::Sitemap: Sitemap(line.value); break;
        case TRobotsField::Unknown: break;  // other records do not end a group's user-agent lines
        }
    }

    TRobotsFile Take() { return std::move(m_file); }

private:
    void UserAgent(std::string_view value)
    {
        // Consecutive user-agent lines name one group; one after a member
        // line starts the next.
        if (m_file.groups.empty() || m_groupHasMembers) {
            m_file.groups.emplace_back();
            m_groupHasMembers = false;
        }
        // A value starting with "*" gives "*" whatever follows ("*bot" gives "*"). A value such as
        // "/bot" gives an empty token, so the line adds no agent but still opens or extends a
        // group.
        const std::string_view token = value.starts_with('*') ? value.substr(0, 1) : RobotsProductToken(value);
        if (!token.empty())
            m_file.groups.back().agents.emplace_back(token);
    }

    void Rule(const TRobotsLine &line, std::size_t lineNumber)
    {
        if (m_file.groups.empty())
            return;  // outside every group
        // This is set before the empty check, so a bare "Disallow:" still ends the run of
        // user-agent lines and the next user-agent line starts a new group.
        m_groupHasMembers = true;
        if (line.value.empty())
            return;  // matches nothing
        std::string buffer;
        TRobotsRule rule;
        rule.allow = line.field == TRobotsField::Allow;
        // buffer lives to the end of this scope, past the pattern constructor that reads from it.
        rule.pattern = TRobotsPattern(PatternText(line.value, buffer));
        // TRobotsRules::For sorts merged rules by this number, and a verdict reports it for the
        // deciding rule.
        rule.line = lineNumber;
        rule.text = std::string(line.text);
        m_file.groups.back().rules.push_back(std::move(rule));
    }

    void CrawlDelay(std::string_view value)
    {
        if (m_file.groups.empty())
            return;
        m_groupHasMembers = true;
        const auto seconds = ParseCrawlDelay(value);
        auto &delay = m_file.groups.back().crawlDelay;
        // An invalid value still counts as a member line but leaves the delay as it is; after "5"
        // and then "2", the delay stays 5.
        if (seconds && (!delay || *seconds > *delay))
            delay = seconds;
    }

    void Sitemap(std::string_view value)
    {
        if (value.empty())
            return;
        auto &sitemaps = m_file.sitemaps;
        // Sitemaps belong to the whole file: they need no group and do not touch
        // m_groupHasMembers. Comparison is byte for byte, so values differing only in case are
        // both kept.
        if (std::find(sitemaps.begin(), sitemaps.end(), value) == sitemaps.end())
            sitemaps.emplace_back(value);
    }

    TRobotsFile m_file;
    bool m_groupHasMembers = false;
};

}  // namespace

std::string_view RobotsProductToken(std::string_view value)
{
    std::size_t length = 0;
    // Digits stop the token too, so "Bot2/1.0" gives "Bot".
    while (length < value.size()) {
        const char c = value[length];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == '_'))
            break;
        ++length;
    }
    return value.substr(0, length);
}

std::optional<double> ParseCrawlDelay(std::string_view value)
{
    const std::size_t dot = value.find('.');
    const std::string_view whole = value.substr(0, dot);
    const std::string_view fraction = dot == std::string_view::npos ? std::string_view() : value.substr(dot + 1);
    const auto allDigits = [](std::string_view digits) {
        return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    // This rejects empty text, a lone ".", signs, blanks, exponents and "1.2.3", whose fraction
    // part holds a second dot.
    if (whole.size() + fraction.size() == 0 || !allDigits(whole) || !allDigits(fraction))
        return std::nullopt;
    // from_chars reads "." whatever the process locale says.
    double seconds = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
    // A digit run beyond double's range comes back as an error or a non-finite value and gives
    // nothing.
    if (error != std::errc() || end != value.data() + value.size() || !std::isfinite(seconds))
        return std::nullopt;
    return seconds;
}

TRobotsFile ParseRobotsFile(std::string_view body)
{
    const std::string_view text = ReadPart(body);
    TRobotsFileReader reader;
    std::size_t lineNumber = 0;
    std::size_t begin = 0;
    // Text after the last line break is still read as a line, and an empty text yields no lines.
    while (begin < text.size()) {
        std::size_t end = text.find_first_of("\r\n", begin);
        if (end == std::string_view::npos)
            end = text.size();
        // Empty lines are numbered too, so rule line numbers count every line of the read text
        // from 1.
        reader.Read(ReadLine(text.substr(begin, end - begin)), ++lineNumber);
        // CR, LF and CR LF each end a line.
        begin = end + 1;
        // For "a\r\nb", end is 1 and begin 2 points at '\n', so begin moves to 3; "a\r\rb" instead
        // yields an empty second line.
        if (end < text.size() && text[end] == '\r' && begin < text.size() && text[begin] == '\n')
            ++begin;
    }
    return reader.Take();
}

}  // namespace skiffmark
