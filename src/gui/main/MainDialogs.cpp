/*
 * Opens the main window's dialogs for its commands. Bulk add, site settings and the export wizard
 * are built on the stack for each call and run modally. The options dialog and the rule-list
 * window are created on first use, parented to the main window and reused afterwards. The shell's
 * About, What's new and help actions, and the window's command runner and options-applied
 * callback, are injected as std::function after construction. The shell handlers are checked
 * before each call, but m_run and m_optionsApplied are called directly, so SetWindowHandlers is
 * expected to have run before the options dialog is used.
 */
#include "gui/main/MainDialogs.h"

#include "core/config/Options.h"
#include "core/i18n/Messages.h"
#include "core/rules/RuleLists.h"
#include "core/workspace/Workspace.h"
#include "gui/dialogs/ExportWizardDialog.h"
#include "gui/dialogs/OptionsDialog.h"
#include "gui/dialogs/SiteSettingsDialog.h"
#include "gui/platform/QtUserInterface.h"
#include "gui/rules/RuleListWindow.h"
#include "gui/widgets/TaskDialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace skiffmark {

namespace {

QString Text(int message)
{
    // Every caption here goes through the message catalogue and then DialogText before it reaches
    // a widget.
    return DialogText(MessageText(message));
}

}  // namespace

TMainDialogs::TMainDialogs(TOptions &options, TQtUserInterface &ui, TWorkspace &workspace, QWidget &window)
    : m_options(options), m_ui(ui), m_workspace(workspace), m_window(window)
{
}

void TMainDialogs::SetWindowHandlers(std::function<void(TCommand)> run, std::function<void()> optionsApplied)
{
    m_run = std::move(run);
    m_optionsApplied = std::move(optionsApplied);
}

void TMainDialogs::SetShellHandlers(std::function<void()> about, std::function<void()> whatsNew,
                                    std::function<void(int, const QString &)> help)
{
    m_about = std::move(about);
    m_whatsNew = std::move(whatsNew);
    m_help = std::move(help);
}

void TMainDialogs::ShowHelp(int message, const QString &anchor)
{
    if (m_help)
        m_help(message, anchor);
}

void TMainDialogs::ShowAbout()
{
    if (m_about)
        m_about();
}

void TMainDialogs::ShowWhatsNew()
{
    if (m_whatsNew)
        m_whatsNew();
}

void TMainDialogs::BulkAddSites()
{
    // The dialog lives on the stack. The layout, label, editor and buttons are created with it as
    // parent, so they are freed with it when the method returns.
    QDialog dialog(&m_window);
    dialog.setWindowTitle(Text(Msg::AddSites));
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(Text(Msg::OneAddressPerLine), &dialog));
    auto *text = new QPlainTextEdit(&dialog);
    text->setMinimumSize(480, 260);
    layout->addWidget(text);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(Text(Msg::OK));
    buttons->button(QDialogButtonBox::Cancel)->setText(Text(Msg::Cancel));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // A cancel returns before anything is read, and the site list is left unchanged.
    if (dialog.exec() != QDialog::Accepted)
        return;
    // One address per line, each ended: the list takes only ended lines, and
    // blank ones would count as refused.
    std::string lines;
    // Each line is trimmed and blank lines are dropped. For example, " a.com \n\n b.org" becomes
    // "a.com\nb.org\n".
    for (const QString &line : text->toPlainText().split(QLatin1Char('\n'))) {
        const QString address = line.trimmed();
        if (!address.isEmpty())
            lines += address.toStdString() + "\n";
    }
    // If every line was blank, the site list is not called at all.
    if (!lines.empty())
        m_workspace.SiteList().BulkAddSites(Text(Msg::AddSites).toStdString(), lines, '\n');
}

bool TMainDialogs::RunSiteSettingsDialog(TSiteDialog &request)
{
    TSiteSettingsDialog dialog(m_options, m_ui, request, &m_window);
    dialog.SetHelpHandler([this] { ShowHelp(Msg::HelpEditing, QStringLiteral("CTRL_SiteForm")); });
    dialog.ShowMultiSiteNotice();
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // Finish runs after exec whether the user accepted or cancelled, and it is given the outcome
    // and the request. The same outcome is returned to the caller.
    dialog.Finish(accepted, request);
    return accepted;
}

void TMainDialogs::OpenOptions(const TOptionsOpening &opening)
{
    // One dialog for the life of the window: it keeps the page shown last.
    if (!m_optionsDialog) {
        m_optionsDialog = new TOptionsDialog(m_options, m_ui, &m_window);
        m_optionsDialog->SetHelpHandler([this] { ShowHelp(Msg::HelpOptions, QStringLiteral("CTRL_OptionForm")); });
        m_optionsDialog->SetCommandHandler([this](const std::string &command) {
            // The three named commands go back to the window through m_run. Whatever the command,
            // the loop below still compares it against each rule list's command and opens the list
            // that matches.
            if (command == "About")
                m_run(TCommand::About);
            else if (command == "Update")
                m_run(TCommand::Update);
            else if (command == "PurgeRecentSessions")
                m_run(TCommand::PurgeRecent);
            for (int list = 0; list < kRuleListCount; ++list) {
                if (command == RuleListInfo(static_cast<TRuleListId>(list)).command)
                    OpenRuleList(list);
            }
        });
        // The lambda reads m_optionsApplied only when options are applied, not when the dialog is
        // built.
        m_optionsDialog->SetAppliedHandler([this] { m_optionsApplied(); });
    }
    // Prepare is called on every opening, so the reused dialog takes the new request before it is
    // shown.
    m_optionsDialog->Prepare(opening);
    m_optionsDialog->exec();
}

void TMainDialogs::OpenRuleList(int list)
{
    // An index outside the rule lists is ignored, and so is any request while a run is in
    // progress.
    if (list < 0 || list >= kRuleListCount || m_workspace.Flags().Running)
        return;
    // One window for the life of the main window, pointed at each list in turn.
    if (!m_ruleWindow) {
        m_ruleWindow = new TRuleListWindow(m_options, m_ui, &m_window);
        m_ruleWindow->SetHelpHandler([this](int message, const QString &anchor) { ShowHelp(message, anchor); });
    }
    const auto id = static_cast<TRuleListId>(list);
    // The one shared window is pointed at the requested list and given that list's caption each
    // time before it is shown.
    m_ruleWindow->SetList(RuleList(id), Text(RuleListInfo(id).captionMessage));
    m_ruleWindow->exec();
}

bool TMainDialogs::RunExportWizard(TExportWizardMode mode, int &report, int &layout)
{
    TExportWizardDialog wizard(mode, m_options.Templates(), m_options.Boolean(Opt::GroupedViews), &m_window);
    wizard.SetHelpHandler([this] { ShowHelp(Msg::HelpResults, QStringLiteral("CTRL_ExportWizard")); });
    // On cancel, report and layout are left exactly as the caller passed them.
    if (wizard.exec() != QDialog::Accepted)
        return false;
    report = wizard.Report();
    layout = wizard.Template();
    return true;
}

}  // namespace skiffmark
