/*
 * Keeps the recent session files, each with a date, stored as pairs of values under one hive key:
 * a string path and a binary date sharing an index. Remember reloads the stored list, moves or
 * inserts the path, dates it and saves, all under one transaction, then calls the refresh
 * callback. Purge trims to one entry and saves without reloading. The changed flag is set by the
 * constructor and by every save, and tells the menu when to rebuild.
 */
#include "core/config/MRUList.h"

#include "core/platform/Hive.h"
#include "core/text/StringUtil.h"

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>

namespace skiffmark {

namespace {

std::string PathValueName(int index)
{
    // Paths go in MRU-F00, MRU-F01 and so on; DateValueName gives the matching MRU-D name for the
    // same index.
    return "MRU-F" + ZeroPadded(index, 2);
}

std::string DateValueName(int index)
{
    return "MRU-D" + ZeroPadded(index, 2);
}

TDateTime FileModificationDate(const std::string &path)
{
    struct stat info {};
    // When stat fails, the date is 0, which TMRU treats as no date.
    if (::stat(path.c_str(), &info) != 0)
        return 0;
    return DateTimeFromTimeT(info.st_mtime);
}

}  // namespace

TMRUList::TMRUList(THive &hive, std::string keyPath) : m_hive(hive), m_keyPath(std::move(keyPath))
{
    Load();
    // Load does not set the flag, so the constructor sets it to make sure the menu is built the
    // first time.
    m_changed = true;
}

std::optional<TMRU> TMRUList::Entry(int index) const
{
    if (index < 0 || index >= Count())
        return std::nullopt;
    return m_entries[static_cast<std::size_t>(index)];
}

void TMRUList::Load()
{
    m_hive.OpenKey(m_keyPath, true);
    m_entries.clear();
    for (int i = 0; i < kCapacity; ++i) {
        // The scan stops at the first index missing either of its two values.
        if (!m_hive.ValueExists(m_keyPath, PathValueName(i)) || !m_hive.ValueExists(m_keyPath, DateValueName(i)))
            break;
        const auto date = m_hive.ReadBinary(m_keyPath, DateValueName(i));
        const auto path = m_hive.ReadString(m_keyPath, PathValueName(i));
        TMRU entry;
        // A pair that exists but cannot be read or decoded is skipped without ending the scan.
        // Later entries then move down one index at the next Save.
        if (!date.Ok() || !path.Ok() || !DateTimeFromBytes(date.value, entry.date))
            continue;
        entry.path = path.value;
        m_entries.push_back(std::move(entry));
    }
}

void TMRUList::Touch(const std::string &givenPath)
{
    // Comparison uses the full path, so a relative and an absolute name for the same file match.
    const std::string path = FullSessionPath(givenPath);
    // File names are case-sensitive here: "report.zolx" and "Report.zolx" are two files.
    auto found =
        std::find_if(m_entries.begin(), m_entries.end(), [&](const TMRU &entry) { return entry.path == path; });
    if (found != m_entries.end()) {
        // The entry is copied before the erase, because erasing invalidates found. Its old date is
        // kept.
        TMRU entry = *found;
        m_entries.erase(found);
        m_entries.insert(m_entries.begin(), std::move(entry));
    } else {
        // A new entry has date 0 until Remember dates it.
        m_entries.insert(m_entries.begin(), TMRU{path, 0});
    }
    if (m_entries.size() > kCapacity)
        m_entries.resize(kCapacity);
}

void TMRUList::Remember(const std::string &path)
{
    ChangeStoredList([&] {
        Touch(path);
        // After Touch, the touched path is always at the front, so front() is the entry to date.
        m_entries.front().date = FileModificationDate(FullSessionPath(path));
    });
    // The callback runs after the transaction has been committed.
    RequestRefresh();
}

void TMRUList::Purge()
{
    // An empty list stays empty. Because nothing is reloaded first, entries another program stored
    // since the last load are overwritten.
    if (m_entries.size() > 1)
        m_entries.resize(1);
    Save();
    RequestRefresh();
}

void TMRUList::ChangeStoredList(const std::function<void()> &change)
{
    // Another program may have saved the list since it was loaded here: read,
    // change and write it under one lock, so that neither loses the other's entry.
    THive::TTransaction transaction(m_hive);
    // Load discards any in-memory changes that were not saved, such as a Touch made without a
    // save.
    Load();
    change();
    Save();
    transaction.Commit();
}

void TMRUList::Save()
{
    // Written even when the key vanished meanwhile, so that nothing is lost.
    THive::TTransaction transaction(m_hive);
    // Deleting the key first removes pairs with indexes past the new Count.
    m_hive.DeleteKey(m_keyPath);
    if (m_hive.OpenKey(m_keyPath, true)) {
        for (int i = 0; i < Count(); ++i) {
            const TMRU &entry = m_entries[static_cast<std::size_t>(i)];
            m_hive.WriteBinary(m_keyPath, DateValueName(i), DateTimeBytes(entry.date));
            m_hive.WriteString(m_keyPath, PathValueName(i), entry.path);
        }
    }
    transaction.Commit();
    m_changed = true;
}

void TMRUList::RequestRefresh()
{
    // With no callback set, nothing happens.
    if (m_refreshRequest)
        m_refreshRequest();
}

std::string FullSessionPath(const std::string &path)
{
    // An empty path is returned empty instead of being resolved against the working folder.
    if (path.empty())
        return path;
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(path, error);
    // On error, the given path is returned unchanged. lexically_normal removes "." and ".."
    // without touching the disk: "./a/../s.zolx" in /home/u gives "/home/u/s.zolx".
    return error ? path : full.lexically_normal().string();
}

std::string RecentSessionCaption(const std::string &path)
{
    // Everything from the last dot on is removed: "a.b.zolx" gives "a.b", ".zolx" gives "", and a
    // name with no dot stays whole.
    std::string name = std::filesystem::path(path).filename().string();
    const auto dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

}  // namespace skiffmark
