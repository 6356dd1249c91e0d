// The refresh of the main window's state: command states, statistics, the
// status bar and the caption; the busy state of long operations.
#include "core/workspace/StatusPresenter.h"

#include "core/crawl/SiteStatus.h"
#include "core/i18n/Messages.h"
#include "core/platform/Version.h"
#include "core/text/Format.h"
#include "core/text/StringUtil.h"
#include "core/workspace/Workspace.h"

#include <algorithm>
#include <filesystem>

namespace skiffmark {

TStatusPresenter::TStatusPresenter(TWorkspace &workspace) : m_workspace(workspace) {}

// This refreshes only the command states and tells the window; statistics, status bar and caption
// stay as they were.
void TStatusPresenter::RefreshCommands()
{
    m_commands = CommandAvailability(Facts());
    if (m_refreshListener)
        m_refreshListener();
}

void TStatusPresenter::ReportProgress(int progress)
{
    m_busyProgress = progress;
    IdleRefresh();
}

// This writes the workspace flag directly and then does a full refresh, so the commands see the
// new ribbon state.
void TStatusPresenter::SetRibbonEnabled(bool enabled)
{
    m_workspace.m_ribbonEnabled = enabled;
    RefreshMainWindow();
}

void TStatusPresenter::BeginUpdateCheck()
{
    m_workspace.m_flags.CheckingUpdate = true;
    m_workspace.m_ribbonEnabled = false;
    m_busyProgress = 0;
    // Setting the shown progress to -1 makes the first status-bar fill show 0 instead of being
    // skipped as unchanged.
    m_shownBusyProgress = -1;
    RefreshMainWindow();
}

void TStatusPresenter::ShowUpdateCheckProgress(int progress)
{
    m_busyProgress = progress;
    UpdateStatusBar();
}

void TStatusPresenter::EndUpdateCheck()
{
    m_workspace.m_flags.CheckingUpdate = false;
    m_workspace.m_ribbonEnabled = true;
    // The bar is rebuilt from empty, which clears the time, the count and the progress left by the
    // check.
    m_statusBar = TStatusBar();
    m_statusBar.state = MessageText(Msg::Ready);
    if (m_statusBarListener)
        m_statusBarListener(m_statusBar);
    RefreshMainWindow();
}

// This runs work on the calling thread between two full refreshes. The flag and the disabled
// ribbon cover the whole of it, and work reports through ReportProgress.
void TStatusPresenter::RunBusy(bool TActivityFlags::*flag, const std::function<void()> &work)
{
    m_workspace.m_flags.*flag = true;
    m_workspace.m_ribbonEnabled = false;
    m_busyProgress = 0;
    m_shownBusyProgress = -1;
    RefreshMainWindow();
    m_workspace.m_ui.SetBusyCursor(true);
    // Pending calls run once before the blocking work, so the busy cursor and the disabled ribbon
    // can be painted.
    m_workspace.m_pump.LetPendingRun(std::chrono::milliseconds(0));
    work();
    m_busyProgress = 100;
    // IdleRefresh updates the status bar before its period check, so the final 100 is shown even
    // when the full refresh is skipped.
    IdleRefresh();
    m_workspace.m_ui.SetBusyCursor(false);
    m_workspace.m_ribbonEnabled = true;
    // The flag is cleared after the ribbon is back on, so the final refresh sees neither the busy
    // state nor a disabled ribbon.
    m_workspace.m_flags.*flag = false;
    RefreshMainWindow();
}

TWorkspaceFacts TStatusPresenter::Facts() const
{
    TWorkspaceFacts facts;
    facts.ribbonEnabled = m_workspace.m_ribbonEnabled;
    facts.running = m_workspace.m_flags.Running;
    facts.runEnded = m_workspace.m_flags.RunEnded;
    facts.siteRows = m_workspace.SiteList().Rows().size();
    facts.selectedRows = m_workspace.SiteList().SelectedCount();
    facts.resultRows = m_workspace.Results().Count();
    facts.shownRows = m_workspace.SiteList().ShownRowCount();
    // The scanned-page fact is worked out only for a single selection. It is true when that row's
    // ninth cell is anything but "-".
    if (facts.selectedRows == 1) {
        for (const auto &row : m_workspace.SiteList().Rows()) {
            if (row->selected)
                facts.selectedRowHasScannedPage = row->cells[8] != "-";
        }
    }
    return facts;
}

std::string TStatusPresenter::ElapsedRunText() const
{
    // The hours are turned into whole seconds and split. For example, 3725 s gives "1:02:05"; the
    // hours are not padded and can go past 24.
    const auto seconds = static_cast<long long>(m_workspace.RunController().HoursSinceRunStart() * 3600.0);
    return std::to_string(seconds / 3600) + ":" + ZeroPadded((seconds / 60) % 60, 2) + ":" +
           ZeroPadded(seconds % 60, 2);
}

void TStatusPresenter::ComputeStatistics()
{
    TStatisticsInput input;
    // Raw pointers to each row's site are taken for one Compute; the rows keep ownership of them.
    input.sites.reserve(m_workspace.SiteList().Rows().size());
    for (const auto &row : m_workspace.SiteList().Rows())
        input.sites.push_back(row->site.get());
    input.resultRows = m_workspace.Results().Count();
    input.checkedItems = m_workspace.Results().CheckedItems();
    input.brokenItems = m_workspace.Results().BrokenItems();
    input.pendingItems = m_workspace.Results().PendingItems();
    input.hoursSinceRunStart = m_workspace.RunController().HoursSinceRunStart();
    input.processThreads = m_workspace.RunController().ProcessThreads();
    input.pressure = m_workspace.RunController().Pressure();
    m_statistics.Compute(input);
}

void TStatusPresenter::UpdateStatusBar()
{
    if (FillStatusBar() && m_statusBarListener)
        m_statusBarListener(m_statusBar);
}

std::string TStatusPresenter::RunningStateText() const
{
    const auto &rows = m_workspace.SiteList().Rows();
    const auto waiting = std::count_if(rows.begin(), rows.end(),
                                       [](const auto &row) { return row->site->Status == kStatusWaitingForHost; });
    // The count is taken over every row, shown or hidden by the filter.
    if (waiting == 0)
        return MessageText(Msg::Walking);
    return FormatText(MessageText(Msg::WalkingHostsWaiting), {static_cast<std::int64_t>(waiting)});
}

bool TStatusPresenter::FillStatusBar()
{
    TStatusBar &bar = m_statusBar;
    const TActivityFlags &f = m_workspace.m_flags;
    // The update check counts as busy here, but not in IdleRefresh; during it, progress comes
    // through ShowUpdateCheckProgress.
    const bool busy = f.CheckingUpdate || f.OpeningSession || f.PastingSites || f.SavingSession || f.Exporting ||
                      f.CopyingSites || f.CuttingSites;
    // A reset session with nothing going on shows a fresh "Ready" bar and skips every later case.
    if (f.SessionReset && !f.Running && !f.Stopping && !f.RunEnded && !busy) {
        bar = TStatusBar();
        bar.state = MessageText(Msg::Ready);
        return true;
    }
    auto count = [this] { return std::to_string(m_workspace.Results().Count()) + MessageText(Msg::UrlsFound); };
    // A running state fills time, count and state but does not return, so a busy state or a link
    // check further down can replace the state text.
    if (f.Running) {
        bar.time = ElapsedRunText();
        bar.count = count();
        bar.state = RunningStateText();
        bar.timeEnabled = bar.countEnabled = bar.stateEnabled = true;
        bar.progressVisible = false;
    }
    // The first set flag in this order wins when more than one is set; its message number goes
    // straight to MessageText.
    const std::pair<bool, int> kBusyStates[] = {
        {f.CheckingUpdate, 600}, {f.OpeningSession, 607}, {f.PastingSites, 611}, {f.SavingSession, 608},
        {f.Exporting, 612},      {f.CopyingSites, 609},   {f.CuttingSites, 610},
    };
    for (const auto &[set, message] : kBusyStates) {
        if (!set)
            continue;
        // Nothing new to show: the update ends here (a long operation reports
        // far more often than its whole-number progress moves).
        if (m_busyProgress == m_shownBusyProgress)
            return false;
        m_shownBusyProgress = m_busyProgress;
        bar.state = MessageText(message);
        bar.stateEnabled = true;
        bar.progressVisible = true;
        bar.progress = m_busyProgress;
        return true;
    }
    // While threads stop, the state text and the progress bar both follow the stop progress of the
    // run controller.
    if (f.Stopping) {
        bar.time = ElapsedRunText();
        bar.count = count();
        bar.timeEnabled = bar.countEnabled = bar.stateEnabled = true;
        bar.state = FormatText(MessageText(Msg::TerminatingThreads),
                               {std::to_string(m_workspace.RunController().StopProgress()) + "%"});
        bar.progressVisible = true;
        bar.progress = m_workspace.RunController().StopProgress();
        return true;
    }
    // After a run, the last time and count stay visible but disabled. The link check below can
    // still replace the state while items wait.
    if (f.RunEnded) {
        // The last figures of the run, in the current language.
        bar.time = ElapsedRunText();
        bar.count = count();
        bar.progressVisible = false;
        bar.timeEnabled = bar.countEnabled = false;
        bar.state = MessageText(Msg::RunTerminated);
        bar.stateEnabled = false;
    }
    ShowLinkCheckProgress(bar);
    return true;
}

void TStatusPresenter::ShowLinkCheckProgress(TStatusBar &bar) const
{
    // With nothing pending the bar is left as the cases above made it, so a division by zero
    // cannot happen below.
    const std::size_t pending = m_workspace.Results().PendingItems();
    if (pending == 0)
        return;
    // The walks done, the checks go on: their share answered so far.
    const std::size_t checked = m_workspace.Results().CheckedItems();
    bar.state = FormatText(MessageText(Msg::CheckingLinks), {static_cast<std::int64_t>(pending)});
    bar.stateEnabled = true;
    bar.progressVisible = true;
    // For example, 30 checked and 10 pending give 30 * 100 / 40 = 75.
    bar.progress = static_cast<int>(checked * 100 / (checked + pending));
}

void TStatusPresenter::RefreshMainWindow()
{
    // Progress texts change during a run: the filter looks at the rows again.
    m_workspace.SiteList().ReapplySiteFilter();
    // The facts come after the filter is reapplied, because the shown row count and the selection
    // depend on it.
    m_commands = CommandAvailability(Facts());
    ComputeStatistics();
    UpdateStatusBar();
    m_caption = DisplayName();
    // Only the file's stem is added. For example, "runs/crawl.session" adds " : crawl".
    if (const std::string &file = m_workspace.Session().SessionFileName(); !file.empty())
        m_caption += " : " + std::filesystem::path(file).stem().string();
    if (m_refreshListener)
        m_refreshListener();
}

bool TStatusPresenter::IdleRefresh()
{
    const TActivityFlags &f = m_workspace.m_flags;
    // When nothing runs, stops or is busy, this returns at once and refreshes nothing.
    const bool busy =
        f.OpeningSession || f.SavingSession || f.Exporting || f.CopyingSites || f.CuttingSites || f.PastingSites;
    if (!f.Running && !f.Stopping && !busy)
        return false;
    // Busy states update the status bar on every call. FillStatusBar itself skips the update when
    // the whole-number progress has not moved.
    if (busy)
        UpdateStatusBar();
    const auto now = std::chrono::steady_clock::now();
    // The full refresh happens at most once per period, 300 ms by default.
    if (now - m_lastRefresh < std::chrono::milliseconds(m_refreshPeriod))
        return false;
    // Pending calls run before and after the refresh, so queued callbacks and the repaint both get
    // through during long work on this thread.
    m_workspace.m_pump.LetPendingRun(std::chrono::milliseconds(0));
    RefreshMainWindow();
    m_workspace.m_pump.LetPendingRun(std::chrono::milliseconds(0));
    // The next period starts when the refresh ends, not when it began.
    m_lastRefresh = std::chrono::steady_clock::now();
    return true;
}

}  // namespace skiffmark
