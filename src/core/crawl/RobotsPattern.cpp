#include "core/crawl/RobotsPattern.h"

#include "core/text/Cp1252.h"

namespace skiffmark {

namespace {

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// RFC 3986, section 2.3.
bool IsUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

// Bytes that a URL never carries as they are, and the pattern specials: a
// literal "*" or "$" of a path can only be named in a pattern as "%2A", "%24".
bool MustBeEncoded(unsigned char c)
{
    if (c <= 0x20 || c >= 0x7F)
        return true;
    switch (c) {
    case '"':
    case '<':
    case '>':
    case '\\':
    case '^':
    case '`':
    case '{':
    case '|':
    case '}':
    case '*':
    case '$': return true;
    default: return false;
    }
}

void AppendEscape(std::string &out, unsigned char byte)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    out.push_back('%');
    out.push_back(kHex[byte >> 4]);
    out.push_back(kHex[byte & 0x0F]);
}

bool IsAscii(std::string_view text)
{
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

}  // namespace

std::string RobotsNormalForm(std::string_view text)
{
    const std::string utf8 = IsAscii(text) ? std::string(text) : ToUtf8(text);
    std::string out;
    out.reserve(utf8.size() + utf8.size() / 4);
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte == '%') {
            const int high = i + 2 < utf8.size() ? HexValue(utf8[i + 1]) : -1;
            const int low = high >= 0 ? HexValue(utf8[i + 2]) : -1;
            if (low < 0) {
                AppendEscape(out, '%');
                continue;
            }
            const auto decoded = static_cast<unsigned char>(high * 16 + low);
            if (IsUnreserved(decoded))
                out.push_back(static_cast<char>(decoded));
            else
                AppendEscape(out, decoded);
            i += 2;
        } else if (MustBeEncoded(byte)) {
            AppendEscape(out, byte);
        } else {
            out.push_back(static_cast<char>(byte));
        }
    }
    return out;
}

TRobotsPattern::TRobotsPattern(std::string_view written)
{
    if (written.empty())
        return;
    // Only a final "$" anchors; elsewhere it is an ordinary character.
    if (written.back() == '$') {
        m_anchoredAtEnd = true;
        written.remove_suffix(1);
    }
    // Normalized as a whole first, so that bytes beyond ASCII read the same
    // way in every piece.
    const std::string utf8 = IsAscii(written) ? std::string(written) : ToUtf8(written);
    std::size_t begin = 0;
    for (;;) {
        const std::size_t star = utf8.find('*', begin);
        const std::string_view piece = std::string_view(utf8).substr(begin, star - begin);
        m_pieces.push_back(RobotsNormalForm(piece));
        m_length += m_pieces.back().size();
        if (star == std::string::npos)
            break;
        ++m_length;
        begin = star + 1;
    }
    if (m_anchoredAtEnd)
        ++m_length;
}

bool TRobotsPattern::Matches(std::string_view normalPath) const
{
    if (m_pieces.empty())
        return false;
    // Leftmost placement of each piece leaves the most room for the next one,
    // so no placement ever needs to be undone.
    if (!normalPath.starts_with(m_pieces.front()))
        return false;
    std::size_t position = m_pieces.front().size();
    if (m_pieces.size() == 1)
        return !m_anchoredAtEnd || position == normalPath.size();
    for (std::size_t i = 1; i + 1 < m_pieces.size(); ++i) {
        const std::size_t found = normalPath.find(m_pieces[i], position);
        if (found == std::string_view::npos)
            return false;
        position = found + m_pieces[i].size();
    }
    const std::string &last = m_pieces.back();
    if (m_anchoredAtEnd)
        return normalPath.size() - position >= last.size() && normalPath.ends_with(last);
    return normalPath.find(last, position) != std::string_view::npos;
}

}  // namespace skiffmark
