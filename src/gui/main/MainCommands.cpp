/*
 * Gives every command of the main window a row in one constexpr table and a small handler that
 * forwards to the workspace or to one part of the main window. Each handler takes a
 * TCommandTarget, which holds the window's parts, and the TWorkspace, and most use only one of the
 * two. A row holds everything else about a command: its caption and hint message ids, icon name,
 * ribbon group, button size and shortcut. It also holds the TCommandStates member and optional
 * predicate that decide when the command is enabled, how its button is checked, whether the views
 * refresh after it runs, and the handler itself. A static_assert keeps row positions equal to
 * TCommand values, so CommandRow can index the array directly, and CommandTable hands the whole
 * array to callers such as the ribbon, which places buttons in table order.
 */
#include "gui/main/MainCommands.h"

#include "core/config/MRUList.h"
#include "core/config/Options.h"
#include "core/forms/CommandAvailability.h"
#include "core/forms/OptionsForm.h"
#include "core/i18n/Messages.h"
#include "core/update/UpdateUnit.h"
#include "core/workspace/Workspace.h"
#include "gui/main/MainDialogs.h"
#include "gui/main/MainRibbon.h"
#include "gui/main/ResultPane.h"
#include "gui/main/SitePane.h"
#include "gui/platform/QtUserInterface.h"

#include <QAction>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>

