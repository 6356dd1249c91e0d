// The main window: the ribbon, the site list in its four styles, the result
// view with its filter and the statistics, the log box and the status bar.
// It shows the workspace and passes the user's commands on to it; every
// decision is the workspace's.
#pragma once

#include "platform/QtGuiSync.h"
#include "platform/QtUserInterface.h"
#include "forms/OptionsForm.h"
#include "forms/ExportWizard.h"
#include "update/UpdateUnit.h"
#include "workspace/Workspace.h"

#include <QMainWindow>

#include <array>
#include <memory>

class QAbstractItemView;
class QAction;
class QActionGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QListWidget;
class QMenu;
class QProgressBar;
class QSplitter;
class QStackedWidget;
class QTabWidget;
class QTableView;
class QTimer;
class QTreeView;

namespace skiffmark {

class TLogModel;
class TResultModel;
class TRibbonBar;
class TOptionsDialog;
class TRibbonGroup;
class TRuleListWindow;
class TSiteListModel;
class TStatisticsModel;

enum class TCommand {
    NewSession,
    OpenSession,
    AddSession,
    SaveSession,
    SaveSessionAs,
    Quit,
    AddSite,
    BulkAdd,
    EditSite,
    DeleteSite,
    CopySite,
    CutSite,
    PasteSite,
    ReinjectSite,
    SelectAll,
    SelectNone,
    SelectInvert,
    Explore,
    ExplorePage,
    Execute,
    Stop,
    ExportSitesText,
    ExportSitesClipboard,
    ExportSitesXls,
    ExportSitesXml,
    ExportSitesData,
    ExportHandoff,
    ExportSitesTemplate,
    ExportResultsText,
    ExportResultsClipboard,
    ExportResultsXls,
    ExportResultsReport,
    ExportResultsXml,
    ExportResultsData,
    ExportResultsTemplate,
    ExportShownResults,
    WhyResult,
    CheckAgain,
    ImportSites,
    ViewReport,
    ViewTiles,
    ViewIcons,
    ViewList,
    LogPanel,
    ResultPanel,
    RefreshHigh,
    RefreshMedium,
    RefreshLow,
    Filter,
    PurgeRecent,
    Options,
    Help,
    Support,
    Update,
    WhatsNew,
    About,
    Licence,
    WebSite,
    Count
};

class TMainWindow final : public QMainWindow {
    Q_OBJECT

public:
    explicit TMainWindow(TOptions &options, QWidget *parent = nullptr);
    ~TMainWindow() override;

    TWorkspace &Workspace() { return *m_workspace; }
    TQtUserInterface &UserInterface() { return m_ui; }
    TQtGuiSync &GuiSync() { return m_sync; }
    QAction *Action(TCommand command) const { return m_actions[static_cast<std::size_t>(command)]; }

    // Every caption, hint and header from the catalogue, in the current language.
    void Relabel();
    // The colour scheme, screen-tip mode and panels of the options.
    void ApplyOptions();
    // Brings every view up to the workspace (the refresh listener).
    void SyncViews();

    // The result view's filter: text and mode, as the filter box would set them.
    void SetResultFilter(const QString &text, bool expression);
    int ShownResultCount() const;
    // The caption of the result tab ("URLs (7 of 52 shown)" while filtered).
    QString ResultTabCaption() const;
    // True while the result filter still has rows to look at.
    bool ResultFilterRunning() const;
    // The site list's filter: rows whose address or progress holds the text.
    void SetSiteFilter(const QString &text);
    int ShownSiteCount() const;
    QTabWidget *ResultPager() const { return m_resultPager; }
    QTableView *ResultView() const { return m_resultView; }
    QListWidget *FoundOnList() const { return m_foundOn; }
    QTreeView *SiteView() const { return m_siteReport; }
    QListView *LogView() const { return m_logView; }
    QTableView *StatisticsView() const { return m_statView; }
    QLineEdit *SiteFilterBox() const { return m_siteFilterBox; }
    QLineEdit *ResultFilterBox() const { return m_filterBox; }
    QLabel *ResultFilterError() const { return m_filterError; }
    QCheckBox *BrokenLinksBox() const { return m_brokenLinks; }
    QLabel *StatusCountLabel() const { return m_statusCount; }
    QLabel *StatusTimeLabel() const { return m_statusTime; }
    TSiteListModel *SiteModel() const { return m_siteModel; }
    TResultModel *ResultModel() const { return m_resultModel; }
    TLogModel *LogModel() const { return m_logModel; }
    TStatisticsModel *StatisticsModel() const { return m_statisticsModel; }
    TRibbonBar *Ribbon() const { return m_ribbon; }

