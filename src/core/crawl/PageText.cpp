// Pre-cleaning in one left-to-right pass instead of 255 passes over the page.
// The passes replace escapes in a fixed order of steps (code K, then the kind
// of escape); escapes never overlap, since their first character ("&", "%" or
// "\") appears nowhere else in any of them. So each escape is decoded as soon
// as it is complete at the end of the output, provided every character it is
// made of existed when its step ran: a character produced by a decoding
// carries the step that made it, and an escape whose step comes earlier than
// one of its characters stays as it is, as it would with the passes.
#include "crawl/PageText.h"

#include "text/HtmlEntities.h"
#include "text/StringUtil.h"

#include <cstdint>
#include <vector>

namespace skiffmark {

namespace {

// Step numbers: code * 8 + kind. The quote steps run at the end of every code.
enum TEscapeKind : int {
    kEntity = 1,
    kPercent = 2,
    kDecimal = 3,
    kDecimalTwoDigits = 4,
    kDecimalThreeDigits = 5,
    kSingleQuote = 6,
    kDoubleQuote = 7,
};

constexpr int Step(int code, int kind)
{
    return code * 8 + kind;
}

constexpr int kNoStep = 0;  // characters of the page itself
constexpr std::size_t kLongestEscape = 8;  // "&frac14;"

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsAlphanumeric(char c)
{
    return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

struct TEscape {
    std::size_t length = 0;  // characters at the end of the output
    int code = 0;
    int step = kNoStep;      // for quotes: filled in from the characters' steps
    bool rawByte = false;    // a %-escape gives the byte itself
};

class TPreCleaner {
public:
    explicit TPreCleaner(bool unescapeQuotes) : m_unescapeQuotes(unescapeQuotes) {}

    std::string Run(std::string_view text)
    {
        m_out.reserve(text.size());
        for (char c : text) {
            m_out.push_back(c);
            while (DecodeEscapeAtEnd()) {
            }
        }
        return std::move(m_out);
    }

private:
    // The step that made the character at position, kNoStep for page characters.
    int StepAt(std::size_t position) const
    {
        for (auto it = m_made.rbegin(); it != m_made.rend() && it->first >= position; ++it) {
            if (it->first == position)
                return it->second;
        }
        return kNoStep;
    }

    int LatestStepOfLast(std::size_t length) const
    {
        int latest = kNoStep;
        const std::size_t first = m_out.size() - length;
        for (auto it = m_made.rbegin(); it != m_made.rend() && it->first >= first; ++it)
            latest = std::max(latest, it->second);
        return latest;
    }

    bool FindEscapeAtEnd(TEscape &escape) const
    {
        const std::size_t size = m_out.size();
        const char last = m_out.back();
        if (last == ';')
            return FindReferenceAtEnd(escape);
        if (HexValue(last) >= 0 && size >= 3 && m_out[size - 3] == '%' && HexValue(m_out[size - 2]) >= 0) {
            const int code = HexValue(m_out[size - 2]) * 16 + HexValue(last);
            if (code == 0)
                return false;
            escape = {3, code, Step(code, kPercent), true};
            return true;
        }
        if (m_unescapeQuotes && (last == '\'' || last == '"') && size >= 2 && m_out[size - 2] == '\\') {
            escape = {2, last, kNoStep, true};
            return true;
        }
        return false;
    }

    // "&name;" or "&#digits;" ending at the last character.
    bool FindReferenceAtEnd(TEscape &escape) const
    {
        const std::size_t size = m_out.size();
        std::size_t start = size - 1;
        while (start > 0 && size - start < kLongestEscape && (IsAlphanumeric(m_out[start - 1]) || m_out[start - 1] == '#'))
            --start;
        if (start == 0 || m_out[start - 1] != '&')
            return false;
        const std::string_view body(m_out.data() + start, size - 1 - start);
        if (body.empty())
            return false;
        escape.length = body.size() + 2;
        escape.rawByte = false;
        if (body.front() != '#') {
            escape.code = EntityCodeOf(body);
            escape.step = Step(escape.code, kEntity);
            return escape.code != 0;
        }
        const std::string_view digits = body.substr(1);
        if (digits.empty() || digits.size() > 3)
            return false;
        int value = 0;
        for (char c : digits) {
            if (!IsDigit(c))
                return false;
            value = value * 10 + (c - '0');
        }
        if (value < 1 || value > 255)
            return false;
        escape.code = value;
        if (digits.front() != '0')
            escape.step = Step(value, kDecimal);
        else if (digits.size() == 2)
            escape.step = Step(value, kDecimalTwoDigits);
        else if (digits.size() == 3 && value < 100)
            escape.step = Step(value, kDecimalThreeDigits);
        else
            return false;
        return true;
    }

    bool DecodeEscapeAtEnd()
    {
        TEscape escape;
        if (m_out.empty() || !FindEscapeAtEnd(escape))
            return false;
        const int latest = LatestStepOfLast(escape.length);
        if (escape.code == '\'' || escape.code == '"') {
            if (escape.step == kNoStep) {
                // Quotes are unescaped at the end of every code's turn.
                const int kind = escape.code == '\'' ? kSingleQuote : kDoubleQuote;
                const int code = std::max(1, latest / 8);
                escape.step = Step(code, kind) >= latest ? Step(code, kind) : Step(code + 1, kind);
                if (escape.step > Step(255, kDoubleQuote))
                    return false;
            }
        }
        if (latest > escape.step)
            return false;  // one of its characters did not exist yet when its turn came
        m_out.resize(m_out.size() - escape.length);
        while (!m_made.empty() && m_made.back().first >= m_out.size())
            m_made.pop_back();
        const std::size_t first = m_out.size();
        if (escape.rawByte || escape.code < 0x80)
            m_out.push_back(static_cast<char>(escape.code));
        else
            AppendUtf8(m_out, escape.code);
        for (std::size_t position = first; position < m_out.size(); ++position)
            m_made.emplace_back(position, escape.step);
        return true;
    }

    bool m_unescapeQuotes;
    std::string m_out;
    // Positions of decoded characters with their step, in increasing order.
    std::vector<std::pair<std::size_t, int>> m_made;
};

constexpr std::string_view kCDataOpen = "[cdata[";
constexpr std::string_view kCDataClose = "]]";

// The page as it is being rewritten: a rebuilt head followed by the untouched
// rest of the original, so that each section costs what it removes.
class TCDataEditor {
public:
    explicit TCDataEditor(std::string_view text) : m_text(text), m_lowered(ToLowerAscii(text)) {}

    std::string Run(bool decode)
    {
        std::size_t from = 0;
        while (true) {
            const std::size_t open = Find(kCDataOpen, from);
            if (open == std::string::npos)
                break;
            const std::size_t close = Find(kCDataClose, from);
            if (close == std::string::npos || open >= close)
                break;
            std::string inserted;
            if (decode) {
                const std::string content = Slice(open + kCDataOpen.size(), close);
                inserted = PreClean(content, true);
            }
            Replace(open, close + 3, inserted);
            from = open >= kCDataOpen.size() ? open - (kCDataOpen.size() - 1) : 0;
        }
        std::string result = m_head;
        if (m_restStart < m_text.size())
            result.append(m_text.substr(m_restStart));
        return result;
    }

private:
    std::size_t Size() const { return m_head.size() + (m_text.size() - std::min(m_restStart, m_text.size())); }

    char LoweredAt(std::size_t position) const
    {
        return position < m_headLowered.size() ? m_headLowered[position]
                                                : m_lowered[m_restStart + position - m_head.size()];
    }

    char TextAt(std::size_t position) const
    {
        return position < m_head.size() ? m_head[position] : m_text[m_restStart + position - m_head.size()];
    }

    // First occurrence at or after from in the lowered view (inserted text is
    // searched as it was inserted, not lowered).
    std::size_t Find(std::string_view pattern, std::size_t from) const
    {
        const std::size_t headSize = m_headLowered.size();
        if (from < headSize) {
            const std::size_t inHead = m_headLowered.find(pattern, from);
            if (inHead != std::string::npos)
                return inHead;
            // Across the joint between head and rest.
            const std::size_t joint = headSize >= pattern.size() ? headSize - pattern.size() + 1 : 0;
            for (std::size_t start = std::max(from, joint); start < headSize; ++start) {
                bool equal = start + pattern.size() <= Size();
                for (std::size_t k = 0; equal && k < pattern.size(); ++k)
                    equal = LoweredAt(start + k) == pattern[k];
                if (equal)
                    return start;
            }
        }
        const std::size_t restFrom = m_restStart + (from > headSize ? from - headSize : 0);
        if (restFrom >= m_lowered.size())
            return std::string::npos;
        const std::size_t inRest = std::string_view(m_lowered).find(pattern, restFrom);
        return inRest == std::string::npos ? inRest : inRest - m_restStart + headSize;
    }

    std::string Slice(std::size_t begin, std::size_t end) const
    {
        std::string slice;
        slice.reserve(end - begin);
        for (std::size_t position = begin; position < end && position < Size(); ++position)
            slice.push_back(TextAt(position));
        return slice;
    }

    // Replaces [begin, end) of the current text by inserted (in both views).
    void Replace(std::size_t begin, std::size_t end, const std::string &inserted)
    {
        end = std::min(end, Size());
        if (end <= m_head.size()) {
            m_head = m_head.substr(0, begin) + inserted + m_head.substr(end);
            m_headLowered = m_headLowered.substr(0, begin) + inserted + m_headLowered.substr(end);
            return;
        }
        const std::size_t consumed = end - m_head.size();
        if (begin <= m_head.size()) {
            m_head.resize(begin);
            m_headLowered.resize(begin);
        } else {
            const std::size_t keep = begin - m_head.size();
            m_head.append(m_text.substr(m_restStart, keep));
            m_headLowered.append(std::string_view(m_lowered).substr(m_restStart, keep));
        }
        m_head += inserted;
        m_headLowered += inserted;
        m_restStart += consumed;
    }

    std::string_view m_text;
    std::string m_lowered;
    std::string m_head;
    std::string m_headLowered;
    std::size_t m_restStart = 0;
};

} // namespace

std::string PreClean(std::string_view text, bool unescapeQuotes)
{
    const bool mayHaveEscapes = text.find_first_of(unescapeQuotes ? "&%\\" : "&%") != std::string_view::npos;
    if (!mayHaveEscapes)
        return std::string(text);
    return TPreCleaner(unescapeQuotes).Run(text);
}

std::string DropCDATA(std::string_view text)
{
    return TCDataEditor(text).Run(false);
}

std::string DecodeCDATA(std::string_view text)
{
    return TCDataEditor(text).Run(true);
}

bool IsXml(std::string_view text)
{
    const std::size_t found = text.substr(0, 18 + 5).find("<?xml");
    return found != std::string_view::npos && found <= 18;
}

} // namespace skiffmark
