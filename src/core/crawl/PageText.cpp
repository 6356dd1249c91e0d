// Pre-cleaning in one left-to-right pass instead of 255 passes over the page.
// The passes replace escapes in a fixed order of steps (code K, then the kind
// of escape); escapes never overlap, since their first character ("&", "%" or
// "\") appears nowhere else in any of them. So each escape is decoded as soon
// as it is complete at the end of the output, provided every character it is
// made of existed when its step ran: a character produced by a decoding
// carries the step that made it, and an escape whose step comes earlier than
// one of its characters stays as it is, as it would with the passes.
#include "core/crawl/PageText.h"

#include "core/text/HtmlEntities.h"
#include "core/text/StringUtil.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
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

constexpr int kNoStep = 0;                 // characters of the page itself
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
    int step = kNoStep;    // for quotes: filled in from the characters' steps
    bool rawByte = false;  // a %-escape gives the byte itself
};

// Works in the text's own buffer: the output is written over the input it has
// already read, which it never passes, since every escape decodes shorter.
class TPreCleaner {
public:
    explicit TPreCleaner(bool unescapeQuotes) : m_unescapeQuotes(unescapeQuotes) {}

    void Run(std::string &text)
    {
        m_out = text.data();
        m_size = 0;
        const std::size_t length = text.size();
        std::size_t read = 0;
        while (read < length) {
            // Every escape begins with a lead byte and is at most
            // kLongestEscape long: with none among the last bytes written,
            // plain text up to the next lead byte can complete none.
            if (!LeadInTail()) {
                ForgetUnreachable();
                const std::size_t plain = NextLead(text, read) - read;
                if (plain > 0) {
                    std::memmove(m_out + m_size, m_out + read, plain);
                    m_size += plain;
                    read += plain;
                    continue;
                }
            }
            m_out[m_size++] = text[read++];
            while (DecodeEscapeAtEnd()) {
            }
        }
        text.resize(m_size);
    }

private:
    bool IsLead(char c) const { return c == '&' || c == '%' || (m_unescapeQuotes && c == '\\'); }

    bool LeadInTail() const
    {
        const std::size_t from = m_size > kLongestEscape ? m_size - kLongestEscape : 0;
        for (std::size_t position = from; position < m_size; ++position) {
            if (IsLead(m_out[position]))
                return true;
        }
        return false;
    }

    // No escape to come can reach back past a stretch of kLongestEscape
    // bytes without a lead byte (it would have to begin with one): what was
    // decoded before it no longer matters.
    void ForgetUnreachable()
    {
        const std::size_t floor = m_size > kLongestEscape ? m_size - kLongestEscape : 0;
        while (m_madeStart < m_made.size() && PositionOf(m_made[m_madeStart]) < floor)
            ++m_madeStart;
        if (m_madeStart > 4096 && m_madeStart * 2 > m_made.size()) {
            m_made.erase(m_made.begin(), m_made.begin() + static_cast<std::ptrdiff_t>(m_madeStart));
            m_madeStart = 0;
        }
    }

    std::size_t NextLead(const std::string &text, std::size_t from) const
    {
        std::size_t position = from;
        while (position < text.size() && !IsLead(text[position]))
            ++position;
        return position;
    }

    // A decoded character: its position in the output and the step that made it.
    static std::uint64_t Made(std::size_t position, int step)
    {
        return static_cast<std::uint64_t>(position) << 16 | static_cast<std::uint64_t>(step);
    }
    static std::size_t PositionOf(std::uint64_t made) { return static_cast<std::size_t>(made >> 16); }
    static int StepOf(std::uint64_t made) { return static_cast<int>(made & 0xFFFF); }

    char At(std::size_t position) const { return m_out[position]; }

    int LatestStepOfLast(std::size_t length) const
    {
        int latest = kNoStep;
        const std::size_t first = m_size - length;
        for (std::size_t index = m_made.size(); index > m_madeStart && PositionOf(m_made[index - 1]) >= first; --index)
            latest = std::max(latest, StepOf(m_made[index - 1]));
        return latest;
    }

