/*
 * Builds the main window around a TWorkspace that holds the data and takes every decision, and
 * wires the command actions, ribbon, site and result panes, log box, status bar and dialogs to it.
 * The constructor's order follows who needs whom: workspace, update unit and dialogs first, then
 * actions, ribbon and views, then the listeners, timers and the command target that holds
 * references to all of them. Data flows back through the workspace's refresh listener into
 * SyncViews, which updates each view, the title and the command states. Commands go the other way
 * through Run and the command table. closeEvent decides whether the window may close, then stops
 * timers, walkers and update jobs.
 */
#include "gui/main/MainWindow.h"

#include "core/config/Options.h"
#include "core/i18n/Messages.h"
#include "gui/main/CommandActions.h"
#include "gui/main/Icons.h"
#include "gui/main/ListKeys.h"
#include "gui/main/LogModel.h"
#include "gui/main/MainDialogs.h"
#include "gui/main/MainRibbon.h"
#include "gui/main/MainStatusBar.h"
#include "gui/main/ResultModel.h"
#include "gui/main/ResultPane.h"
#include "gui/main/SiteListModel.h"
#include "gui/main/SitePane.h"
#include "gui/main/StatisticsModel.h"
#include "gui/widgets/ColorScheme.h"
#include "gui/widgets/TaskDialog.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QListView>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>

namespace skiffmark {

// The main window as the software update sees it.
class TMainWindow::TUpdateHostOfWindow final : public TUpdateHost {
public:
    explicit TUpdateHostOfWindow(TMainWindow &window) : m_window(window) {}

