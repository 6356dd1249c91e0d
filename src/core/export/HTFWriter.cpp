/*
 * Renders records through a THTFSpec template into one output string. The constructor decodes the
 * "#nnn" escapes of every template piece once. BeginFile sets the output to the file prefix.
 * WriteRecord appends the record and field pieces, with each field justified to a width and
 * HTML-encoded when the spec's Encode asks for it. EndFile appends the suffix. BeginFile must come
 * first, because it replaces any earlier output. Lengths are counted in UTF-8 code points, so
 * padding and cutting never split a character.
 */
#include "core/export/HTFWriter.h"

#include "core/text/Cp1252.h"
#include "core/text/HtmlEntities.h"
#include "core/text/StringUtil.h"

#include <algorithm>
#include <cstddef>

namespace skiffmark {

namespace {

// Characters count as code points of the UTF-8 text, so that a padded
// column stays aligned whatever its letters.
std::size_t CharacterCount(std::string_view text)
{
    std::size_t count = 0;
    for (char c : text)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return count;
}

// The byte offset of the first `characters` characters.
std::size_t ByteLengthOfFirst(std::string_view text, std::size_t characters)
{
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            // The offset of the lead byte of the character that follows the first `characters`
            // ones, or the whole size when the text is shorter. Example: "aéb" with 2 gives 3.
            if (seen == characters)
                return i;
            ++seen;
        }
    }
    return text.size();
}

}  // namespace

std::string DecodeTemplateEscapes(std::string_view text)
{
    // Codes from 255 down to 0, one pass each: templates are short, and the
    // order decides what an escape formed by a decoded "#" becomes.
    std::string out(text);
    // Worked order: "#035010" becomes "#010" at code 35, then a line feed at code 10. "#035065"
    // becomes "#065" and stays so, because code 65 was already passed.
    for (int code = 255; code >= 0; --code) {
        // Once no "#" is left, the remaining codes cannot match, so the loop ends early.
        if (out.find('#') == std::string::npos)
            break;
        std::string character;
        AppendUtf8(character, code);
        out = ReplaceAll(out, "#" + ZeroPadded(code, 3), character);
    }
    return out;
}

std::string HtmlEncodeField(std::string_view field)
{
    // Entities back to their characters (the pre-clean's entity step alone).
    std::string decoded;
    decoded.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '&') {
            const auto end = field.find(';', i + 1);
            // Only names up to seven bytes between "&" and ";" are tried. An unknown name, for
            // which EntityCodeOf gives 0, keeps its "&", and the second pass then turns that "&"
            // into an entity.
            if (end != std::string_view::npos && end - i <= 8) {
                const int code = EntityCodeOf(field.substr(i + 1, end - i - 1));
                if (code != 0) {
                    AppendUtf8(decoded, code);
                    i = end;
                    continue;
                }
            }
        }
        decoded.push_back(field[i]);
    }
    std::string out;
    out.reserve(decoded.size() + 16);
    // The second pass walks whole UTF-8 sequences, so a multibyte character is copied or replaced
    // as a unit.
    for (std::size_t i = 0; i < decoded.size();) {
        std::size_t length = Utf8SequenceLength(decoded, i);
        const auto byte = static_cast<unsigned char>(decoded[i]);
        int code = byte;
        const bool stray = length == 0;
        if (stray)
            length = 1;  // a byte that is not UTF-8 is Latin-1, as the XML export reads it
        else if (length == 2)
            code = ((byte & 0x1F) << 6) | (static_cast<unsigned char>(decoded[i + 1]) & 0x3F);
        else if (length > 2)
            code = -1;
        // A stray byte such as 0xE9 alone is taken as code 233 and becomes an entity. A stray byte
        // below 160 is written as its UTF-8 form, so the output stays valid UTF-8.
        if (code == '&' || code == '<' || code == '>' || code == '"' || (code >= 160 && code <= 255))
            out += "&" + std::string(EntityNameOf(code)) + ";";
        else if (stray)
            AppendUtf8(out, code);
        else
            out.append(decoded, i, length);
        i += length;
    }
    return out;
}