    bool FindEscapeAtEnd(TEscape &escape) const
    {
        const std::size_t size = m_size;
        const char last = At(size - 1);
        if (last == ';')
            return FindReferenceAtEnd(escape);
        if (HexValue(last) >= 0 && size >= 3 && At(size - 3) == '%' && HexValue(At(size - 2)) >= 0) {
            const int code = HexValue(At(size - 2)) * 16 + HexValue(last);
            if (code == 0)
                return false;
            escape = {3, code, Step(code, kPercent), true};
            return true;
        }
        if (m_unescapeQuotes && (last == '\'' || last == '"') && size >= 2 && At(size - 2) == '\\') {
            escape = {2, last, kNoStep, true};
            return true;
        }
        return false;
    }

    // "&name;" or "&#digits;" ending at the last character.
    bool FindReferenceAtEnd(TEscape &escape) const
    {
        const std::size_t size = m_size;
        std::size_t start = size - 1;
        while (start > 0 && size - start < kLongestEscape && (IsAlphanumeric(At(start - 1)) || At(start - 1) == '#'))
            --start;
        if (start == 0 || At(start - 1) != '&')
            return false;
        const std::string_view body(m_out + start, size - 1 - start);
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
        if (m_size == 0 || !FindEscapeAtEnd(escape))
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
        m_size -= escape.length;
        while (m_made.size() > m_madeStart && PositionOf(m_made.back()) >= m_size)
            m_made.pop_back();
        const std::size_t first = m_size;
        if (escape.rawByte || escape.code < 0x80) {
            m_out[m_size++] = static_cast<char>(escape.code);
        } else {
            // Two bytes of UTF-8 where the escape took at least five.
            m_out[m_size++] = static_cast<char>(0xC0 | (escape.code >> 6));
            m_out[m_size++] = static_cast<char>(0x80 | (escape.code & 0x3F));
        }
        for (std::size_t position = first; position < m_size; ++position)
            m_made.push_back(Made(position, escape.step));
        return true;
    }

    bool m_unescapeQuotes;
    char *m_out = nullptr;
    std::size_t m_size = 0;
    // Decoded characters in increasing position from m_madeStart on; a
    // decoding far back can still see them (an escape completed by a decoded
    // character cascades) until a stretch without lead bytes cuts them off.
    std::vector<std::uint64_t> m_made;
    std::size_t m_madeStart = 0;
};

constexpr std::string_view kCDataOpen = "[cdata[";
constexpr std::string_view kCDataClose = "]]";

// Rewrites the page in its own buffer: a rebuilt head at the front, then a
// gap, then the untouched rest of the original. The head never catches up
// with the rest, since a section always gives back less than it takes. Text
// put in by decoding is searched as it was put in (not lowered), so the
// places it occupies in the head are remembered.
class TCDataEditor {
public:
    explicit TCDataEditor(std::string &text) : m_buffer(text), m_restStart(0) {}

    void Run(bool decode)
    {
        std::size_t from = 0;
        while (true) {
            const std::size_t open = FindOpen(from);
            if (open == std::string::npos)
                break;
            const std::size_t close = FindClose(from);
            if (close == std::string::npos || open >= close)
                break;
            std::string inserted;
            if (decode)
                inserted = PreClean(Slice(open + kCDataOpen.size(), close), true);
            Replace(open, close + 3, inserted);
            from = open >= kCDataOpen.size() ? open - (kCDataOpen.size() - 1) : 0;
        }
        std::memmove(m_buffer.data() + m_headSize, m_buffer.data() + m_restStart, m_buffer.size() - m_restStart);
        m_buffer.resize(Size());
    }

private:
    std::size_t Size() const { return m_headSize + (m_buffer.size() - m_restStart); }

    char At(std::size_t position) const
    {
        return position < m_headSize ? m_buffer[position] : m_buffer[m_restStart + position - m_headSize];
    }

    bool WasInserted(std::size_t position) const
    {
        // The last span that begins at or before position.
        const auto after = std::upper_bound(m_inserted.begin(), m_inserted.end(), position,
                                            [](std::size_t value, const auto &span) { return value < span.first; });
        return after != m_inserted.begin() && position < std::prev(after)->second;
    }

    char LoweredAt(std::size_t position) const
    {
        const char c = At(position);
        return position < m_headSize && WasInserted(position) ? c : ToLowerAscii(c);
    }

