#include "main/MainWindow.h"

#include "config/MRUList.h"
#include "config/Options.h"
#include "crawl/SiteStatus.h"
#include "dialogs/ExportWizardDialog.h"
#include "dialogs/OptionsDialog.h"
#include "dialogs/SiteSettingsDialog.h"
#include "rules/RuleListWindow.h"
#include "rules/RuleLists.h"
#include "i18n/Messages.h"
#include "platform/DateTime.h"
#include "platform/Hive.h"
#include "text/Format.h"
#include "main/Icons.h"
#include "main/LogModel.h"
#include "main/ResultModel.h"
#include "main/SiteListModel.h"
#include "main/StatisticsModel.h"
#include "widgets/ColorScheme.h"
#include "widgets/RibbonBar.h"
#include "widgets/TaskDialog.h"
#include "workspace/ThreadWait.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <filesystem>
#include <fstream>

namespace skiffmark {

namespace {

// Each command: its caption, its screen-tip text (0: none) and its icon.
struct TCommandInfo {
    TCommand command;
    int caption;
    int hint;
    const char *icon;
};

constexpr TCommandInfo kCommands[] = {
    {TCommand::NewSession, 3016, 3072, "new-session"},
    {TCommand::OpenSession, 3012, 3073, "open-session"},
    {TCommand::AddSession, 3242, 3243, "add-session"},
    {TCommand::SaveSession, 3013, 3075, "save-session"},
    {TCommand::SaveSessionAs, 3203, 3204, "save-session-as"},
    {TCommand::Quit, 3029, 3207, "quit"},
    {TCommand::AddSite, 3011, 0, "add-site"},
    {TCommand::BulkAdd, 6009, 0, "bulk-add"},
    {TCommand::EditSite, 3032, 0, "edit-site"},
    {TCommand::DeleteSite, 3031, 0, "delete-site"},
    {TCommand::CopySite, 3024, 3227, "copy"},
    {TCommand::CutSite, 3022, 0, "cut"},
    {TCommand::PasteSite, 231, 0, "paste"},
    {TCommand::ReinjectSite, 3023, 0, "reinject"},
    {TCommand::SelectAll, 6001, 0, "select-all"},
    {TCommand::SelectNone, 6002, 0, "select-none"},
    {TCommand::SelectInvert, 6003, 0, "select-invert"},
    {TCommand::Explore, 3033, 3200, "explore-site"},
    {TCommand::ExplorePage, 3143, 0, "explore-page"},
    {TCommand::Execute, 3017, 3205, "execute"},
    {TCommand::Stop, 3019, 3206, "stop"},
    {TCommand::ExportSitesText, 3015, 3030, "export-text"},
    {TCommand::ExportSitesClipboard, 3226, 3227, "export-clipboard"},
    {TCommand::ExportSitesXls, 3234, 3235, "export-xls"},
    {TCommand::ExportSitesXml, 3240, 3241, "export-xml"},
    {TCommand::ExportSitesData, 6221, 6222, "export-data"},
    {TCommand::ExportHandoff, 6224, 6225, "export-handoff"},
    {TCommand::ExportSitesTemplate, 3244, 3245, "export-template"},
    {TCommand::ExportResultsText, 3015, 3014, "export-text"},
    {TCommand::ExportResultsClipboard, 3226, 3225, "export-clipboard"},
    {TCommand::ExportResultsXls, 3234, 3264, "export-xls"},
    {TCommand::ExportResultsReport, 3234, 3248, "export-xls"},
    {TCommand::ExportResultsXml, 3240, 3249, "export-xml"},
    {TCommand::ExportResultsData, 6221, 6223, "export-data"},
    {TCommand::ExportResultsTemplate, 3244, 3250, "export-template"},
    {TCommand::ExportShownResults, 6013, 0, "filter"},
    {TCommand::WhyResult, 6038, 0, "help"},
    {TCommand::CheckAgain, 6282, 6283, "reinject"},
    {TCommand::ImportSites, 3216, 3076, "import"},
    {TCommand::ViewReport, 6004, 0, "view-report"},
    {TCommand::ViewTiles, 6005, 0, "view-tiles"},
    {TCommand::ViewIcons, 6006, 0, "view-icons"},
    {TCommand::ViewList, 6007, 0, "view-list"},
    {TCommand::LogPanel, 3025, 0, "log-panel"},
    {TCommand::ResultPanel, 6008, 0, "result-panel"},
    {TCommand::RefreshHigh, 3026, 0, "speed-high"},
    {TCommand::RefreshMedium, 3027, 0, "speed-medium"},
    {TCommand::RefreshLow, 3028, 0, "speed-low"},
    {TCommand::Filter, 6010, 6017, "filter"},
    {TCommand::PurgeRecent, 3003, 0, "recent"},
    {TCommand::Options, 2120, 0, "options"},
    {TCommand::Help, 3047, 3077, "help"},
    {TCommand::Support, 3048, 3164, "support"},
    {TCommand::Update, 3049, 3157, "update"},
    {TCommand::WhatsNew, 3051, 3158, "whats-new"},
    {TCommand::About, 3021, 3159, "about"},
    {TCommand::Licence, 3050, 3162, "licence"},
    {TCommand::WebSite, 3156, 3163, "website"},
};

QString Text(int message)
{
    return DialogText(MessageText(message));
}

// Slices of the result list looked at per turn of the event loop while a filter works.
constexpr std::size_t kFilterSlice = 50000;
constexpr std::size_t kNoResultRow = static_cast<std::size_t>(-1);

} // namespace

// The main window as the software update sees it.
class TMainWindow::TUpdateHostOfWindow final : public TUpdateHost {
public:
    explicit TUpdateHostOfWindow(TMainWindow &window) : m_window(window) {}

