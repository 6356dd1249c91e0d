/*
 * Packs appended lines end to end in one string and keeps each line's end offset, so any line is
 * read back by slicing between neighbouring offsets.
 */
#include "core/workspace/SessionLog.h"

namespace skiffmark {

void TSessionLog::Append(std::string_view line)
{
    m_text.append(line);
    m_ends.push_back(m_text.size());
    if (m_listener)
        m_listener(line);
}

std::string_view TSessionLog::Line(std::size_t index) const
{
    if (index >= m_ends.size())
        return {};
    const std::size_t begin = index == 0 ? 0 : m_ends[index - 1];
    return std::string_view(m_text).substr(begin, m_ends[index] - begin);
}

void TSessionLog::Clear()
{
    ++m_generation;
    m_text.clear();
    m_text.shrink_to_fit();
    m_ends.clear();
    m_ends.shrink_to_fit();
}

}  // namespace skiffmark
