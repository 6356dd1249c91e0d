/*
 * Keeps the URL history in memory, most recent first, loaded from numbered string values under one
 * hive key. Add, IndexOf and DropPlaceholder change only the in-memory list; nothing is stored
 * until Save rewrites the whole key. Picture maps an entry to an image index from its scheme and
 * the kind of document its text names.
 */
#include "core/config/MRHList.h"

#include "core/i18n/Messages.h"
#include "core/platform/Hive.h"
#include "core/text/StringUtil.h"

#include <algorithm>

namespace skiffmark {

namespace {

constexpr int kMultipleSelectionMessage = 3066;

std::string ValueName(int index)
{
    // Value names run URL000, URL001 and so on, up to one below kCapacity.
    return "URL" + ZeroPadded(index, 3);
}

bool IsPlaceholder(const std::string &entry)
{
    // The second placeholder is the text of message kMultipleSelectionMessage, so whatever
    // MessageText returns for that message is compared.
    return entry == "http://" || entry == MessageText(kMultipleSelectionMessage);
}

}  // namespace

TMRHList::TMRHList(THive &hive, std::string keyPath) : m_hive(hive), m_keyPath(std::move(keyPath))
{
    m_hive.OpenKey(m_keyPath, true);
    // Loading stops at the first missing or empty value, so a gap hides every later entry; at most
    // kCapacity entries are read.
    for (int i = 0; i < kCapacity; ++i) {
        const auto read = m_hive.ReadString(m_keyPath, ValueName(i));
        if (!read.Ok() || read.value.empty())
            break;
        m_entries.push_back(read.value);
    }
}

std::string TMRHList::Item(int index) const
{
    if (index < 0 || index >= Count())
        return {};
    return m_entries[static_cast<std::size_t>(index)];
}

void TMRHList::Add(const std::string &url)
{
    // A URL already present is left where it is, even when it is not at the top.
    if (std::find(m_entries.begin(), m_entries.end(), url) != m_entries.end())
        return;
    m_entries.insert(m_entries.begin(), url);
    // Beyond 200 entries, the oldest ones at the end are dropped.
    if (m_entries.size() > kCapacity)
        m_entries.resize(kCapacity);
}

int TMRHList::IndexOf(const std::string &url)
{
    auto found = std::find(m_entries.begin(), m_entries.end(), url);
    if (found == m_entries.end()) {
        // An absent URL is inserted at the top, so its index is 0. Note that IndexOf can change
        // the list.
        Add(url);
        return 0;
    }
    return static_cast<int>(found - m_entries.begin());
}

void TMRHList::DropPlaceholder()
{
    if (!m_entries.empty() && IsPlaceholder(m_entries.front()))
        m_entries.erase(m_entries.begin());
}

int TMRHList::Picture(int index) const
{
    const std::string entry = Item(index);
    // An out-of-range index gives empty text from Item, which is not a placeholder and so falls
    // through to the next check.
    if (IsPlaceholder(entry))
        return 0;
    const std::string lowered = ToLowerAscii(entry);
    if (lowered.empty())
        return 1;
    const int secured = lowered.rfind("https://", 0) == 0 ? 1 : 0;
    int picture = 1 + secured;
    const std::pair<const char *, int> kinds[] = {{".txt", 3}, {".log", 3}, {".php", 5},
                                                  {".asp", 7}, {".htm", 9}, {".pdf", 11}};
    for (const auto &[marker, base] : kinds) {
        if (lowered.find(marker) != std::string::npos)
            picture = base + secured;
    }
    return picture;
}

void TMRHList::Save()
{
    // Written even when the key vanished meanwhile, so that nothing is lost.
    THive::TTransaction transaction(m_hive);
    // The key is deleted first, so values left over from a longer earlier list do not remain past
    // Count.
    m_hive.DeleteKey(m_keyPath);
    if (m_hive.OpenKey(m_keyPath, true)) {
        for (int i = 0; i < Count(); ++i)
            m_hive.WriteString(m_keyPath, ValueName(i), m_entries[static_cast<std::size_t>(i)]);
    }
    transaction.Commit();
}

}  // namespace skiffmark
