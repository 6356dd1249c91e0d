// Run control: the start checks, the thread manager's tick, the dispatch of
// walkers within the thread budget, the stop sequence and the wait for the
// walker threads.
#include "core/workspace/RunController.h"

#include "core/config/Options.h"
#include "core/crawl/SiteStatus.h"
#include "core/crawl/SiteWalker.h"
#include "core/i18n/Messages.h"
#include "core/platform/ProcessInfo.h"
#include "core/text/Format.h"
#include "core/workspace/Alert.h"
#include "core/workspace/RunOptions.h"
#include "core/workspace/ThreadWait.h"
#include "core/workspace/Workspace.h"

#include <algorithm>

namespace skiffmark {

namespace {

// The message numbers of the run warnings' three command buttons, in order. AcceptRunWarnings
// reads the first as "open the options", the second as "go on", and any other as "do not start".
constexpr int kRunWarningButtons[] = {5064, 5065, 5066};

// A site counts toward the run while it waits, walks or has a failed thread. A failed thread
// counts because DispatchWalkers turns it into a recycling site that is walked again. The run can
// end only when this holds for no site.
bool IsActive(int status)
{
    return status == kStatusQueued || IsWalkingStatus(status) || status == kStatusThreadFailure ||
           status == kStatusRecycling;
}

// The sites that may get a walker: queued ones and failed ones put back by DispatchWalkers.
bool IsWaiting(int status)
{
    return status == kStatusQueued || status == kStatusRecycling;
}

}  // namespace

// By default the thread counter asks the operating system for the process's thread count;
// SetThreadCounter replaces it.
TRunController::TRunController(TWorkspace &workspace)
    : m_workspace(workspace), m_options(workspace.m_options), m_ui(workspace.m_ui),
      m_threadCounter([] { return ProcessThreadCount(); })
{
}

double TRunController::HoursSinceRunStart() const
{
    // Before any run the start is the clock's zero time point, and the answer is 0 hours.
    if (m_runStart == TClock::TTimePoint{})
        return 0;
    // A run that ended counts up to its end, however long its end dialog stays.
    const TClock::TTimePoint end = m_runEnd ? *m_runEnd : m_clock->Now();
    // Example: a start at 10:00 and an end at 11:30 give 1.5 hours, however late this is asked.
    return std::chrono::duration<double>(end - m_runStart).count() / 3600.0;
}

bool TRunController::WalkerThreadsRunning()
{
    return TSiteWalker::RunningThreads() > 0;
}

void TRunController::WaitForWalkerThreads(std::optional<std::chrono::milliseconds> limit)
{
    // Pumps pending calls and checks WalkerThreadsRunning every 20 ms until it is false, or until
    // limit has passed.
    WaitForThreadsToEnd(m_workspace.m_pump, WalkerThreadsRunning, std::chrono::milliseconds(20), limit);
}

int TRunController::CountActiveSites() const
{
    const auto &rows = m_workspace.SiteList().Rows();
    return static_cast<int>(
        std::count_if(rows.begin(), rows.end(), [](const auto &row) { return IsActive(row->site->Status); }));
}

int TRunController::CountLiveWalkers() const
{
    const auto &rows = m_workspace.SiteList().Rows();
    // A site has a live walker while Walker() is set. This count stands in for the thread count
    // when the counter gives none.
    return static_cast<int>(
        std::count_if(rows.begin(), rows.end(), [](const auto &row) { return row->site->Walker() != nullptr; }));
}

TSiteRow *TRunController::NextWaitingSite() const
{
    // Sites are taken in site-list order, so the earliest waiting row gets the next walker.
    for (const auto &row : m_workspace.SiteList().Rows()) {
        if (IsWaiting(row->site->Status))
            return row.get();
    }
    return nullptr;
}

void TRunController::LogRunBanner(int message)
{
    // The banner is written only at verbose levels 1 and 2: a line of 76 stars, the message, and
    // another line of stars.
    const int verbose = m_options.Integer(Opt::LoggingVerbose);
    if (verbose != 1 && verbose != 2)
        return;
    const std::string stars(76, '*');
    m_workspace.AppendLog({stars, MessageText(message), stars});
}

bool TRunController::ExecuteRun()
{
    // Both flags are checked, so a run cannot start while a stop is still waiting for walkers or
    // showing its end dialog.
    if (m_workspace.m_flags.Running || m_workspace.m_flags.Stopping)
        return false;
    if (!AcceptRunWarnings())
        return false;

    // The flags of the previous run, AutoStop and RunEnded among them, go back to their defaults
    // before Running is set.
    m_workspace.m_flags = TActivityFlags();
    m_workspace.m_flags.Running = true;
    m_runStart = m_clock->Now();
    // Clearing the end makes HoursSinceRunStart count up to now again.
    m_runEnd.reset();
    m_threadManagerEnabled = true;
    // The budget is read once per run, and a change of ThreadsMax during a run does not reach
    // DispatchWalkers.
    m_threadBudget = m_options.Integer(Opt::ThreadsMax);
    m_pressure = 0;
    LogRunBanner(Msg::ExecutionBegin);
    m_workspace.Status().RefreshMainWindow();
    return true;
}

bool TRunController::AcceptRunWarnings()
{
    // The three warnings: the first button opens the options and tests again,
    // the second goes on, anything else keeps the run from starting.
    struct TWarning {
        const char *option;
        const char *code;
        const char *page;
        int instruction;
        std::function<bool()> applies;
        std::function<std::string()> content;
    };
    // The processor masks are read once, before the warnings, while each option value is read
    // again every time a warning is tested.
    const TAffinityMasks masks = ReadAffinityMasks();
    const TWarning warnings[] = {
        {"AlertOnAffinity", "INF004", "processors", 3215,
         [&] {
             // Warns when the configured affinity mask equals the mask the process already has.
             return m_options.Boolean(Opt::AlertOnAffinity) &&
                    static_cast<std::uint32_t>(m_options.Integer(Opt::AffinityMask)) == masks.process;
         },
         [] { return MessageText(Msg::AffinityWarning); }},
        {"AlertOnThreads", "INF005", "threads", 3147,
         [&] {
             // Warns about more than 10 threads when the process may run on one processor only.
             return m_options.Boolean(Opt::AlertOnThreads) && masks.process == 1 &&
                    m_options.Integer(Opt::ThreadsMax) > 10;
         },
         [&] {
             return FormatText(MessageText(Msg::ThreadsAboveRecommended),
                               {std::int64_t{m_options.Integer(Opt::ThreadsMax)}});
         }},
        {"AlertOnThreads", "INF005", "threads", 3147,
         [&] {
             // Warns when the thread count goes past the limit the user set for this warning. It
             // shares its option and page with the warning before it.
             return m_options.Boolean(Opt::AlertOnThreads) &&
                    m_options.Integer(Opt::ThreadsMax) > m_options.Integer(Opt::AlertOnThreadsMax);
         },
         [&] {
             return FormatText(MessageText(Msg::ThreadsWarning), {std::int64_t{m_options.Integer(Opt::ThreadsMax)}});
         }},
    };
    for (const auto &warning : warnings) {
        // After the options dialog the same warning is tested again, because the user may have
        // changed what made it apply. Going on moves to the next warning.
        while (warning.applies()) {
            TTaskDialog dialog;
            dialog.alertCode = warning.code;
            dialog.title = MessageText(Msg::ProcessorsAndThreads);
            dialog.instruction = MessageText(warning.instruction);
            dialog.content = warning.content();
            dialog.icon = TDialogIcon::Warning;
            for (int button : kRunWarningButtons)
                dialog.commandButtons.push_back(MessageText(button));
            const TDialogAnswer answer = ShowCheckedDialog(m_ui, m_options, dialog, warning.option, 64);
            if (answer.button == kFirstCommandButton) {
                m_ui.OpenOptionsDialog(warning.page);
                continue;
            }
            if (answer.button == kFirstCommandButton + 1)
                break;
            return false;
        }
    }
    return true;
}

void TRunController::ThreadManagerTick()
{
    // Link-check outcomes are taken on every tick, even when no run is going, so that checks asked
    // again outside a run still land.
    const bool answered = m_workspace.TakeLinkCheckOutcomes();
    if (!m_threadManagerEnabled) {
        // Checks asked again outside a run: their answers show as they come.
        if (answered)
            m_workspace.Status().RefreshMainWindow();
        return;
    }
    // The manager stays off for the length of the tick, so a tick that comes while this one is
    // busy only takes outcomes.
    m_threadManagerEnabled = false;
    m_workspace.Status().RefreshMainWindow();
    // The run ends when no site is left to walk and every link asked is checked.
    if (CountActiveSites() == 0 && m_workspace.LinkChecksWaiting() == 0) {
        m_workspace.m_flags.AutoStop = true;
        // This stops without asking and shows the end dialog. It clears Running, so no dispatch
        // follows.
        StopRun(false, true);
    }
    if (m_workspace.m_flags.Running)
        DispatchWalkers();
    // StopRun sets AutoStop, so after a stop the manager stays off until ExecuteRun turns it on
    // again.
    if (!m_workspace.m_flags.AutoStop)
        m_threadManagerEnabled = true;
}

void TRunController::DispatchWalkers()
{
    bool recycled = false;
    for (auto &row : m_workspace.SiteList().Rows()) {
        // Failed sites go back to waiting, and their number raises the pressure below.
        if (row->site->Status == kStatusThreadFailure) {
            row->site->SetStatus(kStatusRecycling);
            recycled = true;
        }
    }
    // Pressure rises by 10 net on a tick that recycled a site and falls by 1 on any other, kept
    // within 0 to 98. It cuts that share off the budget.
    m_pressure = std::clamp(m_pressure + (recycled ? 11 : 0) - 1, 0, 98);
    // The counter counts every thread of the process, so the budget also covers threads that are
    // not walkers.
    int running = m_threadCounter ? m_threadCounter() : 0;
    if (running <= 0)
        running = CountLiveWalkers();
    int budget = m_threadBudget;
    if (m_pressure > 0)
        budget -= m_pressure * budget / 100;
    budget -= running;
    while (budget > 0) {
        TSiteRow *row = NextWaitingSite();
        if (!row)
            break;
        TSiteWalkerStart start;
        start.proxy = TSiteWalkerProxyOptions::Create(m_options);
        start.logLevel = m_options.Integer(Opt::LoggingVerbose);
        start.booster = m_options.Boolean(Opt::ThreadsBooster);
        start.affinityMask = static_cast<std::uint32_t>(m_options.Integer(Opt::AffinityMask));
        start.agentFactory = m_workspace.m_agentFactory;
        std::string error;
        // The walker copies the site's settings as it is made: it gets this
        // run's options, the site keeps its own.
        const TSiteWalkerCapabilities own = row->site->Capabilities;
        if (m_workspace.m_runOptions)
            m_workspace.m_runOptions->ApplyToSite(row->site->Capabilities);
        const bool created = TSiteWalker::Create(row->site, start, m_workspace, m_options, error) != nullptr;
        // The settings are restored whether or not creation succeeded.
        row->site->Capabilities = own;
        if (!created) {
            // A walker that could not be made puts its site back in the queue and raises the
            // pressure by one. Dispatch stops until the next tick.
            row->site->SetStatus(kStatusQueued);
            ++m_pressure;
            break;
        }
        --budget;
    }
}

void TRunController::CancelWaitingSites()
{
    for (auto &row : m_workspace.SiteList().Rows()) {
        const int status = row->site->Status;
        // Sites with no walker yet leave the active set, so CountActiveSites stops counting them.
        if (status == kStatusQueued || status == kStatusThreadFailure || status == kStatusRecycling)
            row->site->SetStatus(kStatusCanceled);
    }
}

void TRunController::StopWalkers()
{
    // ThreadsForce picks between letting walkers go at once and asking each one to stop and
    // waiting for it.
    const bool force = m_options.Boolean(Opt::ThreadsForce);
    for (auto &row : m_workspace.SiteList().Rows()) {
        TSiteItem &site = *row->site;
        auto walker = site.Walker();
        if (site.Status == kStatusCanceled || !walker)
            continue;
        if (force) {
            // Let go at once: the walker ends on its own, cut off from the session.
            walker->Detach();
            // Clearing the walker and cancelling make the site inactive at once, so the wait in
            // StopAllAndWait does not wait on it.
            site.ClearWalker(walker.get());
            site.SetStatus(kStatusCanceled);
        } else {
            // The site stays active until its status leaves the active set. StopAllAndWait asks
            // again on each pass until then.
            walker->ForceStop();
        }
    }
}

void TRunController::StopAllAndWait()
{
    // The ribbon stays disabled while the stop waits, and m_stopProgress goes from 0 to 100 for
    // the status display.
    m_workspace.m_ribbonEnabled = false;
    m_stopProgress = 0;
    m_workspace.Status().RefreshMainWindow();
    CancelWaitingSites();
    // The checks end with the walks: what they did not answer stays "not checked".
    m_workspace.StopLinkChecks();
    const int active = CountActiveSites();
    if (active > 0) {
        m_ui.SetBusyCursor(true);
        m_workspace.m_pump.LetPendingRun(std::chrono::milliseconds(0));
        while (CountActiveSites() > 0) {
            m_workspace.Status().IdleRefresh();
            // Cancelling is repeated on each pass, because a site that turns queued, failed or
            // recycling while the loop waits would keep it from ending.
            CancelWaitingSites();
            StopWalkers();
            // Walkers finish their walk on this thread's calls: serve them while waiting.
            m_workspace.m_pump.LetPendingRun(std::chrono::milliseconds(20));
            const int left = CountActiveSites();
            // Example: 8 sites active at the start and 2 left give (8 - 2) * 100 / 8 = 75 percent.
            m_stopProgress = (active - left) * 100 / active;
        }
    }
    LogRunBanner(Msg::ExecutionEnd);
    m_stopProgress = 100;
    m_workspace.Status().IdleRefresh();
    m_ui.SetBusyCursor(false);
    m_workspace.Status().RefreshMainWindow();
    m_workspace.m_ribbonEnabled = true;
}

void TRunController::StopRun(bool fromUser, bool showEndDialog)
{
    // A stop with no run going does nothing, so a second stop request is harmless.
    if (!m_workspace.m_flags.Running)
        return;
    // The user is asked only for a Stop command that comes before the run has already ended on its
    // own.
    if (fromUser && !m_workspace.m_flags.AutoStop) {
        TTaskDialog dialog;
        dialog.title = MessageText(Msg::Controls);
        dialog.instruction = MessageText(Msg::StopExecution);
        dialog.content = MessageText(Msg::ConfirmStopExecution);
        dialog.icon = TDialogIcon::Question;
        dialog.yesNo = true;
        if (m_ui.ShowTaskDialog(dialog).button != kAnswerYes)
            return;
    }
    // Stopping is set before Running is cleared, so ExecuteRun refuses a new run for the whole
    // stop, end dialog included.
    m_workspace.m_flags.Stopping = true;
    m_workspace.m_flags.Running = false;
    m_threadManagerEnabled = false;
    StopAllAndWait();
    // The end is taken after the wait, so the run's hours include the time spent stopping.
    m_runEnd = m_clock->Now();
    m_workspace.m_flags.RunEnded = true;
    m_workspace.m_flags.AutoStop = true;
    m_workspace.Status().RefreshMainWindow();
    if (showEndDialog) {
        const TSiteList &sites = m_workspace.SiteList();
        std::int64_t pages = 0;
        for (const auto &row : sites.Rows())
            pages += row->site->PagesVisited;
        TTaskDialog dialog;
        dialog.title = MessageText(Msg::ProductTitle);
        dialog.instruction = MessageText(Msg::OperationCompleted);
        // The summary gives the number of sites, the pages visited by all of them, and the number
        // of result rows.
        dialog.content =
            FormatText(MessageText(Msg::WalkSummary), {static_cast<std::int64_t>(sites.RowCount()), pages,
                                                       static_cast<std::int64_t>(m_workspace.Results().Count())});
        m_ui.ShowTaskDialog(dialog);
    }
    // Stopping is cleared only after the end dialog is closed.
    m_workspace.m_flags.Stopping = false;
    m_workspace.Status().RefreshMainWindow();
}

}  // namespace skiffmark