    void SetRibbonEnabled(bool enabled) override { m_window.m_workspace->Status().SetRibbonEnabled(enabled); }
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
    void ShowWhatsNew() override
    {
        if (m_window.m_whatsNew)
            m_window.m_whatsNew();
    }

private:
    TMainWindow &m_window;
};

TMainWindow::TMainWindow(TOptions &options, QWidget *parent) : QMainWindow(parent), m_options(options)
{
    InitialiseResources();
    setObjectName(QStringLiteral("MainForm"));
    setWindowIcon(ApplicationIcon());
    m_ui.SetOwner(this);
    m_ui.SetSiteSettingsEditor([this](TSiteDialog &request) { return RunSiteSettingsDialog(request); });
    m_ui.SetOptionsOpener([this](const std::string &page) { OpenOptions(OptionsOpeningFor(page)); });
    m_workspace = std::make_unique<TWorkspace>(options, m_ui, m_sync, m_sync);
    m_updateHost = std::make_unique<TUpdateHostOfWindow>(*this);
    m_updateSettings = [this] { return UpdateSettingsFromOptions(m_options); };
    m_update = std::make_unique<TUpdateUnit>(options, m_ui, *m_updateHost, [this] { return m_updateSettings(); });
    CreateActions();
    CreateRibbon();
    CreateViews();
    CreateStatusBar();
    CreateApplicationMenu();

    m_workspace->Status().SetRefreshListener([this] { SyncViews(); });
    m_workspace->Status().SetStatusBarListener([this](const TStatusBar &bar) { ShowStatusBar(bar); });

    m_tickTimer = new QTimer(this);
    connect(m_tickTimer, &QTimer::timeout, this, [this] { m_workspace->RunController().ThreadManagerTick(); });
    m_tickTimer->start(250);
    // The views follow a run at the pace the user chose.
    m_refreshTimer = new QTimer(this);
    connect(m_refreshTimer, &QTimer::timeout, this, [this] {
        if (m_workspace->Flags().Running || m_workspace->Flags().Stopping)
            m_workspace->Status().RefreshMainWindow();
    });
    m_refreshTimer->start(m_workspace->Status().RefreshPeriod());
    m_filterTimer = new QTimer(this);
    m_filterTimer->setSingleShot(true);
    connect(m_filterTimer, &QTimer::timeout, this, [this] { AdvanceFilter(); });

    RestoreResultColumns();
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

void TMainWindow::CreateActions()
{
    for (const auto &info : kCommands) {
        auto *action = new QAction(this);
        action->setIcon(CommandIcon(QLatin1String(info.icon)));
        const TCommand command = info.command;
        connect(action, &QAction::triggered, this, [this, command] { Run(command); });
        m_actions[static_cast<std::size_t>(command)] = action;
    }
    for (const TCommand checkable : {TCommand::ViewReport, TCommand::ViewTiles, TCommand::ViewIcons, TCommand::ViewList,
                                     TCommand::LogPanel, TCommand::ResultPanel, TCommand::RefreshHigh,
                                     TCommand::RefreshMedium, TCommand::RefreshLow})
        Action(checkable)->setCheckable(true);
    auto *styles = new QActionGroup(this);
    for (const TCommand style : {TCommand::ViewReport, TCommand::ViewTiles, TCommand::ViewIcons, TCommand::ViewList})
        styles->addAction(Action(style));
    auto *speeds = new QActionGroup(this);
    for (const TCommand speed : {TCommand::RefreshHigh, TCommand::RefreshMedium, TCommand::RefreshLow})
        speeds->addAction(Action(speed));
    Action(TCommand::RefreshMedium)->setChecked(true);
    Action(TCommand::ViewReport)->setChecked(true);

    Action(TCommand::NewSession)->setShortcut(QKeySequence::New);
    Action(TCommand::OpenSession)->setShortcut(QKeySequence::Open);
    Action(TCommand::SaveSession)->setShortcut(QKeySequence::Save);
    Action(TCommand::Quit)->setShortcut(QKeySequence::Quit);
    Action(TCommand::CopySite)->setShortcut(QKeySequence::Copy);
    Action(TCommand::CutSite)->setShortcut(QKeySequence::Cut);
    Action(TCommand::PasteSite)->setShortcut(QKeySequence::Paste);
    Action(TCommand::DeleteSite)->setShortcut(QKeySequence::Delete);
    Action(TCommand::SelectAll)->setShortcut(QKeySequence::SelectAll);
    Action(TCommand::Execute)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    Action(TCommand::Stop)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    Action(TCommand::Filter)->setShortcut(QKeySequence::Find);
    Action(TCommand::Help)->setShortcut(QKeySequence::HelpContents);
    for (QAction *action : m_actions) {
        if (!action->shortcut().isEmpty())
            addAction(action);  // shortcuts work whatever has the focus
    }
}

void TMainWindow::CreateRibbon()
{
    m_ribbon = new TRibbonBar(this);
    setMenuWidget(m_ribbon);
    auto group = [this](int tab, int message) {
        TRibbonGroup *created = m_ribbon->AddGroup(tab, Text(message));
        m_groupLabels.push_back({created, message});
        return created;
    };
    auto tab = [this](int message) {
        const int created = m_ribbon->AddTab(Text(message));
        m_tabLabels.emplace_back(created, message);
        return created;
    };

    const int home = tab(3149);
    TRibbonGroup *session = group(home, 6015);
    session->AddLargeButton(Action(TCommand::NewSession));
    session->AddLargeButton(Action(TCommand::OpenSession));
    session->AddLargeButton(Action(TCommand::SaveSession));
    session->AddSmallButton(Action(TCommand::AddSession));
    session->AddSmallButton(Action(TCommand::SaveSessionAs));
    TRibbonGroup *sites = group(home, 3201);
    sites->AddLargeButton(Action(TCommand::AddSite));
    sites->AddSmallButton(Action(TCommand::EditSite));
    sites->AddSmallButton(Action(TCommand::DeleteSite));
    sites->AddSmallButton(Action(TCommand::BulkAdd));
    sites->AddSmallButton(Action(TCommand::CutSite));
    sites->AddSmallButton(Action(TCommand::CopySite));
    sites->AddSmallButton(Action(TCommand::PasteSite));
    sites->AddSmallButton(Action(TCommand::ReinjectSite));
    sites->AddSmallButton(Action(TCommand::Explore));
    sites->AddSmallButton(Action(TCommand::ExplorePage));
    TRibbonGroup *selection = group(home, 6014);
    selection->AddSmallButton(Action(TCommand::SelectAll));
    selection->AddSmallButton(Action(TCommand::SelectNone));
    selection->AddSmallButton(Action(TCommand::SelectInvert));
    TRibbonGroup *execution = group(home, 3148);
    execution->AddLargeButton(Action(TCommand::Execute));
    execution->AddLargeButton(Action(TCommand::Stop));

    const int settings = tab(3006);
    struct TModeGroup {
        int title;
        int label;
        const char *option;
        std::array<int, 3> messages;
    };
    const TModeGroup modes[] = {
        {3007, 3171, "ScannerLinkIEMode", {2103, 2104, 2102}},
        {3009, 3172, "ScannerMailIEMode", {2103, 2104, 2102}},
        {3228, 3268, "FinderURLIEMode", {2230, 2231, 2232}},
    };
    for (const auto &mode : modes) {
        TRibbonGroup *modeGroup = group(settings, mode.title);
        auto *label = new QLabel(Text(mode.label));
        auto *list = new QComboBox;
        // As wide as the shorter choices, so that the tab fits 1280 pixels in
        // French; the open list shows each choice whole.
        list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        list->setMinimumWidth(300);
        modeGroup->AddSmallWidget(label);
        modeGroup->AddSmallWidget(list);
        m_modeLists.push_back({list, label, mode.option, mode.label, mode.messages});
        // The scanning and URL collecting groups open their page of the options.
        if (mode.title == 3007 || mode.title == 3228) {
            const std::string page = mode.title == 3007 ? "scanning" : "collecting";
            auto *launcher = new QAction(CommandIcon(QStringLiteral("options")), QString(), this);
            connect(launcher, &QAction::triggered, this, [this, page] { OpenOptions(OptionsOpeningFor(page)); });
            m_launchers.push_back(launcher);
            modeGroup->SetLauncher(launcher);
        }
        const char *option = mode.option;
        connect(list, QOverload<int>::of(&QComboBox::activated), this, [this, option](int index) {
            m_options.SetParameter(option, std::int32_t{index});
        });
    }

    TRibbonGroup *optionsGroup = group(settings, 2120);
    optionsGroup->AddLargeButton(Action(TCommand::Options));
    // The seventeen rule lists, from one drop-down button.
    m_rulesAction = new QAction(CommandIcon(QStringLiteral("rule-list")), QString(), this);
    auto *rulesMenu = new QMenu(this);
    for (int list = 0; list < kRuleListCount; ++list) {
        auto *action = new QAction(CommandIcon(QStringLiteral("rule-list")), QString(), this);
        connect(action, &QAction::triggered, this, [this, list] { OpenRuleList(list); });
        rulesMenu->addAction(action);
        m_ruleActions.push_back(action);
    }
    m_rulesAction->setMenu(rulesMenu);
    TRibbonGroup *rulesGroup = group(settings, 6037);
    QToolButton *rulesButton = rulesGroup->AddLargeButton(m_rulesAction);
    rulesButton->setPopupMode(QToolButton::InstantPopup);

    const int display = tab(6019);
    TRibbonGroup *styles = group(display, 3201);
    styles->AddLargeButton(Action(TCommand::ViewReport));
    styles->AddSmallButton(Action(TCommand::ViewTiles));
    styles->AddSmallButton(Action(TCommand::ViewIcons));
    styles->AddSmallButton(Action(TCommand::ViewList));
    TRibbonGroup *panels = group(display, 3150);
    panels->AddLargeButton(Action(TCommand::LogPanel));
    panels->AddLargeButton(Action(TCommand::ResultPanel));
    TRibbonGroup *speed = group(display, 3004);
    speed->AddSmallButton(Action(TCommand::RefreshHigh));
    speed->AddSmallButton(Action(TCommand::RefreshMedium));
    speed->AddSmallButton(Action(TCommand::RefreshLow));
    // The results' own command; the home tab has no room left for it in French.
    TRibbonGroup *results = group(display, 3113);
    results->AddLargeButton(Action(TCommand::CheckAgain));

    const int tools = tab(3151);
    TRibbonGroup *exportSites = group(tools, 3209);
    exportSites->AddSmallButton(Action(TCommand::ExportSitesText));
    exportSites->AddSmallButton(Action(TCommand::ExportSitesClipboard));
    exportSites->AddSmallButton(Action(TCommand::ExportSitesXls));
    exportSites->AddSmallButton(Action(TCommand::ExportSitesXml));
    exportSites->AddSmallButton(Action(TCommand::ExportSitesTemplate));
    exportSites->AddSmallButton(Action(TCommand::ExportSitesData));
    exportSites->AddSmallButton(Action(TCommand::ExportHandoff));
    TRibbonGroup *exportResults = group(tools, 3210);
    exportResults->AddSmallButton(Action(TCommand::ExportResultsText));
    exportResults->AddSmallButton(Action(TCommand::ExportResultsClipboard));
    exportResults->AddSmallButton(Action(TCommand::ExportResultsXls));
    exportResults->AddSmallButton(Action(TCommand::ExportShownResults));
    exportResults->AddSmallButton(Action(TCommand::ExportResultsData));
    TRibbonGroup *reportResults = group(tools, 3252);
    reportResults->AddSmallButton(Action(TCommand::ExportResultsReport));
    reportResults->AddSmallButton(Action(TCommand::ExportResultsXml));
    reportResults->AddSmallButton(Action(TCommand::ExportResultsTemplate));
    TRibbonGroup *import = group(tools, 3217);
    import->AddLargeButton(Action(TCommand::ImportSites));

    const int help = tab(3154);
    TRibbonGroup *resources = group(help, 3154);
    resources->AddLargeButton(Action(TCommand::Help));
    resources->AddSmallButton(Action(TCommand::Support));
    resources->AddSmallButton(Action(TCommand::WebSite));
    resources->AddSmallButton(Action(TCommand::Licence));
    TRibbonGroup *product = group(help, 3152);
    product->AddLargeButton(Action(TCommand::Update));
    product->AddLargeButton(Action(TCommand::WhatsNew));
    product->AddLargeButton(Action(TCommand::About));
    m_ribbon->SetCurrentTab(home);
}

void TMainWindow::CreateApplicationMenu()
{
    m_applicationMenu = new QMenu(this);
    m_applicationMenu->setObjectName(QStringLiteral("ApplicationMenu"));
    for (const TCommand command : {TCommand::NewSession, TCommand::OpenSession, TCommand::AddSession,
                                   TCommand::SaveSession, TCommand::SaveSessionAs})
        m_applicationMenu->addAction(Action(command));
    m_applicationMenu->addSeparator();
    m_applicationMenu->addAction(Action(TCommand::ImportSites));
    m_applicationMenu->addAction(Action(TCommand::Options));
    m_applicationMenu->addSeparator();
    // The recent sessions, in a pane of the menu.
    auto *pane = new QWidget(m_applicationMenu);
    auto *layout = new QVBoxLayout(pane);
    layout->setContentsMargins(8, 4, 8, 4);
    m_recentHeader = new QLabel(pane);
    QFont bold = m_recentHeader->font();
    bold.setBold(true);
    m_recentHeader->setFont(bold);
    layout->addWidget(m_recentHeader);
    m_recentSessions = new QListWidget(pane);
    m_recentSessions->setObjectName(QStringLiteral("RecentSessions"));
    m_recentSessions->setMinimumWidth(380);
    m_recentSessions->setMaximumHeight(220);
    layout->addWidget(m_recentSessions);
    connect(m_recentSessions, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
        m_applicationMenu->close();
        m_workspace->Session().OpenRecentSession(m_recentSessions->row(item));
    });
    connect(m_recentSessions, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        m_applicationMenu->close();
        m_workspace->Session().OpenRecentSession(m_recentSessions->row(item));
    });
    auto *paneAction = new QWidgetAction(m_applicationMenu);
    paneAction->setDefaultWidget(pane);
    m_applicationMenu->addAction(paneAction);
    m_applicationMenu->addAction(Action(TCommand::PurgeRecent));
    m_applicationMenu->addSeparator();
    m_applicationMenu->addAction(Action(TCommand::Quit));
    connect(m_applicationMenu, &QMenu::aboutToShow, this, [this] { RefreshRecentSessions(); });
    m_ribbon->ApplicationButton()->setMenu(m_applicationMenu);
    m_ribbon->ApplicationButton()->setIcon(ApplicationIcon());
}

