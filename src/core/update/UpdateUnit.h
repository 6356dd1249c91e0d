// The software update as the main window runs it: the check (asked for, or
// silent at start-up), the offer of a newer release, its download, the
// countdown before the restart that installs it, the start of the installer
// at exit, and the step after the first start of a new release. Runs on the
// GUI thread; the work goes to the update jobs, the dialogs through the user
// interface.
#pragma once

#include "core/forms/UserInterface.h"
#include "core/update/UpdateJobs.h"

#include <functional>
#include <memory>
#include <string>

namespace skiffmark {

class TOptions;
class TUserInterface;

// What the update asks of the main window.
class TUpdateHost {
public:
    virtual ~TUpdateHost() = default;
    virtual void SetRibbonEnabled(bool enabled) = 0;
    // The silent check: busy state with the status bar's progress and the
    // start-up cursor; Show... also lets pending events run for a moment.
    virtual void BeginSilentCheck() = 0;
    virtual void ShowSilentCheckProgress(int progress) = 0;
    virtual void EndSilentCheck() = 0;
    virtual void RefreshViews() = 0;
    // Lets pending events run for a moment (waiting for a job).
    virtual void LetEventsRun() = 0;
    // The close that installs the downloaded release now; comes back to
    // TUpdateUnit::OnCloseRequest.
    virtual void RequestClose() = 0;
    virtual void ShowWhatsNew() = 0;
};

// The cause of a failed check or download, in the interface's language,
// for the details of the error dialog.
std::string UpdateFailureDetails(const TUpdateFailure &failure);

class TUpdateUnit {
public:
    // settings: made afresh for each check, so that language and proxy are
    // the current ones.
    TUpdateUnit(TOptions &options, TUserInterface &ui, TUpdateHost &host, std::function<TUpdateSettings()> settings);
    ~TUpdateUnit();

    void CheckForUpdate(bool interactive);

    enum class TCloseDecision {
        Proceed,  // nothing to install now: the usual close
        Close,    // the countdown ran out and the installer was started
        Refuse,   // the countdown was cancelled, or the installer could not be started
    };
    // The first step of the main window's close request.
    TCloseDecision OnCloseRequest();
    // At a normal exit: starts an installer downloaded for installation at
    // exit; an error dialog when it cannot be started.
    void StartInstallerAtExit();

    // The step at the first start of a new release; upgrade brings the
    // stored rules up to date on the updater's thread.
    void RunPostInstallation(std::function<void()> upgrade);

    bool Downloaded() const { return m_downloaded; }
    bool InstallNow() const { return m_installNow; }
    const std::string &InstallerFile() const { return m_installerFile; }
    // Cancels the jobs still running (the window is closing).
    void CancelJobs();

private:
    // A job on its own thread, or on this one when no thread can be made.
    void Launch(const std::shared_ptr<TUpdateJob> &job);
    void Offer(const TUpdateReading &reading, const TUpdateSettings &settings);
    // The silent check's wait: the status bar follows the job, events keep running.
    void WaitSilently(const TUpdateJob &job);
    bool StartInstaller();
    void ShowUpdateError(int message, const char *alertCode, const std::string &details);
    TTaskDialog UpdateDialog(int instruction, const std::string &content) const;

    TOptions &m_options;
    TUserInterface &m_ui;
    TUpdateHost &m_host;
    std::function<TUpdateSettings()> m_settings;
    std::vector<std::shared_ptr<TUpdateJob>> m_jobs;

    bool m_downloaded = false;
    bool m_installNow = false;
    std::string m_installerFile;
    std::string m_installerDigest;
    std::string m_installerParameters;
};

}  // namespace skiffmark
