// The log of a session: every line is kept, packed in one buffer, and read
// back by number; appending is cheap however long the log grows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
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
    // Moves on at every Clear(), so that a view tells a new log from the old.
    std::uint64_t Generation() const { return m_generation; }
    // Told of every line as it is appended (the headless program streams the
    // log to a file with it).
    void SetListener(std::function<void(std::string_view line)> listener) { m_listener = std::move(listener); }

private:
    std::function<void(std::string_view)> m_listener;
    std::string m_text;
    std::vector<std::size_t> m_ends;
    std::uint64_t m_generation = 0;
};

}  // namespace skiffmark