void TMainWindow::CreateViews()
{
    m_siteModel = new TSiteListModel(*m_workspace, this);
    m_resultModel = new TResultModel(m_workspace->Results(), this);
    m_logModel = new TLogModel(m_workspace->Log(), this);
    m_statisticsModel = new TStatisticsModel(this);

    // The site list: a report and an icon view over one model and one selection.
    m_siteViews = new QStackedWidget(this);
    m_siteReport = new QTreeView(m_siteViews);
    m_siteReport->setObjectName(QStringLiteral("SiteView"));
    m_siteReport->setModel(m_siteModel);
    m_siteReport->setRootIsDecorated(false);
    m_siteReport->setUniformRowHeights(true);
    m_siteReport->setAlternatingRowColors(true);
    m_siteReport->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_siteReport->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_siteReport->setContextMenuPolicy(Qt::CustomContextMenu);
    m_siteReport->header()->setMinimumSectionSize(36);
    m_siteReport->setTextElideMode(Qt::ElideMiddle);
    // The progress right after the address: a site and its state are seen together.
    m_siteReport->header()->moveSection(9, 1);
    m_siteReport->setColumnWidth(0, 260);
    m_siteIcons = new QListView(m_siteViews);
    m_siteIcons->setObjectName(QStringLiteral("SiteIconView"));
    m_siteIcons->setModel(m_siteModel);
    m_siteIcons->setSelectionModel(m_siteReport->selectionModel());
    m_siteIcons->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_siteIcons->setContextMenuPolicy(Qt::CustomContextMenu);
    m_siteIcons->setUniformItemSizes(true);
    m_siteViews->addWidget(m_siteReport);
    m_siteViews->addWidget(m_siteIcons);
    // Every change of selection, by mouse, key or program, sets the commands at once.
    connect(m_siteReport->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { SyncSiteSelectionToWorkspace(); });
    for (QAbstractItemView *view : {static_cast<QAbstractItemView *>(m_siteReport),
                                    static_cast<QAbstractItemView *>(m_siteIcons)}) {
        connect(view, &QAbstractItemView::doubleClicked, this, [this] { Run(TCommand::EditSite); });
        connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint &at) {
            SyncSiteSelectionToWorkspace();
            QMenu menu(this);
            for (const TCommand command : {TCommand::AddSite, TCommand::EditSite, TCommand::DeleteSite})
                menu.addAction(Action(command));
            menu.addSeparator();
            for (const TCommand command : {TCommand::CutSite, TCommand::CopySite, TCommand::PasteSite,
                                           TCommand::ReinjectSite})
                menu.addAction(Action(command));
            menu.addSeparator();
            for (const TCommand command : {TCommand::SelectAll, TCommand::SelectNone, TCommand::SelectInvert})
                menu.addAction(Action(command));
            menu.addSeparator();
            menu.addAction(Action(TCommand::Explore));
            menu.addAction(Action(TCommand::ExplorePage));
            menu.exec(view->viewport()->mapToGlobal(at));
        });
    }

    // The result pager: the results with their filter box, and the statistics.
    m_resultPager = new QTabWidget(this);
    m_resultPager->setObjectName(QStringLiteral("ResultPager"));
    m_resultPage = new QWidget(m_resultPager);
    auto *resultLayout = new QVBoxLayout(m_resultPage);
    resultLayout->setContentsMargins(2, 2, 2, 2);
    resultLayout->setSpacing(2);
    auto *filterRow = new QHBoxLayout;
    m_filterBox = new QLineEdit(m_resultPage);
    m_filterBox->setObjectName(QStringLiteral("FilterBox"));
    m_filterBox->setClearButtonEnabled(true);
    m_filterExpression = new QCheckBox(m_resultPage);
    m_brokenLinks = new QCheckBox(m_resultPage);
    m_brokenLinks->setObjectName(QStringLiteral("BrokenLinksOnly"));
    m_filterError = new QLabel(m_resultPage);
    m_filterError->setObjectName(QStringLiteral("FilterError"));
    filterRow->addWidget(m_filterBox, 1);
    filterRow->addWidget(m_filterExpression);
    filterRow->addWidget(m_brokenLinks);
    resultLayout->addLayout(filterRow);
    resultLayout->addWidget(m_filterError);
    m_filterError->hide();
    m_resultView = new QTableView(m_resultPage);
    m_resultView->setObjectName(QStringLiteral("URLView"));
    m_resultView->setModel(m_resultModel);
    m_resultView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_resultView->setShowGrid(false);
    m_resultView->verticalHeader()->hide();
    m_resultView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_resultView->verticalHeader()->setDefaultSectionSize(20);
    m_resultView->setWordWrap(false);
    m_resultView->setAlternatingRowColors(true);
    m_resultView->setTextElideMode(Qt::ElideMiddle);
    QHeaderView *resultHeader = m_resultView->horizontalHeader();
    resultHeader->setStretchLastSection(true);
    resultHeader->setSectionsMovable(true);
    resultHeader->setSectionsClickable(true);
    resultHeader->setSortIndicatorShown(true);
    resultHeader->setSortIndicator(-1, Qt::AscendingOrder);  // the order found
    resultHeader->setContextMenuPolicy(Qt::CustomContextMenu);
    const int resultWidths[] = {330, 150, 70, 56, 260, 130};
    for (int column = 0; column < TResultView::kColumnCount; ++column)
        m_resultView->setColumnWidth(column, resultWidths[column]);
    // The status right after the link, as the progress after a site: the two
    // are read together, and the pane is often too narrow for every column.
    resultHeader->moveSection(TResultView::kStatusColumn, 1);
    connect(resultHeader, &QHeaderView::sortIndicatorChanged, this, [this](int column, Qt::SortOrder order) {
        // A million rows take a moment to sort.
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        m_resultModel->sort(column, order);
        QGuiApplication::restoreOverrideCursor();
        m_resultView->scrollTo(m_resultView->currentIndex());
    });
    connect(resultHeader, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { ShowResultHeaderMenu(at); });
    connect(m_resultView, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        m_workspace->OpenResultSource(m_resultModel->StoreRow(index.row()));
    });
    connect(m_resultView->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { ShowFoundOn(); });
    m_resultView->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_resultView->addAction(Action(TCommand::WhyResult));
    m_resultView->addAction(Action(TCommand::CheckAgain));
    connect(m_resultView->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { UpdateCheckAgain(); });
    m_resultView->installEventFilter(this);

    // Under the list, every page where the selected link was found.
    auto *foundOnPane = new QWidget(m_resultPage);
    auto *foundOnLayout = new QVBoxLayout(foundOnPane);
    foundOnLayout->setContentsMargins(0, 2, 0, 0);
    foundOnLayout->setSpacing(2);
    m_foundOnTitle = new QLabel(foundOnPane);
    m_foundOnTitle->setObjectName(QStringLiteral("FoundOnTitle"));
    m_foundOn = new QListWidget(foundOnPane);
    m_foundOn->setObjectName(QStringLiteral("FoundOn"));
    m_foundOn->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_foundOn->setUniformItemSizes(true);
    m_foundOn->setTextElideMode(Qt::ElideMiddle);
    m_foundOn->setContextMenuPolicy(Qt::CustomContextMenu);
    m_foundOn->installEventFilter(this);
    foundOnLayout->addWidget(m_foundOnTitle);
    foundOnLayout->addWidget(m_foundOn, 1);
    auto openPage = [this](QListWidgetItem *item) {
        m_workspace->OpenFoundOnPage(m_foundOnRow, static_cast<std::size_t>(m_foundOn->row(item)));
    };
    connect(m_foundOn, &QListWidget::itemActivated, this, openPage);
    connect(m_foundOn, &QWidget::customContextMenuRequested, this, [this, openPage](const QPoint &at) {
        QListWidgetItem *item = m_foundOn->itemAt(at);
        if (!item)
            return;
        QMenu menu(this);
        QAction *open = menu.addAction(CommandIcon(QStringLiteral("explore-page")), Text(6163));
        QAction *copy = menu.addAction(CommandIcon(QStringLiteral("copy")), Text(3024));
        QAction *chosen = menu.exec(m_foundOn->viewport()->mapToGlobal(at));
        if (chosen == open)
            openPage(item);
        else if (chosen == copy)
            CopySelectedLines(m_foundOn);
    });
    m_resultSplit = new QSplitter(Qt::Vertical, m_resultPage);
    m_resultSplit->setObjectName(QStringLiteral("ResultSplit"));
    m_resultSplit->addWidget(m_resultView);
    m_resultSplit->addWidget(foundOnPane);
    m_resultSplit->setStretchFactor(0, 3);
    m_resultSplit->setStretchFactor(1, 1);
    m_resultSplit->setChildrenCollapsible(false);
    resultLayout->addWidget(m_resultSplit, 1);
    auto applyFilter = [this] { SetResultFilter(m_filterBox->text(), m_filterExpression->isChecked()); };
    connect(m_filterBox, &QLineEdit::textChanged, this, applyFilter);
    connect(m_filterExpression, &QCheckBox::toggled, this, applyFilter);
    connect(m_brokenLinks, &QCheckBox::toggled, this, [this](bool brokenOnly) {
        m_resultModel->SetBrokenOnly(brokenOnly);
        AdvanceFilter();
        ShowFoundOn();
    });
    auto *clear = new QShortcut(QKeySequence(Qt::Key_Escape), m_filterBox);
    clear->setContext(Qt::WidgetShortcut);
    connect(clear, &QShortcut::activated, m_filterBox, &QLineEdit::clear);
    m_resultPager->addTab(m_resultPage, QString());

    // The statistics in two columns of sections, so that all of them show at
    // the window's usual height: sites and pages, then the rest.
    auto *statPage = new QWidget(m_resultPager);
    statPage->setObjectName(QStringLiteral("StatPage"));
    auto *statLayout = new QHBoxLayout(statPage);
    statLayout->setContentsMargins(0, 0, 0, 0);
    statLayout->setSpacing(0);
    for (QTableView **view : {&m_statView, &m_statViewRight}) {
        *view = new QTableView(statPage);
        (*view)->setObjectName(QStringLiteral("StatView"));
        (*view)->setModel(m_statisticsModel);
        (*view)->horizontalHeader()->hide();
        (*view)->verticalHeader()->hide();
        (*view)->setShowGrid(false);
        (*view)->setFrameShape(QFrame::NoFrame);
        (*view)->setSelectionMode(QAbstractItemView::NoSelection);
        (*view)->setFocusPolicy(Qt::NoFocus);
        (*view)->verticalHeader()->setDefaultSectionSize(18);
        (*view)->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        (*view)->horizontalHeader()->setMinimumSectionSize(1);
        (*view)->setColumnWidth(0, 1);
        statLayout->addWidget(*view, 1);
    }
    m_resultPager->addTab(statPage, QString());

    m_logView = new QListView(this);
    m_logView->setObjectName(QStringLiteral("LogBox"));
    m_logView->setModel(m_logModel);
    m_logView->setUniformItemSizes(true);
    m_logView->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_logView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_logView->installEventFilter(this);

    m_horizontal = new QSplitter(Qt::Horizontal, this);
    // The site list with a filter box of its own.
    auto *sitePane = new QWidget(this);
    auto *siteLayout = new QVBoxLayout(sitePane);
    siteLayout->setContentsMargins(2, 2, 2, 2);
    siteLayout->setSpacing(2);
    m_siteFilterBox = new QLineEdit(sitePane);
    m_siteFilterBox->setObjectName(QStringLiteral("FilterBox"));
    m_siteFilterBox->setClearButtonEnabled(true);
    siteLayout->addWidget(m_siteFilterBox);
    siteLayout->addWidget(m_siteViews, 1);
    connect(m_siteFilterBox, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_workspace->SiteList().SetSiteFilter(text.toStdString()); });
    auto *clearSites = new QShortcut(QKeySequence(Qt::Key_Escape), m_siteFilterBox);
    clearSites->setContext(Qt::WidgetShortcut);
    connect(clearSites, &QShortcut::activated, m_siteFilterBox, &QLineEdit::clear);
    m_horizontal->addWidget(sitePane);
    m_horizontal->addWidget(m_resultPager);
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

