// Writes records through a hybrid text template into one text.
#pragma once

#include "core/config/HTFSpec.h"

#include <string>
#include <vector>

namespace skiffmark {

// "#" and three digits stand for the character of that code (bytes 128 to
// 255 give their UTF-8 form).
std::string DecodeTemplateEscapes(std::string_view text);

// Entities back to characters, "&" to "&amp;", then "<", ">", the double
// quote and the Latin-1 letters (160 to 255) to their entities, so that no
// link taken from a page can carry markup into an HTML export. A byte that is
// not part of UTF-8 is taken as Latin-1, so the output is valid UTF-8.
std::string HtmlEncodeField(std::string_view field);

class THTFWriter {
public:
    explicit THTFWriter(const THTFSpec &layout);

    void BeginFile();
    // Writes the first count values (at most values.size()) with their widths.
    // A value marked in alreadyEncoded is HTML already and is not encoded again.
    void WriteRecord(int count, const std::vector<std::string> &values, const std::vector<int> &widths,
                     const std::vector<bool> &alreadyEncoded = {});
    void EndFile();
    const std::string &Output() const { return m_output; }
    std::string TakeOutput() { return std::move(m_output); }

private:
    std::string Justify(const std::string &field, int width) const;

    std::string m_output;
    std::string m_fileBegin, m_fileEnd, m_recordBegin, m_recordEnd, m_fieldBegin, m_fieldEnd, m_fieldSeparator,
        m_fieldTrim;
    int m_fieldJustify;
    int m_fieldLength;
    int m_encode;
};

}  // namespace skiffmark