THTFWriter::THTFWriter(const THTFSpec &layout)
    : m_fileBegin(DecodeTemplateEscapes(layout.FileBegin)), m_fileEnd(DecodeTemplateEscapes(layout.FileEnd)),
      m_recordBegin(DecodeTemplateEscapes(layout.RecordBegin)), m_recordEnd(DecodeTemplateEscapes(layout.RecordEnd)),
      m_fieldBegin(DecodeTemplateEscapes(layout.FieldBegin)), m_fieldEnd(DecodeTemplateEscapes(layout.FieldEnd)),
      m_fieldSeparator(DecodeTemplateEscapes(layout.FieldSeparator)),
      m_fieldTrim(DecodeTemplateEscapes(layout.FieldTrim)), m_fieldJustify(layout.FieldJustify),
      m_fieldLength(layout.FieldLength), m_encode(layout.Encode)
{
}

void THTFWriter::BeginFile()
{
    // This is an assignment, not an append, so each BeginFile starts a new output.
    m_output = m_fileBegin;
}

void THTFWriter::EndFile()
{
    m_output += m_fileEnd;
}

std::string THTFWriter::Justify(const std::string &field, int width) const
{
    // Without a fill text of at least one character no padding can reach the
    // width: the field is only cut.
    const std::size_t fillCharacters = CharacterCount(m_fieldTrim);
    auto left = [&](std::string text, std::size_t size) {
        std::size_t length = CharacterCount(text);
        if (length >= size)
            return text.substr(0, ByteLengthOfFirst(text, size));
        for (; fillCharacters > 0 && length < size; length += fillCharacters)
            text += m_fieldTrim;
        return text;
    };
    auto right = [&](std::string text, std::size_t size) {
        std::size_t length = CharacterCount(text);
        // Cutting from the left keeps the last `size` characters: "abcdef" at width 4 gives
        // "cdef".
        if (length >= size)
            return text.substr(ByteLengthOfFirst(text, length - size));
        std::string padding;
        for (; fillCharacters > 0 && length < size; length += fillCharacters)
            padding += m_fieldTrim;
        return padding + text;
    };
    // A negative width counts as 0, which cuts the field to nothing.
    const auto size = static_cast<std::size_t>(std::max(0, width));
    switch (m_fieldJustify) {
    case 2: return right(field, size);
    case 1: {
        // Half the difference, toward zero, also when the field is wider than
        // the width: then its middle is kept.
        const auto length = static_cast<std::ptrdiff_t>(CharacterCount(field));
        // Worked examples. "ab" at width 6: half is 2, right pads to "  ab", and left pads to "
        // ab  ". "abcdef" at width 2: half is -2, right keeps "cdef", and left keeps "cd".
        const std::ptrdiff_t half = (static_cast<std::ptrdiff_t>(size) - length) / 2;
        return left(right(field, static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, length + half))), size);
    }
    default: return left(field, size);
    }
}

void THTFWriter::WriteRecord(int count, const std::vector<std::string> &values, const std::vector<int> &widths,
                             const std::vector<bool> &alreadyEncoded)
{
    m_output += m_recordBegin;
    if (!values.empty() && count > 0) {
        // The count is bounded by the number of values. When values is empty or count is 0 or
        // less, only the record's begin and end are written.
        const std::size_t last = std::min(static_cast<std::size_t>(count - 1), values.size() - 1);
        for (std::size_t i = 0; i <= last; ++i) {
            std::string field = values[i];
            // A negative FieldLength leaves fields as they are. 0 takes the column's width, or the
            // field's own length when no width is given. A positive value fixes one width for
            // every field.
            if (m_fieldLength >= 0) {
                int width = m_fieldLength;
                if (m_fieldLength == 0)
                    width = i < widths.size() ? widths[i] : static_cast<int>(CharacterCount(field));
                field = Justify(field, width);
            }
            const bool encoded = i < alreadyEncoded.size() && alreadyEncoded[i];
            // Encoding comes after justifying, so the width counts the text before entities
            // lengthen it.
            if ((m_encode == 1 || m_encode == 2) && !encoded)
                field = HtmlEncodeField(field);
            m_output += m_fieldBegin;
            m_output += field;
            m_output += m_fieldEnd;
            // The separator goes only between fields, never after the last one.
            if (i < last)
                m_output += m_fieldSeparator;
        }
    }
    m_output += m_recordEnd;
}

}  // namespace skiffmark