void TMainWindow::CreateStatusBar()
{
    m_statusTime = new QLabel(this);
    m_statusCount = new QLabel(this);
    m_statusState = new QLabel(this);
    m_statusProgress = new QProgressBar(this);
    m_statusProgress->setRange(0, 100);
    m_statusProgress->setMaximumWidth(220);
    m_statusProgress->hide();
    m_statusTime->setMinimumWidth(80);
    m_statusCount->setMinimumWidth(160);
    statusBar()->addWidget(m_statusTime);
    statusBar()->addWidget(m_statusCount);
    statusBar()->addWidget(m_statusState, 1);
    statusBar()->addPermanentWidget(m_statusProgress);
}

void TMainWindow::SetShellHandlers(std::function<void()> about, std::function<void()> whatsNew,
                                   std::function<void(int, const QString &)> help)
{
    m_about = std::move(about);
    m_whatsNew = std::move(whatsNew);
    m_help = std::move(help);
}

void TMainWindow::Relabel()
{
    if (m_labelledLanguage != CurrentLanguage()) {
        const bool switched = m_labelledLanguage >= 0;
        m_labelledLanguage = CurrentLanguage();
        if (switched)
            emit LanguageChanged();  // Qt's own dialogs follow too
    }
    if (m_rulesAction) {
        m_rulesAction->setText(Text(6037));
        for (int list = 0; list < static_cast<int>(m_ruleActions.size()); ++list)
            m_ruleActions[static_cast<std::size_t>(list)]->setText(
                Text(RuleListInfo(static_cast<TRuleListId>(list)).captionMessage));
    }
    for (QAction *launcher : m_launchers)
        launcher->setToolTip(Text(2120));
    const int hintMode = m_options.Integer("HintMode");
    for (const auto &info : kCommands) {
        QAction *action = Action(info.command);
        action->setText(Text(info.caption));
        // Screen-tips: title and description, title only, or none.
        QString tip;
        if (hintMode == 0 || hintMode == 1) {
            tip = QStringLiteral("<b>%1</b>").arg(Text(info.caption).toHtmlEscaped());
            if (hintMode == 0 && info.hint != 0)
                tip += QStringLiteral("<br>") + Text(info.hint).toHtmlEscaped();
        }
        action->setToolTip(tip);
    }
    // The two export groups show the same formats: tell them apart in the menus.
    for (const auto &[tab, message] : m_tabLabels)
        m_ribbon->SetTabTitle(tab, Text(message));
    for (const auto &label : m_groupLabels)
        label.group->SetTitle(Text(label.message));
    for (auto &mode : m_modeLists) {
        mode.label->setText(Text(mode.labelMessage));
        FillModeList(mode.list, mode.option, mode.messages);
    }
    m_ribbon->ApplicationButton()->setToolTip(hintMode == 2 ? QString() : Text(3213) + QStringLiteral("\n") + Text(3214));
    if (m_recentHeader)
        m_recentHeader->setText(Text(3208));
    m_resultPager->setTabText(1, Text(3114));
    m_filterBox->setPlaceholderText(Text(6010));
    m_siteFilterBox->setPlaceholderText(Text(6010));
    m_filterBox->setToolTip(Text(6017));
    m_filterExpression->setText(Text(6011));
    m_brokenLinks->setText(Text(6281));
    m_brokenLinks->setToolTip(Text(6288));
    UpdateResultTabCaption();
    m_workspace->SiteList().RelabelRows();
    m_siteModel->Relabel();
    m_resultModel->Relabel();
    FitSiteColumns();
    FitResultColumns();
    ShowFoundOnTitle();
    m_workspace->Status().RefreshMainWindow();
}