    // What the shell adds: the About and What's-new boxes, and the help pages.
    void SetShellHandlers(std::function<void()> about, std::function<void()> whatsNew,
                          std::function<void(int message, const QString &anchor)> help);
    bool IsClosing() const { return m_closing; }
    TUpdateUnit &Update() { return *m_update; }
    // Where the update looks and what it trusts; the tests point it at their own server.
    void SetUpdateSettings(std::function<TUpdateSettings()> settings) { m_updateSettings = std::move(settings); }
    // Closes without asking (the tests' and the shell's last word).
    void SetCloseConfirmed(bool confirmed) { m_closeConfirmed = confirmed; }

signals:
    void Closed();
    // Relabel found another interface language than last time.
    void LanguageChanged();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CreateActions();
    void CreateRibbon();
    void CreateApplicationMenu();
    void CreateViews();
    void CreateStatusBar();
    void Run(TCommand command);
    void ApplyCommandStates();
    // The lists that answer Copy and Select all themselves while they have
    // the focus: the results, their source pages and the log.
    bool HandleListKeys(QAbstractItemView *view, QEvent *event);
    void CopySelectedLines(QAbstractItemView *view);
    void ShowFoundOn();
    void ShowFoundOnTitle();
    void ShowResultHeaderMenu(const QPoint &at);
    void SaveResultColumns();
    void RestoreResultColumns();
    void FitSiteColumns();
    void FitResultColumns();
    void SplitStatistics();
    void SyncSiteSelectionToWorkspace();
    void SyncSiteSelectionFromWorkspace();
    void SetSiteViewStyle(int style);
    void ShowStatusBar(const TStatusBar &bar);
    void RefreshRecentSessions();
    void AdvanceFilter();
    void ApplySiteFilter();
    void UpdateResultTabCaption();
    void FillModeList(QComboBox *list, const char *option, std::array<int, 3> messages);
    void BulkAddSites();
    void ExportShownResults();
    bool RunSiteSettingsDialog(TSiteDialog &request);
    void OpenOptions(const TOptionsOpening &opening);
    void OpenRuleList(int list);
    // The export wizard in mode; false when the user cancels it.
    bool RunExportWizard(TExportWizardMode mode, int &report, int &layout);
    int ResultRowOfView(int viewRow) const;
    // The store rows of the selected results.
    std::vector<std::size_t> SelectedResultRows() const;
    // "Check again" takes the selection when it holds an http, https or mailto: link.
    void UpdateCheckAgain();

    TOptions &m_options;
    TQtGuiSync m_sync;
    TQtUserInterface m_ui;
    std::unique_ptr<TWorkspace> m_workspace;
    class TUpdateHostOfWindow;
    std::unique_ptr<TUpdateHostOfWindow> m_updateHost;
    std::function<TUpdateSettings()> m_updateSettings;
    std::unique_ptr<TUpdateUnit> m_update;
    std::array<QAction *, static_cast<std::size_t>(TCommand::Count)> m_actions{};

    TRibbonBar *m_ribbon = nullptr;
    struct TGroupLabel {
        TRibbonGroup *group;
        int message;
    };
    std::vector<TGroupLabel> m_groupLabels;
    std::vector<std::pair<int, int>> m_tabLabels;  // tab, message
    QMenu *m_applicationMenu = nullptr;
    QListWidget *m_recentSessions = nullptr;
    QLabel *m_recentHeader = nullptr;
    struct TModeList {
        QComboBox *list;
        QLabel *label;
        const char *option;
        int labelMessage;
        std::array<int, 3> messages;
    };
    std::vector<TModeList> m_modeLists;
    std::vector<QAction *> m_launchers;
    TOptionsDialog *m_optionsDialog = nullptr;
    TRuleListWindow *m_ruleWindow = nullptr;
    QAction *m_rulesAction = nullptr;
    std::vector<QAction *> m_ruleActions;   // by rule list id

    QSplitter *m_vertical = nullptr;
    QSplitter *m_horizontal = nullptr;
    QStackedWidget *m_siteViews = nullptr;
    QTreeView *m_siteReport = nullptr;
    QListView *m_siteIcons = nullptr;
    QTabWidget *m_resultPager = nullptr;
    QWidget *m_resultPage = nullptr;
    QLineEdit *m_filterBox = nullptr;
    QLineEdit *m_siteFilterBox = nullptr;
    QCheckBox *m_filterExpression = nullptr;
    QCheckBox *m_brokenLinks = nullptr;
    QLabel *m_filterError = nullptr;
    QTableView *m_resultView = nullptr;
    QSplitter *m_resultSplit = nullptr;
    QLabel *m_foundOnTitle = nullptr;
    QListWidget *m_foundOn = nullptr;
    std::size_t m_foundOnRow = static_cast<std::size_t>(-1);  // the store row the pane shows
    std::size_t m_foundOnCount = 0;
    QTableView *m_statView = nullptr;       // sites and pages
    QTableView *m_statViewRight = nullptr;  // the other sections
    QListView *m_logView = nullptr;
    QLabel *m_statusTime = nullptr;
    QLabel *m_statusCount = nullptr;
    QLabel *m_statusState = nullptr;
    QProgressBar *m_statusProgress = nullptr;
    QTimer *m_tickTimer = nullptr;
    QTimer *m_refreshTimer = nullptr;
    QTimer *m_filterTimer = nullptr;

    TSiteListModel *m_siteModel = nullptr;
    TResultModel *m_resultModel = nullptr;
    TLogModel *m_logModel = nullptr;
    TStatisticsModel *m_statisticsModel = nullptr;
    int m_siteStyle = 0;
    bool m_syncingSelection = false;
    bool m_closing = false;
    bool m_closeConfirmed = false;
    int m_labelledLanguage = -1;

    std::function<void()> m_about;
    std::function<void()> m_whatsNew;
    std::function<void(int, const QString &)> m_help;
};

} // namespace skiffmark
