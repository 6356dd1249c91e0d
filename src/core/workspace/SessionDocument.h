// The session as a document: reset, open, add, save, the general-settings
// questions, the load errors, the recent sessions and the question asked
// before a session that holds something is closed.
#pragma once

#include "core/session/ZOLXManager.h"

#include <optional>
#include <string>

namespace skiffmark {

class TOptions;
class TUserInterface;
class TWorkspace;

class TSessionDocument final {
public:
    explicit TSessionDocument(TWorkspace &workspace);
    TSessionDocument(const TSessionDocument &) = delete;
    TSessionDocument &operator=(const TSessionDocument &) = delete;

    void NewSession();
    void OpenSession();
    void AddSession();
    void SaveSession();
    void SaveSessionAs();
    bool LoadSessionFile(const std::string &path);
    bool AddSessionFile(const std::string &path);
    bool SaveSessionFile(const std::string &path);
    void OpenRecentSession(int index);
    void OpenLastSessionAtStartUp();
    // True when the session may go: it holds no site and no result, or the
    // user agreed to close it.
    bool ConfirmCloseSession();
    void ResetSession();
    const std::string &SessionFileName() const { return m_sessionFileName; }
    const TSessionDescription &Description() const { return m_description; }

private:
    std::optional<std::string> ChooseSessionToOpen();
    bool AskOpenSettings();
    bool AskSaveSettings();
    void ShowLoadError(int errorCode);
    bool ReadSessionInto(const std::string &path, bool fresh);

    TWorkspace &m_workspace;
    TOptions &m_options;
    TUserInterface &m_ui;
    std::string m_sessionFileName;
    TSessionDescription m_description;
};

}  // namespace skiffmark