    // First occurrence at or after from; the head (and the joint with the
    // rest) byte by byte, the rest with a fast search.
    std::size_t Find(std::string_view pattern, std::size_t from, bool ignoreCase) const
    {
        const std::size_t size = Size();
        for (std::size_t start = from; start < m_headSize && start + pattern.size() <= size; ++start) {
            bool equal = true;
            for (std::size_t k = 0; equal && k < pattern.size(); ++k)
                equal = (ignoreCase ? LoweredAt(start + k) : At(start + k)) == pattern[k];
            if (equal)
                return start;
        }
        const std::string_view rest = std::string_view(m_buffer).substr(m_restStart);
        const std::size_t restFrom = from > m_headSize ? from - m_headSize : 0;
        const std::size_t found = ignoreCase ? FindIgnoringCase(rest, pattern, restFrom) : rest.find(pattern, restFrom);
        return found == std::string_view::npos ? found : found + m_headSize;
    }

    std::size_t FindOpen(std::size_t from) const { return Find(kCDataOpen, from, true); }
    std::size_t FindClose(std::size_t from) const { return Find(kCDataClose, from, false); }

    std::string Slice(std::size_t begin, std::size_t end) const
    {
        std::string slice;
        end = std::min(end, Size());
        slice.reserve(end > begin ? end - begin : 0);
        for (std::size_t position = begin; position < end; ++position)
            slice.push_back(At(position));
        return slice;
    }

    // Replaces [begin, end) of the current text by inserted.
    void Replace(std::size_t begin, std::size_t end, const std::string &inserted)
    {
        end = std::min(end, Size());
        char *data = m_buffer.data();
        if (end <= m_headSize) {
            std::memmove(data + begin + inserted.size(), data + end, m_headSize - end);
            std::memcpy(data + begin, inserted.data(), inserted.size());
            ShiftInserted(begin, end, inserted.size());
            m_headSize = m_headSize - (end - begin) + inserted.size();
            return;
        }
        const std::size_t restEnd = m_restStart + (end - m_headSize);
        if (begin <= m_headSize) {
            ShiftInserted(begin, m_headSize, 0);
        } else {
            std::memmove(data + m_headSize, data + m_restStart, begin - m_headSize);
        }
        m_headSize = begin;
        std::memcpy(data + m_headSize, inserted.data(), inserted.size());
        if (!inserted.empty())
            m_inserted.emplace_back(m_headSize, m_headSize + inserted.size());
        m_headSize += inserted.size();
        m_restStart = restEnd;
    }

    // The head's [begin, end) became length characters of inserted text.
    void ShiftInserted(std::size_t begin, std::size_t end, std::size_t length)
    {
        std::vector<std::pair<std::size_t, std::size_t>> spans;
        for (const auto &[first, last] : m_inserted) {
            if (last <= begin) {
                spans.emplace_back(first, last);
            } else if (first < begin) {
                spans.emplace_back(first, begin);
            }
        }
        if (length > 0)
            spans.emplace_back(begin, begin + length);
        for (const auto &[first, last] : m_inserted) {
            const std::size_t keptFirst = std::max(first, end);
            if (last > keptFirst)
                spans.emplace_back(keptFirst - end + begin + length, last - end + begin + length);
        }
        m_inserted = std::move(spans);
    }

    std::string &m_buffer;
    std::size_t m_headSize = 0;
    std::size_t m_restStart;
    std::vector<std::pair<std::size_t, std::size_t>> m_inserted;  // in the head, in order
};

}  // namespace

void PreCleanInPlace(std::string &text, bool unescapeQuotes)
{
    const bool mayHaveEscapes = text.find_first_of(unescapeQuotes ? "&%\\" : "&%") != std::string::npos;
    if (mayHaveEscapes)
        TPreCleaner(unescapeQuotes).Run(text);
}

std::string PreClean(std::string_view text, bool unescapeQuotes)
{
    std::string result(text);
    PreCleanInPlace(result, unescapeQuotes);
    return result;
}

void DropCDATAInPlace(std::string &text)
{
    if (FindIgnoringCase(text, kCDataOpen) != std::string::npos)
        TCDataEditor(text).Run(false);
}

void DecodeCDATAInPlace(std::string &text)
{
    if (FindIgnoringCase(text, kCDataOpen) != std::string::npos)
        TCDataEditor(text).Run(true);
}

std::string DropCDATA(std::string_view text)
{
    std::string result(text);
    DropCDATAInPlace(result);
    return result;
}

std::string DecodeCDATA(std::string_view text)
{
    std::string result(text);
    DecodeCDATAInPlace(result);
    return result;
}

bool IsXml(std::string_view text)
{
    const std::size_t found = text.substr(0, 18 + 5).find("<?xml");
    return found != std::string_view::npos && found <= 18;
}

}  // namespace skiffmark
