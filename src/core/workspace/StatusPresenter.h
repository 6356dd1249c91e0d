// What the main window shows of the workspace's state: the command states,
// the statistics, the status bar and the caption; the busy state of long
// operations (the update check's too) and the pacing of refreshes.
#pragma once

#include "core/forms/CommandAvailability.h"
#include "core/workspace/Statistics.h"

#include <chrono>
#include <functional>
#include <string>

namespace skiffmark {

class TWorkspace;
struct TActivityFlags;

// What the status bar shows.
struct TStatusBar {
    std::string time;   // "h:mm:ss" of the run
    std::string count;  // result rows and " URL(s) found"
    std::string state;
    bool timeEnabled = false;
    bool countEnabled = false;
    bool stateEnabled = false;
    bool progressVisible = false;
    int progress = 0;
};

class TStatusPresenter final {
public:
    explicit TStatusPresenter(TWorkspace &workspace);
    TStatusPresenter(const TStatusPresenter &) = delete;
    TStatusPresenter &operator=(const TStatusPresenter &) = delete;

    void RefreshMainWindow();
    // The command states again, after a change of selection, and the window told.
    void RefreshCommands();
    // Paces the full refresh during long work; true when it refreshed.
    bool IdleRefresh();
    void SetRefreshPeriod(int milliseconds) { m_refreshPeriod = milliseconds; }
    int RefreshPeriod() const { return m_refreshPeriod; }

    const TCommandStates &Commands() const { return m_commands; }
    const TStatistics &Statistics() const { return m_statistics; }
    void ResetStatistics() { m_statistics.Reset(); }
    const TStatusBar &StatusBar() const { return m_statusBar; }
    // Told after each update of the status bar, for the window to repaint it
    // (the headless program prints export progress from it).
    void SetStatusBarListener(std::function<void(const TStatusBar &)> listener)
    {
        m_statusBarListener = std::move(listener);
    }
    const std::string &Caption() const { return m_caption; }
    // Told at the end of every refresh of the main window, for the window to
    // bring its views up to date.
    void SetRefreshListener(std::function<void()> listener) { m_refreshListener = std::move(listener); }
    TWorkspaceFacts Facts() const;

    // Long operations: busy flag, ribbon off, progress from 0 to 100.
    void RunBusy(bool TActivityFlags::*flag, const std::function<void()> &work);
    void ReportProgress(int progress);

    // The ribbon is off while the update shows its dialogs.
    void SetRibbonEnabled(bool enabled);
    // The silent update check: a busy state whose status bar follows progress;
    // at its end the status bar says "Ready" again.
    void BeginUpdateCheck();
    void ShowUpdateCheckProgress(int progress);
    void EndUpdateCheck();

private:
    void ComputeStatistics();
    void UpdateStatusBar();
    // False when an unchanged busy progress ended the update early.
    bool FillStatusBar();
    // "walking...", and how many sites wait for a host that asked for a pause.
    std::string RunningStateText() const;
    // "checking links... N pending", with the share answered, while any wait.
    void ShowLinkCheckProgress(TStatusBar &bar) const;
    std::string ElapsedRunText() const;

    TWorkspace &m_workspace;
    int m_refreshPeriod = 300;
    int m_busyProgress = 0;
    int m_shownBusyProgress = -1;
    std::chrono::steady_clock::time_point m_lastRefresh{};
    TStatistics m_statistics;
    TCommandStates m_commands;
    TStatusBar m_statusBar;
    std::function<void(const TStatusBar &)> m_statusBarListener;
    std::function<void()> m_refreshListener;
    std::string m_caption;
};

}  // namespace skiffmark
