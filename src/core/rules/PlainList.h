// A plain list of strings stored like one rule column: the dictionaries of
// accepted media types and rejected extensions.
#pragma once

#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

namespace skiffmark {

class THive;

class TPlainList {
public:
    std::vector<std::string> Items() const;
    void SetItems(std::vector<std::string> items);
    int Count() const;

    // True when an entry, lower-cased, begins the lower-cased text.
    bool HasPrefixOf(std::string_view text) const;
    // True when an entry, lower-cased, ends the lower-cased text.
    bool HasSuffixOf(std::string_view text) const;

    void Save(THive &hive, const std::string &key) const;
    void Load(THive &hive, const std::string &key);

private:
    mutable std::shared_mutex m_lock;
    std::vector<std::string> m_items;
    std::vector<std::string> m_lowered;
};

}  // namespace skiffmark
