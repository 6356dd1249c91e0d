// The log of a session: every line is kept, packed in one buffer, and read
// back by number; appending is cheap however long the log grows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace skiffmark {

class TSessionLog {
public:
    void Append(std::string_view line);
    std::size_t Count() const { return m_ends.size(); }
    std::string_view Line(std::size_t index) const;
    // The last appended line is the selected, visible one.
    std::size_t SelectedLine() const { return m_ends.empty() ? 0 : m_ends.size() - 1; }
    void Clear();

private:
    std::string m_text;
    std::vector<std::size_t> m_ends;
};

} // namespace skiffmark