    void SetRibbonEnabled(bool enabled) override { m_window.m_workspace->Status().SetRibbonEnabled(enabled); }
    // Qt stacks override cursors, so this push must be matched by the restore in EndSilentCheck.
    void BeginSilentCheck() override
    {
        m_window.m_workspace->Status().BeginUpdateCheck();
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    }
    void ShowSilentCheckProgress(int progress) override
    {
        m_window.m_workspace->Status().ShowUpdateCheckProgress(progress);
        LetEventsRun();
    }
    void EndSilentCheck() override
    {
        QGuiApplication::restoreOverrideCursor();
        m_window.m_workspace->Status().EndUpdateCheck();
    }
    void RefreshViews() override { m_window.m_workspace->Status().RefreshMainWindow(); }
    void LetEventsRun() override { m_window.m_sync.LetPendingRun(std::chrono::milliseconds(25)); }
    void RequestClose() override
    {
        // After the flow that asks has ended.
        QTimer::singleShot(0, &m_window, [window = &m_window] { window->close(); });
    }
    void ShowWhatsNew() override { m_window.m_dialogs->ShowWhatsNew(); }

private:
    TMainWindow &m_window;
};

TMainWindow::TMainWindow(TOptions &options, QWidget *parent) : QMainWindow(parent), m_options(options)
{
    InitialiseResources();
    setObjectName(QStringLiteral("MainForm"));
    setWindowIcon(ApplicationIcon());
    m_ui.SetOwner(this);
    // Both lambdas reach m_dialogs, which exists only from the TMainDialogs construction below, so
    // neither may be invoked before then.
    m_ui.SetSiteSettingsEditor([this](TSiteDialog &request) { return m_dialogs->RunSiteSettingsDialog(request); });
    m_ui.SetOptionsOpener([this](const std::string &page) { m_dialogs->OpenOptions(OptionsOpeningFor(page)); });
    m_workspace = std::make_unique<TWorkspace>(options, m_ui, m_sync, m_sync);
    m_updateHost = std::make_unique<TUpdateHostOfWindow>(*this);
    // The update unit calls m_updateSettings through a lambda on each use, so a later
    // SetUpdateSettings replaces what it sees without rebuilding the unit.
    m_updateSettings = [this] { return UpdateSettingsFromOptions(m_options); };
    m_update = std::make_unique<TUpdateUnit>(options, m_ui, *m_updateHost, [this] { return m_updateSettings(); });
    m_dialogs = std::make_unique<TMainDialogs>(options, m_ui, *m_workspace, *this);
    // The second handler reapplies labels, options, the recent sessions list and a full refresh
    // after a dialog has changed them.
    m_dialogs->SetWindowHandlers([this](TCommand command) { Run(command); },
                                 [this] {
                                     Relabel();
                                     ApplyOptions();
                                     m_ribbon->RefreshRecentSessions();
                                     m_workspace->Status().RefreshMainWindow();
                                 });
    // The actions must be filled before the ribbon and the panes, which read m_actions.
    CreateCommandActions(*this, m_actions, [this](TCommand command) { Run(command); });
    m_ribbon = std::make_unique<TMainRibbon>(*this, options, *m_workspace, m_actions, *m_dialogs);
    CreateViews();
    m_statusBar = std::make_unique<TMainStatusBar>(*this);
    m_ribbon->CreateApplicationMenu();

    // The listeners go in only now, because SyncViews and Show touch the panes and the status bar
    // made above.
    m_workspace->Status().SetRefreshListener([this] { SyncViews(); });
    m_workspace->Status().SetStatusBarListener([this](const TStatusBar &bar) { m_statusBar->Show(bar); });
    CreateTimers();
    // The target holds references to the panes, log view, refresh timer and ribbon, so it is made
    // after CreateViews and CreateTimers.
    m_commandTarget.reset(new TCommandTarget{*this, m_options, m_ui, *m_sites, *m_results, *m_logView, *m_refreshTimer,
                                             *m_ribbon, *m_dialogs, *m_update, m_actions});

    m_results->RestoreColumns();
    Relabel();
    ApplyOptions();
    resize(1280, 800);
    m_workspace->Status().RefreshMainWindow();
}

TMainWindow::~TMainWindow()
{
    // Nothing may call back into the window while the workspace goes.
    m_workspace->Status().SetRefreshListener({});
    m_workspace->Status().SetStatusBarListener({});
}

void TMainWindow::CreateTimers()
{
    m_tickTimer = new QTimer(this);
    // Runs every 250 ms whether or not a run is going.
    connect(m_tickTimer, &QTimer::timeout, this, [this] { m_workspace->RunController().ThreadManagerTick(); });
    m_tickTimer->start(250);
    // The views follow a run at the pace the user chose.
    m_refreshTimer = new QTimer(this);
    connect(m_refreshTimer, &QTimer::timeout, this, [this] {
        // Outside a run or a stop, refreshes come only from the workspace's own listener; the
        // period is read once here.
        if (m_workspace->Flags().Running || m_workspace->Flags().Stopping)
            m_workspace->Status().RefreshMainWindow();
    });
    m_refreshTimer->start(m_workspace->Status().RefreshPeriod());
}

void TMainWindow::CreateViews()
{
    // Models first, since the panes and the log view are built on them.
    m_siteModel = new TSiteListModel(*m_workspace, this);
    m_resultModel = new TResultModel(m_workspace->Results(), this);
    m_logModel = new TLogModel(m_workspace->Log(), this);
    m_statisticsModel = new TStatisticsModel(this);

    // Made in the order Tab goes through them: the site list, the results, the log, the site filter.
    m_sites = new TSitePane(*m_workspace, *m_siteModel, m_actions, this);
    m_sites->SetHandlers([this](TCommand command) { Run(command); }, [this] { ApplyCommandStates(); });
    m_results = new TResultPane(*m_workspace, m_options, *m_resultModel, *m_statisticsModel, m_actions, this);
    m_results->SetSelectionHandler([this] { ApplyCommandState(TCommand::CheckAgain); });

    m_logView = new QListView(this);
    m_logView->setObjectName(QStringLiteral("LogBox"));
    m_logView->setModel(m_logModel);
    m_logView->setUniformItemSizes(true);
    m_logView->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_logView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    new TListKeys(m_logView, [this](const std::vector<int> &rows) {
        // The strings are held in a local vector so the string_views handed to CopyTextLines point
        // at live data for the whole call.
        const std::vector<std::string> held = ShownLines(*m_logView, rows);
        m_workspace->CopyTextLines(std::vector<std::string_view>(held.begin(), held.end()));
    });

    m_horizontal = new QSplitter(Qt::Horizontal, this);
    m_horizontal->addWidget(m_sites->CreatePane(this));
    m_horizontal->addWidget(m_results->Pager());
    // Stretch factors 3:2 across and 4:1 down decide how added space is shared when the window
    // grows.
    m_horizontal->setStretchFactor(0, 3);
    m_horizontal->setStretchFactor(1, 2);
    m_horizontal->setSizes({760, 520});  // the site list the wider, at any width
    m_vertical = new QSplitter(Qt::Vertical, this);
    m_vertical->addWidget(m_horizontal);
    m_vertical->addWidget(m_logView);
    m_vertical->setStretchFactor(0, 4);
    m_vertical->setStretchFactor(1, 1);
    setCentralWidget(m_vertical);
}

void TMainWindow::SetShellHandlers(std::function<void()> about, std::function<void()> whatsNew,
                                   std::function<void(int, const QString &)> help)
{
    m_dialogs->SetShellHandlers(std::move(about), std::move(whatsNew), std::move(help));
}

void TMainWindow::Relabel()
{
    // m_labelledLanguage starts at -1, so the first call only records the language; a later call
    // that finds, say, 1 instead of 0 emits LanguageChanged.
    if (m_labelledLanguage != CurrentLanguage()) {
        const bool switched = m_labelledLanguage >= 0;
        m_labelledLanguage = CurrentLanguage();
        if (switched)
            emit LanguageChanged();  // Qt's own dialogs follow too
    }
    // The same hint mode goes to the table's actions and to the ribbon's own controls.
    const int hintMode = m_options.Integer(Opt::HintMode);
    RelabelCommandActions(m_actions, hintMode);
    m_ribbon->Relabel(hintMode);
    m_workspace->SiteList().RelabelRows();
    m_sites->Relabel();
    m_results->Relabel();
    m_workspace->Status().RefreshMainWindow();
}

void TMainWindow::ApplyOptions()
{
    // A stored scheme outside the three known ones is the first, and is written back so.
    int scheme = m_options.Integer(Opt::ColorScheme);
    // For example a stored 5 becomes 0 here and 0 is saved, so the next read agrees.
    if (scheme < 0 || scheme > 2) {
        scheme = 0;
        m_options.SetParameter(Opt::ColorScheme, std::int32_t{0});
    }
    ApplyColorScheme(scheme);
    // The log box follows the scheme, or is black with silver text.
    if (m_options.Boolean(Opt::LoggingAdaptBox))
        m_logView->setStyleSheet(QString());
    else
        m_logView->setStyleSheet(QStringLiteral("QListView#LogBox { background: black; color: silver; }"));
    const bool showLog = m_options.Boolean(Opt::LoggingShowBox);
    const bool showResults = m_options.Boolean(Opt::ResultShowBox);
    // The panel actions' check marks mirror the options, so their state matches the panels'
    // visibility below.
    Action(TCommand::LogPanel)->setChecked(showLog);
    Action(TCommand::ResultPanel)->setChecked(showResults);
    m_logView->setVisible(showLog);
    m_results->Pager()->setVisible(showResults);
    // Ends with Relabel so a changed hint mode reaches every caption.
    Relabel();
}

void TMainWindow::Run(TCommand command)
{
    // Each command has one row; its run function does the work against the command target and
    // workspace.
    const TCommandRow &row = CommandRow(command);
    row.run(*m_commandTarget, *m_workspace);
    if (row.after == TAfterCommand::Refresh) {
        // The site view's selection is taken from the workspace first, so the refresh that follows
        // shows it.
        m_sites->SyncSelectionFromWorkspace();
        m_workspace->Status().RefreshMainWindow();
    }
}

void TMainWindow::SyncViews()
{
    m_sites->Sync();
    m_results->Sync();
    // Only when the log model reports a change does the view jump to the newest line.
    if (m_logModel->Sync()) {
        // The last line is the selected, visible one.
        const QModelIndex last = m_logModel->index(m_logModel->rowCount() - 1);
        m_logView->setCurrentIndex(last);
        m_logView->scrollTo(last);
    }
    m_statusBar->Show(m_workspace->Status().StatusBar());
    setWindowTitle(QString::fromStdString(m_workspace->Status().Caption()));
    ApplyCommandStates();
}

void TMainWindow::ApplyCommandStates()
{
    const TCommandStates &states = m_workspace->Status().Commands();
    // Every row of the table is applied; the ribbon then handles the parts that are not table
    // commands.
    for (const TCommandRow &row : CommandTable())
        skiffmark::ApplyCommandState(m_actions, row, states, *m_results);
    m_ribbon->ApplyStates(states);
}

void TMainWindow::ApplyCommandState(TCommand command)
{
    // Recomputes one command only, as the result selection handler does for CheckAgain.
    skiffmark::ApplyCommandState(m_actions, CommandRow(command), m_workspace->Status().Commands(), *m_results);
}

void TMainWindow::SetResultFilter(const QString &text, bool expression)
{
    // These members forward to the panes and the status bar, so their widgets and counts are
    // reachable through the window.
    m_results->SetFilter(text, expression);
}

int TMainWindow::ShownResultCount() const
{
    return m_results->ShownCount();
}

QString TMainWindow::ResultTabCaption() const
{
    return m_results->TabCaption();
}

bool TMainWindow::ResultFilterRunning() const
{
    return m_results->FilterRunning();
}

void TMainWindow::SetSiteFilter(const QString &text)
{
    m_sites->SetFilter(text);
}

int TMainWindow::ShownSiteCount() const
{
    return m_sites->ShownCount();
}

QTabWidget *TMainWindow::ResultPager() const
{
    return m_results->Pager();
}
QTableView *TMainWindow::ResultView() const
{
    return m_results->View();
}
QListWidget *TMainWindow::FoundOnList() const
{
    return m_results->FoundOnList();
}
QTreeView *TMainWindow::SiteView() const
{
    return m_sites->ReportView();
}
QTableView *TMainWindow::StatisticsView() const
{
    return m_results->StatisticsView();
}
QLineEdit *TMainWindow::SiteFilterBox() const
{
    return m_sites->FilterBox();
}
QLineEdit *TMainWindow::ResultFilterBox() const
{
    return m_results->FilterBox();
}
QLabel *TMainWindow::ResultFilterError() const
{
    return m_results->FilterError();
}
QCheckBox *TMainWindow::BrokenLinksBox() const
{
    return m_results->BrokenLinksBox();
}
QLabel *TMainWindow::StatusCountLabel() const
{
    return m_statusBar->CountLabel();
}
QLabel *TMainWindow::StatusTimeLabel() const
{
    return m_statusBar->TimeLabel();
}
TRibbonBar *TMainWindow::Ribbon() const
{
    return m_ribbon->Bar();
}

void TMainWindow::closeEvent(QCloseEvent *event)
{
    const TActivityFlags &flags = m_workspace->Flags();
    const bool busy = flags.OpeningSession || flags.SavingSession || flags.Exporting || flags.CopyingSites ||
                      flags.CuttingSites || flags.PastingSites || flags.Stopping || flags.CheckingUpdate;
    // m_closing also refuses a second close request while this one is still waiting on threads
    // below.
    if (busy || m_closing) {
        event->ignore();  // a long operation ends first; its own loop keeps running
        return;
    }
    // An update downloaded to be installed now comes first: its countdown.
    const TUpdateUnit::TCloseDecision update = m_update->OnCloseRequest();
    if (update == TUpdateUnit::TCloseDecision::Refuse) {
        event->ignore();
        return;
    }
    // Only a Proceed decision asks the session; any other non-refusing decision skips both the
    // question and the installer start.
    if (update == TUpdateUnit::TCloseDecision::Proceed && !m_closeConfirmed) {
        // Closing a session that holds something asks first.
        if (!m_workspace->Session().ConfirmCloseSession()) {
            event->ignore();
            return;
        }
    }
    // Set before the waits so a close event that arrives meanwhile is ignored.
    m_closing = true;
    m_results->SaveColumns();
    m_tickTimer->stop();
    m_refreshTimer->stop();
    if (flags.Running)
        m_workspace->RunController().StopRun(false, false);
    // Walkers that were let go still end on this thread's calls: serve them.
    m_workspace->RunController().WaitForWalkerThreads();
    if (update == TUpdateUnit::TCloseDecision::Proceed)
        m_update->StartInstallerAtExit();
    // Update jobs still running (a check or download the user left) end now.
    m_update->CancelJobs();
    // At most 200 rounds of 10 ms, about two seconds, then the window closes even if update
    // threads remain.
    for (int wait = 0; wait < 200 && TUpdateJob::RunningThreads() > 0; ++wait)
        m_sync.LetPendingRun(std::chrono::milliseconds(10));
    event->accept();
    // Emitted only after the event has been accepted.
    emit Closed();
}

}  // namespace skiffmark
