// The URL history offered by the URL field of the site dialog, most recent first.
#pragma once

#include <string>
#include <vector>

namespace skiffmark {

class THive;

class TMRHList {
public:
    static constexpr int kCapacity = 200;

    // Loads the history from keyPath (creating the key when missing).
    TMRHList(THive &hive, std::string keyPath);

    int Count() const { return static_cast<int>(m_entries.size()); }
    // Empty text when index is out of range.
    std::string Item(int index) const;

    // Inserts at the top unless an entry is exactly equal (case matters).
    void Add(const std::string &url);
    // Index of url, adding it first when absent.
    int IndexOf(const std::string &url);
    // Removes the top entry when it is "http://" or the multiple-selection placeholder.
    void DropPlaceholder();
    // Picture of entry index: 0 placeholder, 1/2 plain http/https, then by document kind.
    int Picture(int index) const;
    void Save();

    const std::string &KeyPath() const { return m_keyPath; }

private:
    THive &m_hive;
    std::string m_keyPath;
    std::vector<std::string> m_entries;
};

}  // namespace skiffmark