void TMainWindow::SplitStatistics()
{
    // The left column ends before the third section's heading (headings are
    // the bold rows with a label; blank separators are bold too).
    const int rows = m_statisticsModel->rowCount();
    int headings = 0;
    int split = rows;
    for (int row = 0; row < rows; ++row) {
        const QModelIndex label = m_statisticsModel->index(row, 1);
        if (label.data(Qt::FontRole).value<QFont>().bold() && !label.data().toString().trimmed().isEmpty() &&
            ++headings == 3) {
            split = std::max(0, row - 1);
            break;
        }
    }
    for (QTableView *view : {m_statView, m_statViewRight}) {
        const bool left = view == m_statView;
        // Labels and values as wide as their texts, so that nothing is cut.
        const QFontMetrics plain(view->font());
        QFont boldFont = view->font();
        boldFont.setBold(true);
        const QFontMetrics bold(boldFont);
        int labelWidth = 0;
        int valueWidth = plain.horizontalAdvance(QStringLiteral("9999999"));
        for (int row = 0; row < rows; ++row) {
            const bool hidden = left ? row >= split : row < split;
            if (view->isRowHidden(row) != hidden)
                view->setRowHidden(row, hidden);
            if (hidden)
                continue;
            const QModelIndex label = m_statisticsModel->index(row, 1);
            const QFontMetrics &metrics = label.data(Qt::FontRole).value<QFont>().bold() ? bold : plain;
            labelWidth = std::max(labelWidth, metrics.horizontalAdvance(label.data().toString()));
            valueWidth = std::max(valueWidth, plain.horizontalAdvance(m_statisticsModel->index(row, 2).data().toString()));
        }
        view->setColumnWidth(1, labelWidth + 16);
        view->setColumnWidth(2, valueWidth + 16);
        view->setMinimumWidth(view->horizontalHeader()->length() + 2 * view->frameWidth());
    }
}

void TMainWindow::FitResultColumns()
{
    // The short columns at least as wide as their captions in this language.
    QHeaderView *header = m_resultView->horizontalHeader();
    const QFontMetrics metrics(header->font());
    for (const int column : {TResultView::kTypeColumn, TResultView::kProtocolColumn, TResultView::kPageCountColumn,
                             TResultView::kStatusColumn}) {
        const int needed =
            metrics.horizontalAdvance(m_resultModel->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString()) + 28;
        if (header->sectionSize(column) < needed)
            header->resizeSection(column, needed);
    }
}

void TMainWindow::FitSiteColumns()
{
    // Each column as wide as its caption and the widest text it can hold in
    // this language; the address keeps the width the user gave it.
    const QFontMetrics header(m_siteReport->header()->font());
    const QFontMetrics cells(m_siteReport->font());
    auto caption = [&](int column) {
        return header.horizontalAdvance(m_siteModel->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString()) +
               28;  // padding and the sort arrow
    };
    const QString samples[TSiteListModel::kColumnCount] = {
        {}, QStringLiteral("99"), QStringLiteral("99999"), QStringLiteral("99999 / 99999"), QStringLiteral("999999"),
        QStringLiteral("99999ms"), QStringLiteral("99999ms"), QStringLiteral("99999ms"), {}, {}};
    for (int column = 1; column <= 7; ++column)
        m_siteReport->setColumnWidth(column, std::max(caption(column), cells.horizontalAdvance(samples[column]) + 16));
    int status = caption(9);
    for (int code = kStatusQueued; code <= kStatusWaitingForHost; ++code)
        status = std::max(status, cells.horizontalAdvance(QString::fromStdString(SiteStatusText(code))) + 16);
    m_siteReport->setColumnWidth(9, status);
    m_siteReport->setColumnWidth(8, std::max(caption(8), 220));
}

void TMainWindow::FillModeList(QComboBox *list, const char *option, std::array<int, 3> messages)
{
    list->clear();
    for (const int message : messages)
        list->addItem(Text(message));
    list->view()->setMinimumWidth(list->view()->sizeHintForColumn(0) + 2 * list->view()->frameWidth());
    const int value = m_options.Integer(option);
    list->setCurrentIndex(value >= 0 && value <= 2 ? value : 0);
}

void TMainWindow::ApplyOptions()
{
    // A stored scheme outside the three known ones is the first, and is written back so.
    int scheme = m_options.Integer("ColorScheme");
    if (scheme < 0 || scheme > 2) {
        scheme = 0;
        m_options.SetParameter("ColorScheme", std::int32_t{0});
    }
    ApplyColorScheme(scheme);
    // The log box follows the scheme, or is black with silver text.
    if (m_options.Boolean("LoggingAdaptBox"))
        m_logView->setStyleSheet(QString());
    else
        m_logView->setStyleSheet(QStringLiteral("QListView#LogBox { background: black; color: silver; }"));
    const bool showLog = m_options.Boolean("LoggingShowBox");
    const bool showResults = m_options.Boolean("ResultShowBox");
    Action(TCommand::LogPanel)->setChecked(showLog);
    Action(TCommand::ResultPanel)->setChecked(showResults);
    m_logView->setVisible(showLog);
    m_resultPager->setVisible(showResults);
    Relabel();
}

