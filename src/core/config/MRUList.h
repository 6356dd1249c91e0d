// The recent session files of the application menu, most recent first.
#pragma once

#include "core/platform/DateTime.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace skiffmark {

class THive;

struct TMRU {
    std::string path;    // full path of the session file
    TDateTime date = 0;  // 0: none
};

class TMRUList {
public:
    static constexpr int kCapacity = 16;

    // Loads the list from keyPath (creating the key when missing).
    TMRUList(THive &hive, std::string keyPath);

    int Count() const { return static_cast<int>(m_entries.size()); }
    std::optional<TMRU> Entry(int index) const;
    const std::vector<TMRU> &Entries() const { return m_entries; }

    // Moves the path (compared exactly: file names are case-sensitive) or
    // inserts it at the top; a relative path is kept as its full path.
    void Touch(const std::string &path);
    // Touch, date the top entry with the file's modification time, save,
    // notify; the stored list is read again first, in the same transaction
    // as the save, so that entries another program saved meanwhile stay.
    void Remember(const std::string &path);
    // Keeps only the most recent entry, saves, notifies.
    void Purge();
    void Save();

    // Set whenever the list was loaded or saved; the menu clears it after a rebuild.
    bool Changed() const { return m_changed; }
    void ClearChanged() { m_changed = false; }
    // The menu is built again at the next refresh (after the options changed how it shows).
    void MarkChanged() { m_changed = true; }
    // Called after Remember and Purge so the main window can rebuild its menu.
    void SetRefreshRequest(std::function<void()> request) { m_refreshRequest = std::move(request); }

    const std::string &KeyPath() const { return m_keyPath; }

private:
    void Load();
    // Reads the stored list, applies change and writes it, in one transaction.
    void ChangeStoredList(const std::function<void()> &change);
    void RequestRefresh();

    THive &m_hive;
    std::string m_keyPath;
    std::vector<TMRU> m_entries;
    bool m_changed = false;
    std::function<void()> m_refreshRequest;
};

// The full path of a session file, made from the working folder when given
// relative, so that it names the same file from anywhere.
std::string FullSessionPath(const std::string &path);

// The menu caption of a recent session: the file name without its extension.
std::string RecentSessionCaption(const std::string &path);

}  // namespace skiffmark
