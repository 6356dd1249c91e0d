// The dialogs the main window opens for its commands: adding sites in bulk,
// a site's settings, the options, the rule lists and the export wizard, and
// what the shell adds (the About and What's-new boxes, the help pages).
#pragma once

#include "core/forms/ExportWizard.h"
#include "gui/main/MainCommands.h"

#include <QString>

#include <functional>

class QWidget;

namespace skiffmark {

class TOptions;
class TOptionsDialog;
class TQtUserInterface;
class TRuleListWindow;
class TWorkspace;
struct TOptionsOpening;
struct TSiteDialog;

class TMainDialogs final {
public:
    TMainDialogs(TOptions &options, TQtUserInterface &ui, TWorkspace &workspace, QWidget &window);

    // The options dialog's buttons run the window's commands; applied options reach the window.
    void SetWindowHandlers(std::function<void(TCommand)> run, std::function<void()> optionsApplied);
    void SetShellHandlers(std::function<void()> about, std::function<void()> whatsNew,
                          std::function<void(int message, const QString &anchor)> help);

    void BulkAddSites();
    bool RunSiteSettingsDialog(TSiteDialog &request);
    void OpenOptions(const TOptionsOpening &opening);
    void OpenRuleList(int list);
    // The export wizard in mode; false when the user cancels it.
    bool RunExportWizard(TExportWizardMode mode, int &report, int &layout);
    void ShowHelp(int message, const QString &anchor);
    void ShowAbout();
    void ShowWhatsNew();

private:
    TOptions &m_options;
    TQtUserInterface &m_ui;
    TWorkspace &m_workspace;
    QWidget &m_window;
    TOptionsDialog *m_optionsDialog = nullptr;
    TRuleListWindow *m_ruleWindow = nullptr;
    std::function<void(TCommand)> m_run;
    std::function<void()> m_optionsApplied;
    std::function<void()> m_about;
    std::function<void()> m_whatsNew;
    std::function<void(int, const QString &)> m_help;
};

}  // namespace skiffmark