void TMainWindow::Run(TCommand command)
{
    TWorkspace &workspace = *m_workspace;
    switch (command) {
    case TCommand::NewSession:
        workspace.Session().NewSession();
        break;
    case TCommand::OpenSession:
        workspace.Session().OpenSession();
        break;
    case TCommand::AddSession:
        workspace.Session().AddSession();
        break;
    case TCommand::SaveSession:
        workspace.Session().SaveSession();
        break;
    case TCommand::SaveSessionAs:
        workspace.Session().SaveSessionAs();
        break;
    case TCommand::Quit:
        close();
        return;
    case TCommand::AddSite:
        workspace.SiteList().AddSite();
        break;
    case TCommand::BulkAdd:
        BulkAddSites();
        break;
    case TCommand::EditSite:
        workspace.SiteList().EditSite();
        break;
    case TCommand::DeleteSite:
        workspace.SiteList().DeleteSite();
        break;
    case TCommand::CopySite:
        workspace.SiteList().CopySite();
        break;
    case TCommand::CutSite:
        workspace.SiteList().CutSite();
        break;
    case TCommand::PasteSite:
        workspace.SiteList().PasteSite();
        break;
    case TCommand::ReinjectSite:
        workspace.SiteList().ReinjectSite();
        break;
    case TCommand::SelectAll:
        workspace.SiteList().SelectAll();
        break;
    case TCommand::SelectNone:
        workspace.SiteList().SelectNone();
        break;
    case TCommand::SelectInvert:
        workspace.SiteList().SelectInvert();
        break;
    case TCommand::Explore:
        workspace.SiteList().Explore();
        break;
    case TCommand::ExplorePage:
        workspace.SiteList().ExplorePage();
        break;
    case TCommand::Execute:
        workspace.RunController().ExecuteRun();
        break;
    case TCommand::Stop:
        workspace.RunController().StopRun(true);
        break;
    case TCommand::ExportSitesText:
        workspace.Exporter().ExportSitesAsText();
        break;
    case TCommand::ExportSitesClipboard:
        workspace.Exporter().ExportSitesToClipboard();
        break;
    case TCommand::ExportSitesXls:
        workspace.Exporter().ExportSitesAsWorkbook();
        break;
    case TCommand::ExportSitesXml:
        workspace.Exporter().ExportSitesAsXML();
        break;
    case TCommand::ExportSitesData:
        workspace.Exporter().ExportSitesAsDataFile();
        break;
    case TCommand::ExportHandoff:
        workspace.Exporter().ExportHandoff();
        break;
    case TCommand::ExportSitesTemplate:
        if (int report = -1, layout = -1; RunExportWizard(TExportWizardMode::TemplateOnly, report, layout))
            workspace.Exporter().ExportSitesAsHTF(layout);
        break;
    case TCommand::ExportResultsText:
        workspace.Exporter().ExportResultsAsText();
        break;
    case TCommand::ExportResultsClipboard:
        workspace.Exporter().ExportResultsToClipboard();
        break;
    case TCommand::ExportResultsXls:
        workspace.Exporter().ExportResultsAsSimpleWorkbook();
        break;
    case TCommand::ExportResultsReport:
        if (int report = -1, layout = -1; RunExportWizard(TExportWizardMode::ReportOnly, report, layout))
            workspace.Exporter().ExportResultsAsWorkbook(report);
        break;
    case TCommand::ExportResultsXml:
        workspace.Exporter().ExportResultsAsXML();
        break;
    case TCommand::ExportResultsData:
        workspace.Exporter().ExportResultsAsDataFile();
        break;
    case TCommand::ExportResultsTemplate:
        if (int report = -1, layout = -1; RunExportWizard(TExportWizardMode::ReportAndTemplate, report, layout))
            workspace.Exporter().ExportResultsAsHTF(report, layout);
        break;
    case TCommand::ExportShownResults:
        ExportShownResults();
        break;
    case TCommand::WhyResult:
        if (const QModelIndex current = m_resultView->currentIndex(); current.isValid())
            m_workspace->ExplainResult(m_resultModel->StoreRow(current.row()));
        return;
    case TCommand::CheckAgain:
        m_workspace->CheckResultsAgain(SelectedResultRows());
        return;
    case TCommand::ImportSites:
        workspace.Exporter().ImportSitesFromText();
        break;
    case TCommand::ViewReport:
        SetSiteViewStyle(0);
        break;
    case TCommand::ViewTiles:
        SetSiteViewStyle(1);
        break;
    case TCommand::ViewIcons:
        SetSiteViewStyle(2);
        break;
    case TCommand::ViewList:
        SetSiteViewStyle(3);
        break;
    case TCommand::LogPanel:
        m_options.SetParameter("LoggingShowBox", Action(command)->isChecked());
        m_logView->setVisible(Action(command)->isChecked());
        break;
    case TCommand::ResultPanel:
        m_options.SetParameter("ResultShowBox", Action(command)->isChecked());
        m_resultPager->setVisible(Action(command)->isChecked());
        break;
    case TCommand::RefreshHigh:
    case TCommand::RefreshMedium:
    case TCommand::RefreshLow: {
        const int period = command == TCommand::RefreshHigh ? 100 : command == TCommand::RefreshMedium ? 300 : 1000;
        workspace.Status().SetRefreshPeriod(period);
        m_refreshTimer->start(period);
        break;
    }
    case TCommand::Filter:
        m_resultPager->setCurrentIndex(0);
        m_resultPager->show();
        m_filterBox->setFocus();
        m_filterBox->selectAll();
        return;
    case TCommand::PurgeRecent:
        m_options.RecentSessions().Purge();
        RefreshRecentSessions();
        break;
    case TCommand::Options:
        OpenOptions({});
        return;
    case TCommand::Help:
        if (m_help)
            m_help(3218, QStringLiteral("CTRL_MainForm"));
        return;
    case TCommand::Support:
    case TCommand::WebSite:
    case TCommand::Licence: {
        const int message = command == TCommand::Support ? 3220 : command == TCommand::WebSite ? 3219 : 3222;
        std::string address = MessageText(message);
        if (const auto dollar = address.find('$'); dollar != std::string::npos)
            address.erase(dollar, 1);
        m_ui.OpenAddress(address);
        return;
    }
    case TCommand::Update:
        m_update->CheckForUpdate(true);
        return;
    case TCommand::WhatsNew:
        if (m_whatsNew)
            m_whatsNew();
        return;
    case TCommand::About:
        if (m_about)
            m_about();
        return;
    case TCommand::Count:
        return;
    }
    SyncSiteSelectionFromWorkspace();
    m_workspace->Status().RefreshMainWindow();
}

void TMainWindow::BulkAddSites()
{
    QDialog dialog(this);
    dialog.setWindowTitle(Text(6009));
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(Text(6018), &dialog));
    auto *text = new QPlainTextEdit(&dialog);
    text->setMinimumSize(480, 260);
    layout->addWidget(text);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(Text(1));
    buttons->button(QDialogButtonBox::Cancel)->setText(Text(2));
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // One address per line, each ended: the list takes only ended lines, and
    // blank ones would count as refused.
    std::string lines;
    for (const QString &line : text->toPlainText().split(QLatin1Char('\n'))) {
        const QString address = line.trimmed();
        if (!address.isEmpty())
            lines += address.toStdString() + "\n";
    }
    if (!lines.empty())
        m_workspace->SiteList().BulkAddSites(Text(6009).toStdString(), lines, '\n');
}

bool TMainWindow::RunSiteSettingsDialog(TSiteDialog &request)
{
    TSiteSettingsDialog dialog(m_options, m_ui, request, this);
    dialog.SetHelpHandler([this] {
        if (m_help)
            m_help(3230, QStringLiteral("CTRL_SiteForm"));
    });
    dialog.ShowMultiSiteNotice();
    const bool accepted = dialog.exec() == QDialog::Accepted;
    dialog.Finish(accepted, request);
    return accepted;
}

void TMainWindow::OpenOptions(const TOptionsOpening &opening)
{
    // One dialog for the life of the window: it keeps the page shown last.
    if (!m_optionsDialog) {
        m_optionsDialog = new TOptionsDialog(m_options, m_ui, this);
        m_optionsDialog->SetHelpHandler([this] {
            if (m_help)
                m_help(3231, QStringLiteral("CTRL_OptionForm"));
        });
        m_optionsDialog->SetCommandHandler([this](const std::string &command) {
            if (command == "About")
                Run(TCommand::About);
            else if (command == "Update")
                Run(TCommand::Update);
            else if (command == "PurgeRecentSessions")
                Run(TCommand::PurgeRecent);
            for (int list = 0; list < kRuleListCount; ++list) {
                if (command == RuleListInfo(static_cast<TRuleListId>(list)).command)
                    OpenRuleList(list);
            }
        });
        m_optionsDialog->SetAppliedHandler([this] {
            Relabel();
            ApplyOptions();
            RefreshRecentSessions();
            m_workspace->Status().RefreshMainWindow();
        });
    }
    m_optionsDialog->Prepare(opening);
    m_optionsDialog->exec();
}

void TMainWindow::OpenRuleList(int list)
{
    if (list < 0 || list >= kRuleListCount || m_workspace->Flags().Running)
        return;
    // One window for the life of the main window, pointed at each list in turn.
    if (!m_ruleWindow) {
        m_ruleWindow = new TRuleListWindow(m_options, m_ui, this);
        m_ruleWindow->SetHelpHandler([this](int message, const QString &anchor) {
            if (m_help)
                m_help(message, anchor);
        });
    }
    const auto id = static_cast<TRuleListId>(list);
    m_ruleWindow->SetList(RuleList(id), Text(RuleListInfo(id).captionMessage));
    m_ruleWindow->exec();
}

bool TMainWindow::RunExportWizard(TExportWizardMode mode, int &report, int &layout)
{
    TExportWizardDialog wizard(mode, m_options.Templates(), m_options.Boolean("GroupedViews"), this);
    wizard.SetHelpHandler([this] {
        if (m_help)
            m_help(3247, QStringLiteral("CTRL_ExportWizard"));
    });
    if (wizard.exec() != QDialog::Accepted)
        return false;
    report = wizard.Report();
    layout = wizard.Template();
    return true;
}

void TMainWindow::SetSiteViewStyle(int style)
{
    m_siteStyle = style;
    if (style == 0) {
        m_siteViews->setCurrentWidget(m_siteReport);
    } else {
        m_siteViews->setCurrentWidget(m_siteIcons);
        m_siteIcons->setModelColumn(0);
        if (style == 1) {  // tiles: large icons with the caption beside, in a grid
            m_siteIcons->setViewMode(QListView::IconMode);
            m_siteIcons->setIconSize(QSize(32, 32));
            m_siteIcons->setGridSize(QSize(260, 56));
            m_siteIcons->setFlow(QListView::LeftToRight);
            m_siteIcons->setWrapping(true);
            m_siteIcons->setWordWrap(true);
        } else if (style == 2) {  // small icons
            m_siteIcons->setViewMode(QListView::IconMode);
            m_siteIcons->setIconSize(QSize(16, 16));
            m_siteIcons->setGridSize(QSize(220, 24));
            m_siteIcons->setFlow(QListView::LeftToRight);
            m_siteIcons->setWrapping(true);
            m_siteIcons->setWordWrap(false);
        } else {  // list: columns top to bottom
            m_siteIcons->setViewMode(QListView::ListMode);
            m_siteIcons->setIconSize(QSize(16, 16));
            m_siteIcons->setGridSize(QSize());
            m_siteIcons->setFlow(QListView::TopToBottom);
            m_siteIcons->setWrapping(true);
        }
        m_siteIcons->setResizeMode(QListView::Adjust);
    }
    const TCommand styles[] = {TCommand::ViewReport, TCommand::ViewTiles, TCommand::ViewIcons, TCommand::ViewList};
    Action(styles[style])->setChecked(true);
}

