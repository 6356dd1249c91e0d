#include "core/rules/PlainList.h"

#include "core/rules/ManagedRegEx.h"
#include "core/text/StringUtil.h"

#include <mutex>

namespace skiffmark {

std::vector<std::string> TPlainList::Items() const
{
    std::shared_lock guard(m_lock);
    return m_items;
}

void TPlainList::SetItems(std::vector<std::string> items)
{
    std::vector<std::string> lowered;
    lowered.reserve(items.size());
    for (const auto &item : items)
        lowered.push_back(ToLowerAscii(item));
    std::unique_lock guard(m_lock);
    m_items = std::move(items);
    m_lowered = std::move(lowered);
}

int TPlainList::Count() const
{
    std::shared_lock guard(m_lock);
    return static_cast<int>(m_items.size());
}

bool TPlainList::HasPrefixOf(std::string_view text) const
{
    const std::string lowered = ToLowerAscii(text);
    std::shared_lock guard(m_lock);
    for (const auto &entry : m_lowered) {
        if (lowered.compare(0, entry.size(), entry) == 0 && lowered.size() >= entry.size())
            return true;
    }
    return false;
}

bool TPlainList::HasSuffixOf(std::string_view text) const
{
    const std::string lowered = ToLowerAscii(text);
    std::shared_lock guard(m_lock);
    for (const auto &entry : m_lowered) {
        if (lowered.size() >= entry.size() && lowered.compare(lowered.size() - entry.size(), entry.size(), entry) == 0)
            return true;
    }
    return false;
}

void TPlainList::Save(THive &hive, const std::string &key) const
{
    SaveColumn(hive, Items(), key, "");
}

void TPlainList::Load(THive &hive, const std::string &key)
{
    std::vector<std::string> items = Items();
    LoadColumn(hive, items, key, "");
    SetItems(std::move(items));
}

}  // namespace skiffmark
