// The main window: the ribbon, the site list in its four styles, the result
// view with its filter and the statistics, the log box and the status bar.
// It shows the workspace and passes the user's commands on to it; every
// decision is the workspace's.
#pragma once

#include "core/forms/ExportWizard.h"
#include "core/forms/OptionsForm.h"
#include "core/update/UpdateUnit.h"
#include "core/workspace/Workspace.h"
#include "gui/main/MainCommands.h"
#include "gui/platform/QtGuiSync.h"
#include "gui/platform/QtUserInterface.h"

#include <QMainWindow>

#include <array>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListView;
class QListWidget;
class QSplitter;
class QTabWidget;
class QTableView;
class QTimer;
class QTreeView;

namespace skiffmark {

class TLogModel;
class TMainDialogs;
class TMainRibbon;
class TMainStatusBar;
class TResultModel;
class TResultPane;
class TRibbonBar;
class TSiteListModel;
class TSitePane;
class TStatisticsModel;

// The window wires its rooms together: the command table and its actions,
// the ribbon, the site pane, the result pane, the log box, the status bar
// and the dialogs. What the tests look at is reachable from here.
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
    QTabWidget *ResultPager() const;
    QTableView *ResultView() const;
    QListWidget *FoundOnList() const;
    QTreeView *SiteView() const;
    QListView *LogView() const { return m_logView; }
    QTableView *StatisticsView() const;
    QLineEdit *SiteFilterBox() const;
    QLineEdit *ResultFilterBox() const;
    QLabel *ResultFilterError() const;
    QCheckBox *BrokenLinksBox() const;
    QLabel *StatusCountLabel() const;
    QLabel *StatusTimeLabel() const;
    TSiteListModel *SiteModel() const { return m_siteModel; }
    TResultModel *ResultModel() const { return m_resultModel; }
    TLogModel *LogModel() const { return m_logModel; }
    TStatisticsModel *StatisticsModel() const { return m_statisticsModel; }
    TRibbonBar *Ribbon() const;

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

private:
    void CreateViews();
    void CreateTimers();
    void Run(TCommand command);
    void ApplyCommandStates();
    void ApplyCommandState(TCommand command);

    TOptions &m_options;
    TQtGuiSync m_sync;
    TQtUserInterface m_ui;
    std::unique_ptr<TWorkspace> m_workspace;
    class TUpdateHostOfWindow;
    std::unique_ptr<TUpdateHostOfWindow> m_updateHost;
    std::function<TUpdateSettings()> m_updateSettings;
    std::unique_ptr<TUpdateUnit> m_update;
    std::unique_ptr<TMainDialogs> m_dialogs;
    TCommandActionArray m_actions{};
    std::unique_ptr<TMainRibbon> m_ribbon;
    std::unique_ptr<TMainStatusBar> m_statusBar;
    std::unique_ptr<TCommandTarget> m_commandTarget;

    TSitePane *m_sites = nullptr;
    TResultPane *m_results = nullptr;
    QListView *m_logView = nullptr;
    QSplitter *m_vertical = nullptr;
    QSplitter *m_horizontal = nullptr;
    QTimer *m_tickTimer = nullptr;
    QTimer *m_refreshTimer = nullptr;

    TSiteListModel *m_siteModel = nullptr;
    TResultModel *m_resultModel = nullptr;
    TLogModel *m_logModel = nullptr;
    TStatisticsModel *m_statisticsModel = nullptr;
    bool m_closing = false;
    bool m_closeConfirmed = false;
    int m_labelledLanguage = -1;
};

}  // namespace skiffmark