void TMainWindow::SyncSiteSelectionToWorkspace()
{
    if (m_syncingSelection)
        return;
    const QItemSelectionModel *selection = m_siteReport->selectionModel();
    for (int row = 0; row < m_siteModel->rowCount(); ++row) {
        if (static_cast<std::size_t>(row) < m_workspace->SiteList().RowCount())
            m_workspace->SiteList().SelectRow(static_cast<std::size_t>(row), selection->isRowSelected(row, {}));
    }
    m_workspace->SiteList().SelectionChanged();
    ApplyCommandStates();
}

void TMainWindow::SyncSiteSelectionFromWorkspace()
{
    m_syncingSelection = true;
    QItemSelection wanted;
    const int columns = TSiteListModel::kColumnCount - 1;
    const int rows = std::min<int>(m_siteModel->rowCount(), static_cast<int>(m_workspace->SiteList().RowCount()));
    for (int row = 0; row < rows; ++row) {
        if (m_workspace->SiteList().Row(static_cast<std::size_t>(row)).selected)
            wanted.select(m_siteModel->index(row, 0), m_siteModel->index(row, columns));
    }
    m_siteReport->selectionModel()->select(wanted, QItemSelectionModel::ClearAndSelect);
    m_syncingSelection = false;
}

void TMainWindow::ApplySiteFilter()
{
    // Rows stay where they are: those the workspace's filter hides are hidden.
    const int rows = std::min<int>(m_siteModel->rowCount(), static_cast<int>(m_workspace->SiteList().RowCount()));
    for (int row = 0; row < rows; ++row) {
        const bool hidden = !m_workspace->SiteList().Row(static_cast<std::size_t>(row)).shown;
        if (m_siteReport->isRowHidden(row, QModelIndex()) != hidden)
            m_siteReport->setRowHidden(row, QModelIndex(), hidden);
        if (m_siteIcons->isRowHidden(row) != hidden)
            m_siteIcons->setRowHidden(row, hidden);
    }
}

int TMainWindow::ShownSiteCount() const
{
    int shown = 0;
    for (int row = 0; row < m_siteModel->rowCount(); ++row)
        shown += m_siteReport->isRowHidden(row, QModelIndex()) ? 0 : 1;
    return shown;
}

void TMainWindow::SetSiteFilter(const QString &text)
{
    m_siteFilterBox->setText(text);
}

void TMainWindow::SyncViews()
{
    m_siteModel->Sync();
    ApplySiteFilter();
    SyncSiteSelectionFromWorkspace();
    AdvanceFilter();
    // The pane follows its link: found on more pages meanwhile, or gone with the session.
    const QModelIndex current = m_resultView->currentIndex();
    const std::size_t currentRow = current.isValid() ? m_resultModel->StoreRow(current.row()) : kNoResultRow;
    if (currentRow != m_foundOnRow ||
        (currentRow < m_workspace->Results().Count() && m_workspace->Results().SourceCount(currentRow) != m_foundOnCount))
        ShowFoundOn();
    if (m_logModel->Sync()) {
        // The last line is the selected, visible one.
        const QModelIndex last = m_logModel->index(m_logModel->rowCount() - 1);
        m_logView->setCurrentIndex(last);
        m_logView->scrollTo(last);
    }
    m_statisticsModel->Sync(m_workspace->Status().Statistics());
    SplitStatistics();
    UpdateResultTabCaption();
    ShowStatusBar(m_workspace->Status().StatusBar());
    setWindowTitle(QString::fromStdString(m_workspace->Status().Caption()));
    ApplyCommandStates();
}

void TMainWindow::ApplyCommandStates()
{
    const TCommandStates &states = m_workspace->Status().Commands();
    auto set = [this](TCommand command, bool enabled) { Action(command)->setEnabled(enabled); };
    set(TCommand::NewSession, states.NewSession);
    set(TCommand::OpenSession, states.OpenSession);
    set(TCommand::AddSession, states.AddSession);
    set(TCommand::SaveSession, states.SaveSession);
    set(TCommand::SaveSessionAs, states.SaveSessionAs);
    set(TCommand::Quit, states.Close);
    set(TCommand::AddSite, states.AddSite);
    set(TCommand::BulkAdd, states.AddSite);
    set(TCommand::PasteSite, states.PasteSite);
    set(TCommand::DeleteSite, states.DeleteSite);
    set(TCommand::CutSite, states.CutSite);
    set(TCommand::CopySite, states.CopySite);
    set(TCommand::EditSite, states.EditSite);
    set(TCommand::Explore, states.Explore);
    set(TCommand::ExplorePage, states.ExplorePage);
    set(TCommand::ReinjectSite, states.ReinjectSite);
    set(TCommand::Execute, states.Execute);
    set(TCommand::Stop, states.Stop);
    set(TCommand::SelectAll, states.SelectAll);
    set(TCommand::SelectNone, states.SelectNone);
    set(TCommand::SelectInvert, states.SelectInvert);
    for (const TCommand command : {TCommand::ExportSitesText, TCommand::ExportSitesClipboard, TCommand::ExportSitesXls,
                                   TCommand::ExportSitesXml, TCommand::ExportSitesTemplate, TCommand::ExportSitesData,
                                   TCommand::ExportHandoff})
        set(command, states.SiteExportMenu);
    for (const TCommand command : {TCommand::ExportResultsText, TCommand::ExportResultsClipboard,
                                   TCommand::ExportResultsXls, TCommand::ExportResultsReport,
                                   TCommand::ExportResultsXml, TCommand::ExportResultsTemplate,
                                   TCommand::ExportResultsData})
        set(command, states.ResultExportMenu);
    set(TCommand::ExportShownResults, states.ResultExportMenu && m_resultModel->rowCount() > 0);
    set(TCommand::WhyResult, m_resultModel->rowCount() > 0);
    UpdateCheckAgain();
    set(TCommand::ImportSites, states.SiteImportMenu);
    set(TCommand::Options, states.Options);
    m_rulesAction->setEnabled(states.RuleLists);
    for (QAction *action : m_ruleActions)
        action->setEnabled(states.RuleLists);
    for (QAction *launcher : m_launchers)
        launcher->setEnabled(states.Options);
    for (const TCommand command : {TCommand::ViewReport, TCommand::ViewTiles, TCommand::ViewIcons, TCommand::ViewList,
                                   TCommand::LogPanel, TCommand::ResultPanel, TCommand::Filter})
        set(command, states.Display);
    for (const TCommand command : {TCommand::RefreshHigh, TCommand::RefreshMedium, TCommand::RefreshLow})
        set(command, states.RefreshRates);
    for (const TCommand command : {TCommand::Help, TCommand::Support, TCommand::WebSite, TCommand::Licence})
        set(command, states.HelpLinks);
    set(TCommand::About, states.About);
    set(TCommand::WhatsNew, states.WhatsNew);
    set(TCommand::Update, states.Update);
    set(TCommand::PurgeRecent, states.OpenSession);
    for (auto &mode : m_modeLists)
        mode.list->setEnabled(states.ModeLists);
    m_recentSessions->setEnabled(states.OpenSession);
}

void TMainWindow::ShowStatusBar(const TStatusBar &bar)
{
    m_statusTime->setText(QString::fromStdString(bar.time));
    m_statusTime->setEnabled(bar.timeEnabled);
    m_statusCount->setText(QString::fromStdString(bar.count));
    m_statusCount->setEnabled(bar.countEnabled);
    m_statusState->setText(DialogText(bar.state));
    m_statusState->setEnabled(bar.stateEnabled);
    m_statusProgress->setVisible(bar.progressVisible);
    m_statusProgress->setValue(bar.progress);
}

void TMainWindow::RefreshRecentSessions()
{
    m_recentSessions->clear();
    TMRUList &recent = m_options.RecentSessions();
    const bool dated = m_options.Boolean("ShowDateSession");
    const int format = m_options.Integer("FormatCompleteDate");
    for (int i = 0; i < recent.Count(); ++i) {
        const TMRU &entry = recent.Entries()[static_cast<std::size_t>(i)];
        std::string caption = RecentSessionCaption(entry.path);
        if (dated && entry.date != 0)
            caption += " - " + CompleteDateText(TimeTFromDateTime(entry.date), format, CurrentLanguage());
        auto *item = new QListWidgetItem(QStringLiteral("%1  %2").arg(i + 1).arg(QString::fromStdString(caption)),
                                         m_recentSessions);
        item->setToolTip(QString::fromStdString(entry.path));
    }
    recent.ClearChanged();
}