namespace skiffmark {

// A standard key takes priority over an explicit key combination, and with neither the command
// gets an empty sequence, meaning no shortcut. For example, the Execute row is built from Qt::CTRL
// | Qt::Key_E, so standard stays UnknownKey and the combination is returned.
QKeySequence TShortcut::Sequence() const
{
    if (standard != QKeySequence::UnknownKey)
        return QKeySequence(standard);
    if (keys.key() != Qt::Key_unknown)
        return QKeySequence(keys);
    return {};
}

namespace {

// The handlers: what each command does.

void NewSession(TCommandTarget &, TWorkspace &workspace)
{
    // The session handlers ignore the target and pass straight through to the workspace's session.
    // Whether the views follow the workspace afterwards is decided by the row's after field, not
    // by the handler.
    workspace.Session().NewSession();
}
void OpenSession(TCommandTarget &, TWorkspace &workspace)
{
    workspace.Session().OpenSession();
}
void AddSession(TCommandTarget &, TWorkspace &workspace)
{
    workspace.Session().AddSession();
}
void SaveSession(TCommandTarget &, TWorkspace &workspace)
{
    workspace.Session().SaveSession();
}
void SaveSessionAs(TCommandTarget &, TWorkspace &workspace)
{
    workspace.Session().SaveSessionAs();
}
void Quit(TCommandTarget &target, TWorkspace &)
{
    // Quit only closes the main window, and its row asks for no refresh afterwards.
    target.window.close();
}
void AddSite(TCommandTarget &, TWorkspace &workspace)
{
    workspace.SiteList().AddSite();
}
void BulkAdd(TCommandTarget &target, TWorkspace &)
{
    // Bulk add goes through the dialogs, which gather the addresses before the site list receives
    // them. Its row reuses AddSite's state member, so it is enabled exactly when adding one site
    // is.
    target.dialogs.BulkAddSites();
}
void EditSite(TCommandTarget &, TWorkspace &workspace)
{
    workspace.SiteList().EditSite();
}
void DeleteSite(TCommandTarget &, TWorkspace &workspace)
{
    workspace.SiteList().DeleteSite();
}
void CopySite(TCommandTarget &, TWorkspace &workspace)
{
    workspace.SiteList().CopySite();
}
void CutSite(TCommandTarget &, TWorkspace &workspace)
{
    workspace.SiteList().CutSite();
}
void PasteSite(TCommandTarget &, TWorkspace &workspace)
{
    workspace.SiteList().PasteSite();
}
void ReinjectSite(TCommandTarget &, TWorkspace &workspace)
{
    // Like the other site handlers, this acts on the site list's own current selection, which is
    // why the target is not used.
    workspace.SiteList().ReinjectSite();
}
void SelectAll(TCommandTarget &, TWorkspace &workspace)
{
    workspace.SiteList().SelectAll();
}
void SelectNone(TCommandTarget &, TWorkspace &workspace)
{
    workspace.SiteList().SelectNone();
}
void SelectInvert(TCommandTarget &, TWorkspace &workspace)
{
    workspace.SiteList().SelectInvert();
}
void Explore(TCommandTarget &, TWorkspace &workspace)
{
    workspace.SiteList().Explore();
}
void ExplorePage(TCommandTarget &, TWorkspace &workspace)
{
    workspace.SiteList().ExplorePage();
}
void Execute(TCommandTarget &, TWorkspace &workspace)
{
    // Execute and Stop go to the run controller, and each has a Ctrl shortcut in its row besides
    // its large button on the ribbon.
    workspace.RunController().ExecuteRun();
}
void Stop(TCommandTarget &, TWorkspace &workspace)
{
    workspace.RunController().StopRun(true);
}

void ExportSitesText(TCommandTarget &, TWorkspace &workspace)
{
    workspace.Exporter().ExportSitesAsText();
}
void ExportSitesClipboard(TCommandTarget &, TWorkspace &workspace)
{
    workspace.Exporter().ExportSitesToClipboard();
}
void ExportSitesXls(TCommandTarget &, TWorkspace &workspace)
{
    workspace.Exporter().ExportSitesAsWorkbook();
}
void ExportSitesXml(TCommandTarget &, TWorkspace &workspace)
{
    workspace.Exporter().ExportSitesAsXML();
}
void ExportSitesData(TCommandTarget &, TWorkspace &workspace)
{
    workspace.Exporter().ExportSitesAsDataFile();
}
void ExportHandoff(TCommandTarget &, TWorkspace &workspace)
{
    workspace.Exporter().ExportHandoff();
}

void ExportSitesTemplate(TCommandTarget &target, TWorkspace &workspace)
{
    // The wizard writes report and layout only when it is accepted, so the -1 starting values
    // never reach the exporter. In TemplateOnly mode only the chosen layout is passed on.
    if (int report = -1, layout = -1; target.dialogs.RunExportWizard(TExportWizardMode::TemplateOnly, report, layout))
        workspace.Exporter().ExportSitesAsHTF(layout);
}

void ExportResultsText(TCommandTarget &, TWorkspace &workspace)
{
    workspace.Exporter().ExportResultsAsText();
}
void ExportResultsClipboard(TCommandTarget &, TWorkspace &workspace)
{
    workspace.Exporter().ExportResultsToClipboard();
}
void ExportResultsXls(TCommandTarget &, TWorkspace &workspace)
{
    workspace.Exporter().ExportResultsAsSimpleWorkbook();
}

void ExportResultsReport(TCommandTarget &target, TWorkspace &workspace)
{
    // In ReportOnly mode only the chosen report is used, and the layout the wizard returns is
    // dropped.
    if (int report = -1, layout = -1; target.dialogs.RunExportWizard(TExportWizardMode::ReportOnly, report, layout))
        workspace.Exporter().ExportResultsAsWorkbook(report);
}

void ExportResultsXml(TCommandTarget &, TWorkspace &workspace)
{
    workspace.Exporter().ExportResultsAsXML();
}
void ExportResultsData(TCommandTarget &, TWorkspace &workspace)
{
    workspace.Exporter().ExportResultsAsDataFile();
}

void ExportResultsTemplate(TCommandTarget &target, TWorkspace &workspace)
{
    // This is the only mode that passes both of the wizard's answers on to the exporter.
    if (int report = -1, layout = -1;
        target.dialogs.RunExportWizard(TExportWizardMode::ReportAndTemplate, report, layout))
        workspace.Exporter().ExportResultsAsHTF(report, layout);
}

void ExportShownResults(TCommandTarget &target, TWorkspace &)
{
    // Exports just the results the result pane currently shows. Its row adds the ResultsShown
    // predicate, so it stays disabled while nothing is shown.
    target.results.ExportShown();
}

void WhyResult(TCommandTarget &target, TWorkspace &workspace)
{
    // row is only read when CurrentRow returns true, so the 0 it starts with is never explained
    // when there is no current row.
    if (std::size_t row = 0; target.results.CurrentRow(row))
        workspace.ExplainResult(row);
}

void CheckAgain(TCommandTarget &target, TWorkspace &workspace)
{
    // Passes every selected row at once. The row's SelectionCheckable predicate keeps the command
    // disabled while the selection cannot be checked.
    workspace.CheckResultsAgain(target.results.SelectedRows());
}

void ImportSites(TCommandTarget &, TWorkspace &workspace)
{
    workspace.Exporter().ImportSitesFromText();
}

void ShowSiteStyle(TCommandTarget &target, int style, TCommand command)
{
    // Besides switching the site pane's style, it checks the command's own action, so the button
    // reflects the style even when the handler is reached without a click. The style numbers
    // follow the four view commands: Report 0, Tiles 1, Icons 2, List 3.
    target.sites.SetViewStyle(style);
    target.Action(command).setChecked(true);
}

void ViewReport(TCommandTarget &target, TWorkspace &)
{
    ShowSiteStyle(target, 0, TCommand::ViewReport);
}
void ViewTiles(TCommandTarget &target, TWorkspace &)
{
    ShowSiteStyle(target, 1, TCommand::ViewTiles);
}
void ViewIcons(TCommandTarget &target, TWorkspace &)
{
    ShowSiteStyle(target, 2, TCommand::ViewIcons);
}
void ViewList(TCommandTarget &target, TWorkspace &)
{
    ShowSiteStyle(target, 3, TCommand::ViewList);
}

void LogPanel(TCommandTarget &target, TWorkspace &)
{
    // The action's checked state is read as the new setting and is stored in the options before
    // the log view is shown or hidden, so the option and the view agree.
    const bool shown = target.Action(TCommand::LogPanel).isChecked();
    target.options.SetParameter(Opt::LoggingShowBox, shown);
    target.logView.setVisible(shown);
}

void ResultPanel(TCommandTarget &target, TWorkspace &)
{
    const bool shown = target.Action(TCommand::ResultPanel).isChecked();
    target.options.SetParameter(Opt::ResultShowBox, shown);
    // The result pane is hidden through its pager widget rather than the pane itself.
    target.results.Pager()->setVisible(shown);
}

void SetRefreshPeriod(TCommandTarget &target, TWorkspace &workspace, int period)
{
    // The workspace status and the window's refresh timer are given the same period in
    // milliseconds. QTimer::start restarts a running timer with the new interval.
    workspace.Status().SetRefreshPeriod(period);
    target.refreshTimer.start(period);
}

void RefreshHigh(TCommandTarget &target, TWorkspace &workspace)
{
    // The three speeds give 100, 300 and 1000 ms between refreshes.
    SetRefreshPeriod(target, workspace, 100);
}
void RefreshMedium(TCommandTarget &target, TWorkspace &workspace)
{
    SetRefreshPeriod(target, workspace, 300);
}
void RefreshLow(TCommandTarget &target, TWorkspace &workspace)
{
    SetRefreshPeriod(target, workspace, 1000);
}

void Filter(TCommandTarget &target, TWorkspace &)
{
    target.results.FocusFilter();
}

void PurgeRecent(TCommandTarget &target, TWorkspace &)
{
    // Purges the stored recent sessions and then rebuilds the ribbon's list, so an already built
    // recent list shows the empty result at once. The row ties this command to the OpenSession
    // state.
    target.options.RecentSessions().Purge();
    target.ribbon.RefreshRecentSessions();
}

void Options(TCommandTarget &target, TWorkspace &)
{
    // An empty TOptionsOpening opens the options without naming a page, whereas the ribbon's
    // launchers pass a page of their own.
    target.dialogs.OpenOptions({});
}
void Help(TCommandTarget &target, TWorkspace &)
{
    target.dialogs.ShowHelp(Msg::HelpUserGuide, QStringLiteral("CTRL_MainForm"));
}

// The product's pages, whose addresses are in the catalogue.
void OpenProductPage(TCommandTarget &target, int message)
{
    // Only the first '$' in the catalogue text is removed, if there is one. For example, "ab$c"
    // becomes "abc", while text without '$' is opened unchanged.
    std::string address = MessageText(message);
    if (const auto dollar = address.find('$'); dollar != std::string::npos)
        address.erase(dollar, 1);
    target.ui.OpenAddress(address);
}

void Support(TCommandTarget &target, TWorkspace &)
{
    OpenProductPage(target, Msg::SupportPageAddress);
}
void WebSite(TCommandTarget &target, TWorkspace &)
{
    OpenProductPage(target, Msg::HomePageAddress);
}
void Licence(TCommandTarget &target, TWorkspace &)
{
    OpenProductPage(target, Msg::ProductPageAddress);
}
void Update(TCommandTarget &target, TWorkspace &)
{
    target.update.CheckForUpdate(true);
}
void WhatsNew(TCommandTarget &target, TWorkspace &)
{
    target.dialogs.ShowWhatsNew();
}
void About(TCommandTarget &target, TWorkspace &)
{
    target.dialogs.ShowAbout();
}

// The conditions beyond the session's state.
bool ResultsShown(const TResultPane &results)
{
    // Ready predicates see only the result pane and are checked on top of the row's state member.
    // This one enables WhyResult and ExportShownResults while at least one result is shown.
    return results.ShownCount() > 0;
}
bool SelectionCheckable(const TResultPane &results)
{
    return results.SelectionCheckable();
}

using C = TCommand;
using G = TRibbonGroupId;
using S = TCommandStates;
// The short aliases keep each table row on one line. Several rows share a state member: BulkAdd
// uses AddSite's, and the views, panels, CheckAgain and Filter use Display. WhyResult has no state
// member, so only ResultsShown decides whether it is enabled. The rows with G::None are never
// placed on the ribbon.
constexpr TButtonSize kLarge = TButtonSize::Large;
constexpr TButtonSize kSmall = TButtonSize::Small;
constexpr TAfterCommand kRefresh = TAfterCommand::Refresh;
constexpr TAfterCommand kNothing = TAfterCommand::Nothing;
constexpr TCheck kNone = TCheck::None;

// id, caption, hint, icon, ribbon group, button, key, state, also ready, check, after, handler
// One row per command reads as a table.
// clang-format off
constexpr TCommandRow kCommands[] = {
    {C::NewSession, Msg::NewSession, Msg::NewSessionHint, "new-session", G::Session, kLarge, QKeySequence::New, &S::NewSession, nullptr, kNone, kRefresh, NewSession},
    {C::OpenSession, Msg::OpenSession, Msg::OpenSessionHint, "open-session", G::Session, kLarge, QKeySequence::Open, &S::OpenSession, nullptr, kNone, kRefresh, OpenSession},
    {C::SaveSession, Msg::SaveSession, Msg::SaveSessionHint, "save-session", G::Session, kLarge, QKeySequence::Save, &S::SaveSession, nullptr, kNone, kRefresh, SaveSession},
    {C::AddSession, Msg::AddASession, Msg::AddSessionHint, "add-session", G::Session, kSmall, {}, &S::AddSession, nullptr, kNone, kRefresh, AddSession},
    {C::SaveSessionAs, Msg::SaveSessionAs, Msg::SaveSessionAsHint, "save-session-as", G::Session, kSmall, {}, &S::SaveSessionAs, nullptr, kNone, kRefresh, SaveSessionAs},
    {C::AddSite, Msg::AddSite, 0, "add-site", G::Sites, kLarge, {}, &S::AddSite, nullptr, kNone, kRefresh, AddSite},
    {C::EditSite, Msg::EditSite, 0, "edit-site", G::Sites, kSmall, {}, &S::EditSite, nullptr, kNone, kRefresh, EditSite},
    {C::DeleteSite, Msg::DeleteSite, 0, "delete-site", G::Sites, kSmall, QKeySequence::Delete, &S::DeleteSite, nullptr, kNone, kRefresh, DeleteSite},
    {C::BulkAdd, Msg::AddSites, 0, "bulk-add", G::Sites, kSmall, {}, &S::AddSite, nullptr, kNone, kRefresh, BulkAdd},
    {C::CutSite, Msg::Cut, 0, "cut", G::Sites, kSmall, QKeySequence::Cut, &S::CutSite, nullptr, kNone, kRefresh, CutSite},
    {C::CopySite, Msg::Copy, Msg::CopySiteHint, "copy", G::Sites, kSmall, QKeySequence::Copy, &S::CopySite, nullptr, kNone, kRefresh, CopySite},
    {C::PasteSite, Msg::Paste, 0, "paste", G::Sites, kSmall, QKeySequence::Paste, &S::PasteSite, nullptr, kNone, kRefresh, PasteSite},
    {C::ReinjectSite, Msg::Reinject, 0, "reinject", G::Sites, kSmall, {}, &S::ReinjectSite, nullptr, kNone, kRefresh, ReinjectSite},
    {C::Explore, Msg::ExploreSite, Msg::ExploreHint, "explore-site", G::Sites, kSmall, {}, &S::Explore, nullptr, kNone, kRefresh, Explore},
    {C::ExplorePage, Msg::ExploreActualPage, 0, "explore-page", G::Sites, kSmall, {}, &S::ExplorePage, nullptr, kNone, kRefresh, ExplorePage},
    {C::SelectAll, Msg::SelectAll, 0, "select-all", G::Selection, kSmall, QKeySequence::SelectAll, &S::SelectAll, nullptr, kNone, kRefresh, SelectAll},
    {C::SelectNone, Msg::SelectNone, 0, "select-none", G::Selection, kSmall, {}, &S::SelectNone, nullptr, kNone, kRefresh, SelectNone},
    {C::SelectInvert, Msg::InvertSelection, 0, "select-invert", G::Selection, kSmall, {}, &S::SelectInvert, nullptr, kNone, kRefresh, SelectInvert},
    {C::Execute, Msg::Execute, Msg::ExecuteHint, "execute", G::Execution, kLarge, Qt::CTRL | Qt::Key_E, &S::Execute, nullptr, kNone, kRefresh, Execute},
    {C::Stop, Msg::Stop, Msg::StopHint, "stop", G::Execution, kLarge, Qt::CTRL | Qt::Key_H, &S::Stop, nullptr, kNone, kRefresh, Stop},
    {C::Options, Msg::Options, 0, "options", G::Options, kLarge, {}, &S::Options, nullptr, kNone, kNothing, Options},
    {C::ViewReport, Msg::Details, 0, "view-report", G::SiteStyles, kLarge, {}, &S::Display, nullptr, TCheck::SiteStyle, kRefresh, ViewReport},
    {C::ViewTiles, Msg::Tiles, 0, "view-tiles", G::SiteStyles, kSmall, {}, &S::Display, nullptr, TCheck::SiteStyle, kRefresh, ViewTiles},
    {C::ViewIcons, Msg::SmallIcons, 0, "view-icons", G::SiteStyles, kSmall, {}, &S::Display, nullptr, TCheck::SiteStyle, kRefresh, ViewIcons},
    {C::ViewList, Msg::List, 0, "view-list", G::SiteStyles, kSmall, {}, &S::Display, nullptr, TCheck::SiteStyle, kRefresh, ViewList},
    {C::LogPanel, Msg::LoggingPanel, 0, "log-panel", G::Panels, kLarge, {}, &S::Display, nullptr, TCheck::Toggle, kRefresh, LogPanel},
    {C::ResultPanel, Msg::ResultPanel, 0, "result-panel", G::Panels, kLarge, {}, &S::Display, nullptr, TCheck::Toggle, kRefresh, ResultPanel},
    {C::RefreshHigh, Msg::HighSpeed, 0, "speed-high", G::RefreshRate, kSmall, {}, &S::RefreshRates, nullptr, TCheck::RefreshRate, kRefresh, RefreshHigh},
    {C::RefreshMedium, Msg::MediumSpeed, 0, "speed-medium", G::RefreshRate, kSmall, {}, &S::RefreshRates, nullptr, TCheck::RefreshRate, kRefresh, RefreshMedium},
    {C::RefreshLow, Msg::LowSpeed, 0, "speed-low", G::RefreshRate, kSmall, {}, &S::RefreshRates, nullptr, TCheck::RefreshRate, kRefresh, RefreshLow},
    {C::CheckAgain, Msg::CheckAgain, Msg::CheckAgainHint, "reinject", G::Results, kLarge, {}, &S::Display, SelectionCheckable, kNone, kNothing, CheckAgain},
    {C::ExportSitesText, Msg::TextFormat, Msg::ExportSitesTextHint, "export-text", G::ExportSites, kSmall, {}, &S::SiteExportMenu, nullptr, kNone, kRefresh, ExportSitesText},
    {C::ExportSitesClipboard, Msg::ExportSitesClipboard, Msg::CopySiteHint, "export-clipboard", G::ExportSites, kSmall, {}, &S::SiteExportMenu, nullptr, kNone, kRefresh, ExportSitesClipboard},
    {C::ExportSitesXls, Msg::ExcelWorkbook, Msg::ExportSitesXlsHint, "export-xls", G::ExportSites, kSmall, {}, &S::SiteExportMenu, nullptr, kNone, kRefresh, ExportSitesXls},
    {C::ExportSitesXml, Msg::XMLFile, Msg::ExportSitesXmlHint, "export-xml", G::ExportSites, kSmall, {}, &S::SiteExportMenu, nullptr, kNone, kRefresh, ExportSitesXml},
    {C::ExportSitesTemplate, Msg::HybridTextFile, Msg::ExportSitesTemplateHint, "export-template", G::ExportSites, kSmall, {}, &S::SiteExportMenu, nullptr, kNone, kRefresh, ExportSitesTemplate},
    {C::ExportSitesData, Msg::CSVJSONLines, Msg::ExportSitesDataHint, "export-data", G::ExportSites, kSmall, {}, &S::SiteExportMenu, nullptr, kNone, kRefresh, ExportSitesData},
    {C::ExportHandoff, Msg::HandOff, Msg::ExportHandoffHint, "export-handoff", G::ExportSites, kSmall, {}, &S::SiteExportMenu, nullptr, kNone, kRefresh, ExportHandoff},
    {C::ExportResultsText, Msg::TextFormat, Msg::ExportResultsTextHint, "export-text", G::ExportResults, kSmall, {}, &S::ResultExportMenu, nullptr, kNone, kRefresh, ExportResultsText},
    {C::ExportResultsClipboard, Msg::ExportSitesClipboard, Msg::ExportResultsClipboardHint, "export-clipboard", G::ExportResults, kSmall, {}, &S::ResultExportMenu, nullptr, kNone, kRefresh, ExportResultsClipboard},
    {C::ExportResultsXls, Msg::ExcelWorkbook, Msg::ExportResultsXlsHint, "export-xls", G::ExportResults, kSmall, {}, &S::ResultExportMenu, nullptr, kNone, kRefresh, ExportResultsXls},
    {C::ExportShownResults, Msg::ExportShown, 0, "filter", G::ExportResults, kSmall, {}, &S::ResultExportMenu, ResultsShown, kNone, kRefresh, ExportShownResults},
    {C::ExportResultsData, Msg::CSVJSONLines, Msg::ExportResultsDataHint, "export-data", G::ExportResults, kSmall, {}, &S::ResultExportMenu, nullptr, kNone, kRefresh, ExportResultsData},
    {C::ExportResultsReport, Msg::ExcelWorkbook, Msg::ExportResultsReportHint, "export-xls", G::ReportResults, kSmall, {}, &S::ResultExportMenu, nullptr, kNone, kRefresh, ExportResultsReport},
    {C::ExportResultsXml, Msg::XMLFile, Msg::ExportResultsXmlHint, "export-xml", G::ReportResults, kSmall, {}, &S::ResultExportMenu, nullptr, kNone, kRefresh, ExportResultsXml},
    {C::ExportResultsTemplate, Msg::HybridTextFile, Msg::ExportResultsTemplateHint, "export-template", G::ReportResults, kSmall, {}, &S::ResultExportMenu, nullptr, kNone, kRefresh, ExportResultsTemplate},
    {C::ImportSites, Msg::ImportSites, Msg::ImportSitesHint, "import", G::Import, kLarge, {}, &S::SiteImportMenu, nullptr, kNone, kRefresh, ImportSites},
    {C::Help, Msg::OnlineHelp, Msg::HelpHint, "help", G::Resources, kLarge, QKeySequence::HelpContents, &S::HelpLinks, nullptr, kNone, kNothing, Help},
    {C::Support, Msg::OrvendelSupport, Msg::SupportHint, "support", G::Resources, kSmall, {}, &S::HelpLinks, nullptr, kNone, kNothing, Support},
    {C::WebSite, Msg::OrvendelWebsite, Msg::WebSiteHint, "website", G::Resources, kSmall, {}, &S::HelpLinks, nullptr, kNone, kNothing, WebSite},
    {C::Licence, Msg::LicenceAgreement, Msg::LicenceHint, "licence", G::Resources, kSmall, {}, &S::HelpLinks, nullptr, kNone, kNothing, Licence},
    {C::Update, Msg::OnlineUpdate, Msg::UpdateHint, "update", G::Product, kLarge, {}, &S::Update, nullptr, kNone, kNothing, Update},
    {C::WhatsNew, Msg::WhatsNewCommand, Msg::WhatsNewHint, "whats-new", G::Product, kLarge, {}, &S::WhatsNew, nullptr, kNone, kNothing, WhatsNew},
    {C::About, Msg::About, Msg::AboutHint, "about", G::Product, kLarge, {}, &S::About, nullptr, kNone, kNothing, About},
    {C::Quit, Msg::Quit, Msg::QuitHint, "quit", G::None, kSmall, QKeySequence::Quit, &S::Close, nullptr, kNone, kNothing, Quit},
    {C::WhyResult, Msg::WhyThisAddress, 0, "help", G::None, kSmall, {}, nullptr, ResultsShown, kNone, kNothing, WhyResult},
    {C::Filter, Msg::Filter, Msg::FilterHint, "filter", G::None, kSmall, QKeySequence::Find, &S::Display, nullptr, kNone, kNothing, Filter},
    {C::PurgeRecent, Msg::PurgeRecentSessionsList, 0, "recent", G::None, kSmall, {}, &S::OpenSession, nullptr, kNone, kRefresh, PurgeRecent},
};
// clang-format on

constexpr bool RowsInOrder()
{
    // Walks the table checking that each row's id equals its position, then that the row count
    // equals kCommandCount. A missing row makes a later id fail the check, and a missing last row
    // leaves index one short of the count.
    std::size_t index = 0;
    for (const TCommandRow &row : kCommands) {
        if (static_cast<std::size_t>(row.id) != index++)
            return false;
    }
    return index == kCommandCount;
}

// Because of this check, a new TCommand without its row, or a row out of order, stops the build
// instead of making CommandRow return the wrong command.
static_assert(RowsInOrder(), "one row per command, in the order of TCommand");

}  // namespace

std::span<const TCommandRow> CommandTable()
{
    // The span views the static array itself, so it stays valid for the life of the program.
    return kCommands;
}

const TCommandRow &CommandRow(TCommand command)
{
    // The array is indexed directly, which is valid for every real command; TCommand::Count has no
    // row.
    return kCommands[static_cast<std::size_t>(command)];
}

}  // namespace skiffmark
