// The life of a session: reset, open, add, save, the general-settings
// questions, the load errors and the recent sessions.
#include "core/workspace/SessionDocument.h"

#include "core/config/Options.h"
#include "core/i18n/Messages.h"
#include "core/text/Format.h"
#include "core/text/StringUtil.h"
#include "core/workspace/Alert.h"
#include "core/workspace/ChooserFolder.h"
#include "core/workspace/FileErrorText.h"
#include "core/workspace/RunOptions.h"
#include "core/workspace/Workspace.h"

#include <filesystem>

namespace skiffmark {

namespace {

// SaveSessionAs adds this extension when the chosen path does not contain it anywhere, in any
// letter case.
constexpr const char *kSessionExtension = ".zolx";

TTaskDialog SessionDialog(int instruction, int content, TDialogIcon icon)
{
    TTaskDialog dialog;
    dialog.title = MessageText(Msg::SessionManager);
    dialog.instruction = MessageText(instruction);
    dialog.content = MessageText(content);
    dialog.icon = icon;
    return dialog;
}

}  // namespace

TSessionDocument::TSessionDocument(TWorkspace &workspace)
    : m_workspace(workspace), m_options(workspace.m_options), m_ui(workspace.m_ui)
{
}

bool TSessionDocument::ConfirmCloseSession()
{
    // An empty session, with no sites and no results, closes without asking.
    if (m_workspace.SiteList().RowCount() == 0 && m_workspace.Results().Count() == 0)
        return true;
    TTaskDialog dialog = SessionDialog(Msg::ClosingCurrentSession, Msg::ConfirmCloseSession, TDialogIcon::Question);
    dialog.yesNo = true;
    return m_ui.ShowTaskDialog(dialog).button == kAnswerYes;
}

void TSessionDocument::ResetSession()
{
    m_workspace.m_flags = TActivityFlags();
    m_workspace.m_flags.SessionReset = true;
    // Without a file name, SaveSession asks for one through SaveSessionAs.
    m_sessionFileName.clear();
    m_description = TSessionDescription();
    m_workspace.ClearContents();
    m_workspace.Status().ResetStatistics();
    m_workspace.Status().RefreshMainWindow();
}

void TSessionDocument::NewSession()
{
    if (ConfirmCloseSession())
        ResetSession();
}

std::optional<std::string> TSessionDocument::ChooseSessionToOpen()
{
    TFileChoice choice;
    choice.filter = MessageText(Msg::SessionFileFilter);
    choice.mustExist = true;
    choice.title = MessageText(Msg::OpenSessionFile);
    choice.initialFolder = FileChooserFolder(m_options);
    auto path = m_ui.ChooseFile(choice);
    // The chooser's folder is remembered only when a file was chosen.
    if (path)
        RememberFolderOf(m_options, *path);
    return path;
}

void TSessionDocument::OpenSession()
{
    if (!ConfirmCloseSession())
        return;
    if (const auto path = ChooseSessionToOpen())
        LoadSessionFile(*path);
}

void TSessionDocument::AddSession()
{
    if (const auto path = ChooseSessionToOpen())
        AddSessionFile(*path);
}

bool TSessionDocument::AskOpenSettings()
{
    // The OpenWarningMode setting decides: 1 always takes the file's settings, 0 asks, and any
    // other value never takes them.
    const int mode = m_options.Integer(Opt::OpenWarningMode);
    if (mode == 1)
        return true;
    if (mode != 0)
        return false;
    TTaskDialog dialog = SessionDialog(Msg::OpeningSessionFile, Msg::ConfirmOpenWithSettings, TDialogIcon::Question);
    dialog.alertCode = "INF001";
    dialog.commandButtons = {MessageText(Msg::LoadSitesAndSettings), MessageText(Msg::LoadSitesOnly)};
    // Only the first button, load sites and settings, takes the settings. Closing the dialog loads
    // the sites alone.
    return m_ui.ShowTaskDialog(dialog).button == kFirstCommandButton;
}

bool TSessionDocument::AskSaveSettings()
{
    // The SaveWarningMode setting works as OpenWarningMode does: 1 saves the settings, 0 asks, and
    // anything else leaves them out.
    const int mode = m_options.Integer(Opt::SaveWarningMode);
    if (mode == 1)
        return true;
    if (mode != 0)
        return false;
    TTaskDialog dialog = SessionDialog(Msg::SavingSessionFile, Msg::ConfirmSaveWithSettings, TDialogIcon::Question);
    dialog.alertCode = "INF002";
    dialog.commandButtons = {MessageText(Msg::SaveSitesAndSettings), MessageText(Msg::SaveSitesOnly)};
    return m_ui.ShowTaskDialog(dialog).button == kFirstCommandButton;
}

void TSessionDocument::ShowLoadError(int errorCode)
{
    // Each known read error picks its own message number, and any other code shares one message.
    const int content = errorCode == kZOLXNotASession ? 5035
                        : errorCode == kZOLXRepaired  ? 5036
                        : errorCode == kZOLXNotWhole  ? 6109
                                                      : 5038;
    TTaskDialog dialog = SessionDialog(Msg::UnableToReadFile, content, TDialogIcon::Error);
    // The alert code is "ZOL" and the error code padded to three digits; code 7 gives "ZOL007".
    dialog.alertCode = "ZOL" + ZeroPadded(errorCode, 3);
    m_ui.ShowTaskDialog(dialog);
}

bool TSessionDocument::ReadSessionInto(const std::string &givenPath, bool fresh)
{
    const std::string path = FullSessionPath(givenPath);
    // A fresh open resets before reading, so the file's sites replace the session's rather than
    // join it.
    if (fresh)
        ResetSession();
    TZOLXFileManager manager;
    manager.onProgress = [this](int progress) { m_workspace.Status().ReportProgress(progress); };
    m_workspace.Status().RunBusy(&TActivityFlags::OpeningSession, [&] {
        if (manager.ReadFile(path) != kZOLXOk)
            return;
        // The settings question is asked only when the file holds settings.
        const bool takeSettings = manager.HasSettings() && AskOpenSettings();
        manager.LoadSession(
            takeSettings, m_options,
            [this](const std::string &url, const TSiteWalkerCapabilities &settings, int position, bool select) {
                m_workspace.SiteList().InsertSite(false, true, select, position, 0, settings, url);
            });
    });
    const int code = manager.ErrorCode();
    // A file that was repaired while it was read is kept only when TryToCorrectZOLX allows it.
    // Otherwise it counts as a failed read.
    const bool accepted = code == kZOLXOk || (code == kZOLXRepaired && m_options.Boolean(Opt::TryToCorrectZOLX));
    if (!accepted) {
        // A failed fresh open resets again, so no sites from a partly read file are left in the
        // session.
        if (fresh)
            ResetSession();
        ShowLoadError(code);
        return false;
    }
    // An added file goes into the recent sessions only when AddToMRU is set, while an opened one
    // always does.
    if (fresh || m_options.Boolean(Opt::AddToMRU))
        m_options.RecentSessions().Remember(path);
    // Only an opened file becomes the session's file, so adding a file does not change where
    // SaveSession writes.
    if (fresh) {
        m_sessionFileName = path;
        m_description = manager.description;
    }
    m_workspace.Status().RefreshMainWindow();
    if (code == kZOLXRepaired) {
        TTaskDialog dialog = SessionDialog(Msg::FileSuccessfullyLoaded, Msg::FileCorrected, TDialogIcon::Information);
        dialog.alertCode = "INF008";
        ShowAlert(m_ui, m_options, dialog, "AlertOnCorrectZOLX", 65);
    }
    return true;
}

bool TSessionDocument::LoadSessionFile(const std::string &path)
{
    return ReadSessionInto(path, true);
}

bool TSessionDocument::AddSessionFile(const std::string &path)
{
    return ReadSessionInto(path, false);
}

bool TSessionDocument::SaveSessionFile(const std::string &givenPath)
{
    const std::string path = FullSessionPath(givenPath);
    TZOLXFileManager manager;
    manager.description = m_description;
    // During a run with run options, each saved setting is the value from before the run, so the
    // file does not keep values given for this run only.
    if (m_workspace.m_runOptions)
        manager.settingValue = [this](const TOptionParameter &option) {
            return m_workspace.m_runOptions->StoredValue(option);
        };
    manager.onProgress = [this](int progress) { m_workspace.Status().ReportProgress(progress); };
    m_workspace.Status().RunBusy(&TActivityFlags::SavingSession, [&] {
        // The question about saving settings is asked inside the busy state, just before writing.
        manager.SaveToFile(path, m_workspace.SiteList().Sites(false), AskSaveSettings(), m_options);
    });
    if (manager.ErrorCode() != kZOLXOk) {
        TTaskDialog dialog = SessionDialog(Msg::UnableToSaveFile, Msg::FileNotWritable, TDialogIcon::Error);
        // The text about the path and the system error goes in front of the general message.
        dialog.content = FileNotWrittenText(path, manager.SystemErrorNumber()) + dialog.content;
        m_ui.ShowTaskDialog(dialog);
        return false;
    }
    // Only a successful save makes this path the session's file and puts it into the recent
    // sessions.
    m_options.RecentSessions().Remember(path);
    m_sessionFileName = path;
    m_workspace.Status().RefreshMainWindow();
    return true;
}

void TSessionDocument::SaveSession()
{
    if (m_sessionFileName.empty())
        SaveSessionAs();
    else
        SaveSessionFile(m_sessionFileName);
}

void TSessionDocument::SaveSessionAs()
{
    TFileChoice choice;
    choice.filter = MessageText(Msg::SessionFileFilter);
    choice.save = true;
    choice.askBeforeOverwrite = true;
    choice.title = MessageText(Msg::OpenSessionFile);
    choice.initialFolder = FileChooserFolder(m_options);
    auto path = m_ui.ChooseFile(choice);
    if (!path)
        return;
    RememberFolderOf(m_options, *path);
    // Example: "Sites" becomes "Sites.zolx", while "sites.ZOLX" stays as it is.
    if (ToLowerAscii(*path).find(kSessionExtension) == std::string::npos)
        *path += kSessionExtension;
    SaveSessionFile(*path);
}

void TSessionDocument::OpenRecentSession(int index)
{
    const auto entry = m_options.RecentSessions().Entry(index);
    // An index with no recent entry does nothing.
    if (!entry)
        return;
    const std::filesystem::path path(entry->path);
    // The file's presence is checked before the close question, so a missing file never closes the
    // current session.
    if (!std::filesystem::exists(path)) {
        TTaskDialog dialog;
        dialog.alertCode = "ZOL006";
        dialog.title = MessageText(Msg::SessionManager);
        dialog.instruction = MessageText(Msg::FileNotFound);
        dialog.content =
            FormatText(MessageText(Msg::SessionFileNotFound), {path.filename().string(), path.parent_path().string()});
        dialog.icon = TDialogIcon::Error;
        m_ui.ShowTaskDialog(dialog);
        return;
    }
    if (ConfirmCloseSession())
        LoadSessionFile(entry->path);
}

void TSessionDocument::OpenLastSessionAtStartUp()
{
    // The last session is opened only when AutoOpenSession is set and the recent list has an
    // entry. The first entry is taken.
    if (m_options.Boolean(Opt::AutoOpenSession) && m_options.RecentSessions().Count() > 0)
        OpenRecentSession(0);
}

}  // namespace skiffmark