void TMainWindow::SetResultFilter(const QString &text, bool expression)
{
    // Set from outside, the box shows it too.
    if (m_filterBox->text() != text || m_filterExpression->isChecked() != expression) {
        const QSignalBlocker boxQuiet(m_filterBox);
        const QSignalBlocker modeQuiet(m_filterExpression);
        m_filterBox->setText(text);
        m_filterExpression->setChecked(expression);
    }
    std::size_t position = 0;
    const bool ok = m_resultModel->SetFilter(
        text.toStdString(), expression ? TResultFilter::TMode::Expression : TResultFilter::TMode::Substring, &position);
    // An expression that does not compile filters nothing, and says where it stops.
    m_filterError->setVisible(!ok);
    m_filterError->setText(ok ? QString()
                              : DialogText(FormatText(MessageText(6156), {static_cast<std::int64_t>(position)})));
    m_filterBox->setProperty("invalid", !ok);
    AdvanceFilter();
    ShowFoundOn();
}

void TMainWindow::AdvanceFilter()
{
    const bool done = m_resultModel->Sync(kFilterSlice);
    UpdateResultTabCaption();
    if (!done)
        m_filterTimer->start(0);  // the rest after the window's own events
}

bool TMainWindow::ResultFilterRunning() const
{
    return m_filterTimer->isActive();
}

int TMainWindow::ShownResultCount() const
{
    return m_resultModel->rowCount();
}

QString TMainWindow::ResultTabCaption() const
{
    QString caption = Text(3113);
    if (m_resultModel->Filtered()) {
        caption += QStringLiteral(" (") +
                   DialogText(FormatText(MessageText(6012), {static_cast<std::int64_t>(m_resultModel->rowCount()),
                                                             static_cast<std::int64_t>(m_workspace->Results().Count())})) +
                   QStringLiteral(")");
    }
    return caption;
}

void TMainWindow::UpdateResultTabCaption()
{
    // Always from the rows shown: a filter that was dropped leaves no count behind.
    m_resultPager->setTabText(0, ResultTabCaption());
}

bool TMainWindow::eventFilter(QObject *watched, QEvent *event)
{
    for (QAbstractItemView *view : {static_cast<QAbstractItemView *>(m_resultView),
                                    static_cast<QAbstractItemView *>(m_foundOn),
                                    static_cast<QAbstractItemView *>(m_logView)}) {
        if (watched == view && HandleListKeys(view, event))
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

bool TMainWindow::HandleListKeys(QAbstractItemView *view, QEvent *event)
{
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    const bool copy = key->matches(QKeySequence::Copy);
    const bool selectAll = key->matches(QKeySequence::SelectAll);
    if (!copy && !selectAll)
        return false;
    // The list takes the key before the window's site commands do.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    if (copy)
        CopySelectedLines(view);
    else
        view->selectAll();
    return true;
}

void TMainWindow::CopySelectedLines(QAbstractItemView *view)
{
    // The rows selected, in the order shown; from a range at a time, so that
    // a million selected rows are not made into a million indexes.
    const QItemSelection selection = view->selectionModel()->selection();
    std::vector<int> rows;
    for (const QItemSelectionRange &range : selection) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::vector<std::string_view> lines;
    std::vector<std::string> held;
    if (view == m_resultView) {
        for (const int row : rows)
            lines.push_back(m_workspace->Results().Item(m_resultModel->StoreRow(row)));
    } else if (view == m_foundOn && m_foundOnRow < m_workspace->Results().Count()) {
        const std::vector<std::string_view> pages = m_workspace->Results().SourcePages(m_foundOnRow);
        for (const int row : rows) {
            if (static_cast<std::size_t>(row) < pages.size())
                lines.push_back(pages[static_cast<std::size_t>(row)]);
        }
    } else {
        held.reserve(rows.size());
        for (const int row : rows)
            held.push_back(view->model()->index(row, 0).data().toString().toStdString());
        lines.assign(held.begin(), held.end());
    }
    m_workspace->CopyTextLines(lines);
}

void TMainWindow::ShowFoundOn()
{
    const QModelIndex current = m_resultView->currentIndex();
    std::size_t row = current.isValid() ? m_resultModel->StoreRow(current.row()) : kNoResultRow;
    if (row >= m_workspace->Results().Count())
        row = kNoResultRow;
    m_foundOn->clear();
    m_foundOnRow = row;
    m_foundOnCount = 0;
    if (row != kNoResultRow) {
        const TResultStore &results = m_workspace->Results();
        m_foundOnCount = results.SourceCount(row);
        QStringList pages;
        pages.reserve(static_cast<qsizetype>(m_foundOnCount));
        results.ForEachSource(row, [&](std::string_view page) {
            pages << QString::fromUtf8(page.data(), static_cast<qsizetype>(page.size()));
        });
        m_foundOn->addItems(pages);
    }
    ShowFoundOnTitle();
}

void TMainWindow::ShowFoundOnTitle()
{
    m_foundOnTitle->setText(m_foundOnRow == kNoResultRow
                                ? Text(6164)
                                : DialogText(FormatText(MessageText(6162), {static_cast<std::int64_t>(m_foundOnCount)})));
}

void TMainWindow::ShowResultHeaderMenu(const QPoint &at)
{
    QHeaderView *header = m_resultView->horizontalHeader();
    QMenu menu(this);
    // The item itself always shows; the other columns come and go.
    for (int column = 1; column < TResultView::kColumnCount; ++column) {
        QAction *toggle = menu.addAction(m_resultModel->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
        toggle->setCheckable(true);
        toggle->setChecked(!header->isSectionHidden(column));
        connect(toggle, &QAction::toggled, this, [this, header, column](bool shown) {
            header->setSectionHidden(column, !shown);
            SaveResultColumns();
        });
    }
    menu.addSeparator();
    QAction *found = menu.addAction(Text(6165));
    found->setCheckable(true);
    found->setChecked(header->sortIndicatorSection() < 0 ||
                      header->sortIndicatorSection() >= TResultView::kColumnCount);
    connect(found, &QAction::triggered, this, [header] { header->setSortIndicator(-1, Qt::AscendingOrder); });
    menu.exec(header->viewport()->mapToGlobal(at));
}

namespace {

constexpr const char *kResultColumnsValue = "ResultViewColumns";

} // namespace

void TMainWindow::SaveResultColumns()
{
    const QByteArray state = m_resultView->horizontalHeader()->saveState().toBase64();
    m_options.Hive().WriteString(TOptions::kProductKey, kResultColumnsValue, state.toStdString());
}

void TMainWindow::RestoreResultColumns()
{
    const auto stored = m_options.Hive().ReadString(TOptions::kProductKey, kResultColumnsValue);
    if (!stored.Ok())
        return;
    QHeaderView *header = m_resultView->horizontalHeader();
    header->restoreState(QByteArray::fromBase64(QByteArray::fromStdString(stored.value)));
    // Widths, places and hidden columns come back; the order found comes first.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setSectionHidden(TResultView::kItemColumn, false);
}

std::vector<std::size_t> TMainWindow::SelectedResultRows() const
{
    std::vector<std::size_t> rows;
    for (const QModelIndex &index : m_resultView->selectionModel()->selectedRows())
        rows.push_back(m_resultModel->StoreRow(index.row()));
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TMainWindow::UpdateCheckAgain()
{
    const TResultStore &results = m_workspace->Results();
    bool checkable = false;
    // By ranges, up to the first link found: a selection of a million rows is answered at once.
    for (const QItemSelectionRange &range : m_resultView->selectionModel()->selection()) {
        for (int viewRow = range.top(); viewRow <= range.bottom() && !checkable; ++viewRow) {
            const std::size_t row = m_resultModel->StoreRow(viewRow);
            checkable = row < results.Count() && TWorkspace::IsCheckableLink(results.Item(row));
        }
        if (checkable)
            break;
    }
    Action(TCommand::CheckAgain)->setEnabled(checkable && m_workspace->Status().Commands().Display);
}

void TMainWindow::ExportShownResults()
{
    // A filter still at work looks at the rest first: the file holds what
    // the caption counts once it is done.
    while (!m_resultModel->Sync(kFilterSlice)) {
    }
    UpdateResultTabCaption();
    // The rows shown, in the order shown, one per line as the text export writes them.
    m_workspace->Exporter().ExportShownResultsAsText(m_resultModel->View().ShownItems());
}

void TMainWindow::closeEvent(QCloseEvent *event)
{
    const TActivityFlags &flags = m_workspace->Flags();
    const bool busy = flags.OpeningSession || flags.SavingSession || flags.Exporting || flags.CopyingSites ||
                      flags.CuttingSites || flags.PastingSites || flags.Stopping || flags.CheckingUpdate;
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
    if (update == TUpdateUnit::TCloseDecision::Proceed && !m_closeConfirmed) {
        // Closing a session that holds something asks first.
        if (!m_workspace->Session().ConfirmCloseSession()) {
            event->ignore();
            return;
        }
    }
    m_closing = true;
    SaveResultColumns();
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
    WaitForThreadsToEnd(m_sync, [] { return TUpdateJob::RunningThreads() > 0; }, std::chrono::milliseconds(10),
                        std::chrono::seconds(2));
    event->accept();
    emit Closed();
}

} // namespace skiffmark
