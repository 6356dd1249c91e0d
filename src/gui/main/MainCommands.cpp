#include "main/MainCommands.h"

#include "config/MRUList.h"
#include "config/Options.h"
#include "forms/OptionsForm.h"
#include "i18n/Messages.h"
#include "main/MainDialogs.h"
#include "main/MainRibbon.h"
#include "main/ResultPane.h"
#include "main/SitePane.h"
#include "platform/QtUserInterface.h"
#include "update/UpdateUnit.h"
#include "forms/CommandAvailability.h"
#include "workspace/Workspace.h"

#include <QAction>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>

namespace skiffmark {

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

void NewSession(TCommandTarget &, TWorkspace &workspace) { workspace.Session().NewSession(); }
void OpenSession(TCommandTarget &, TWorkspace &workspace) { workspace.Session().OpenSession(); }
void AddSession(TCommandTarget &, TWorkspace &workspace) { workspace.Session().AddSession(); }
void SaveSession(TCommandTarget &, TWorkspace &workspace) { workspace.Session().SaveSession(); }
void SaveSessionAs(TCommandTarget &, TWorkspace &workspace) { workspace.Session().SaveSessionAs(); }
void Quit(TCommandTarget &target, TWorkspace &) { target.window.close(); }
void AddSite(TCommandTarget &, TWorkspace &workspace) { workspace.SiteList().AddSite(); }
void BulkAdd(TCommandTarget &target, TWorkspace &) { target.dialogs.BulkAddSites(); }
void EditSite(TCommandTarget &, TWorkspace &workspace) { workspace.SiteList().EditSite(); }
void DeleteSite(TCommandTarget &, TWorkspace &workspace) { workspace.SiteList().DeleteSite(); }
void CopySite(TCommandTarget &, TWorkspace &workspace) { workspace.SiteList().CopySite(); }
void CutSite(TCommandTarget &, TWorkspace &workspace) { workspace.SiteList().CutSite(); }
void PasteSite(TCommandTarget &, TWorkspace &workspace) { workspace.SiteList().PasteSite(); }
void ReinjectSite(TCommandTarget &, TWorkspace &workspace) { workspace.SiteList().ReinjectSite(); }
void SelectAll(TCommandTarget &, TWorkspace &workspace) { workspace.SiteList().SelectAll(); }
void SelectNone(TCommandTarget &, TWorkspace &workspace) { workspace.SiteList().SelectNone(); }
void SelectInvert(TCommandTarget &, TWorkspace &workspace) { workspace.SiteList().SelectInvert(); }
void Explore(TCommandTarget &, TWorkspace &workspace) { workspace.SiteList().Explore(); }
void ExplorePage(TCommandTarget &, TWorkspace &workspace) { workspace.SiteList().ExplorePage(); }
void Execute(TCommandTarget &, TWorkspace &workspace) { workspace.RunController().ExecuteRun(); }
void Stop(TCommandTarget &, TWorkspace &workspace) { workspace.RunController().StopRun(true); }

void ExportSitesText(TCommandTarget &, TWorkspace &workspace) { workspace.Exporter().ExportSitesAsText(); }
void ExportSitesClipboard(TCommandTarget &, TWorkspace &workspace) { workspace.Exporter().ExportSitesToClipboard(); }
void ExportSitesXls(TCommandTarget &, TWorkspace &workspace) { workspace.Exporter().ExportSitesAsWorkbook(); }
void ExportSitesXml(TCommandTarget &, TWorkspace &workspace) { workspace.Exporter().ExportSitesAsXML(); }
void ExportSitesData(TCommandTarget &, TWorkspace &workspace) { workspace.Exporter().ExportSitesAsDataFile(); }
void ExportHandoff(TCommandTarget &, TWorkspace &workspace) { workspace.Exporter().ExportHandoff(); }

void ExportSitesTemplate(TCommandTarget &target, TWorkspace &workspace)
{
    if (int report = -1, layout = -1; target.dialogs.RunExportWizard(TExportWizardMode::TemplateOnly, report, layout))
        workspace.Exporter().ExportSitesAsHTF(layout);
}

void ExportResultsText(TCommandTarget &, TWorkspace &workspace) { workspace.Exporter().ExportResultsAsText(); }
void ExportResultsClipboard(TCommandTarget &, TWorkspace &workspace) { workspace.Exporter().ExportResultsToClipboard(); }
void ExportResultsXls(TCommandTarget &, TWorkspace &workspace) { workspace.Exporter().ExportResultsAsSimpleWorkbook(); }

void ExportResultsReport(TCommandTarget &target, TWorkspace &workspace)
{
    if (int report = -1, layout = -1; target.dialogs.RunExportWizard(TExportWizardMode::ReportOnly, report, layout))
        workspace.Exporter().ExportResultsAsWorkbook(report);
}

void ExportResultsXml(TCommandTarget &, TWorkspace &workspace) { workspace.Exporter().ExportResultsAsXML(); }
void ExportResultsData(TCommandTarget &, TWorkspace &workspace) { workspace.Exporter().ExportResultsAsDataFile(); }

void ExportResultsTemplate(TCommandTarget &target, TWorkspace &workspace)
{
    if (int report = -1, layout = -1;
        target.dialogs.RunExportWizard(TExportWizardMode::ReportAndTemplate, report, layout))
        workspace.Exporter().ExportResultsAsHTF(report, layout);
}

void ExportShownResults(TCommandTarget &target, TWorkspace &) { target.results.ExportShown(); }

void WhyResult(TCommandTarget &target, TWorkspace &workspace)
{
    if (std::size_t row = 0; target.results.CurrentRow(row))
        workspace.ExplainResult(row);
}

void CheckAgain(TCommandTarget &target, TWorkspace &workspace)
{
    workspace.CheckResultsAgain(target.results.SelectedRows());
}

void ImportSites(TCommandTarget &, TWorkspace &workspace) { workspace.Exporter().ImportSitesFromText(); }

void ShowSiteStyle(TCommandTarget &target, int style, TCommand command)
{
    target.sites.SetViewStyle(style);
    target.Action(command).setChecked(true);
}

void ViewReport(TCommandTarget &target, TWorkspace &) { ShowSiteStyle(target, 0, TCommand::ViewReport); }
void ViewTiles(TCommandTarget &target, TWorkspace &) { ShowSiteStyle(target, 1, TCommand::ViewTiles); }
void ViewIcons(TCommandTarget &target, TWorkspace &) { ShowSiteStyle(target, 2, TCommand::ViewIcons); }
void ViewList(TCommandTarget &target, TWorkspace &) { ShowSiteStyle(target, 3, TCommand::ViewList); }

void LogPanel(TCommandTarget &target, TWorkspace &)
{
    const bool shown = target.Action(TCommand::LogPanel).isChecked();
    target.options.SetParameter("LoggingShowBox", shown);
    target.logView.setVisible(shown);
}

void ResultPanel(TCommandTarget &target, TWorkspace &)
{
    const bool shown = target.Action(TCommand::ResultPanel).isChecked();
    target.options.SetParameter("ResultShowBox", shown);
    target.results.Pager()->setVisible(shown);
}

void SetRefreshPeriod(TCommandTarget &target, TWorkspace &workspace, int period)
{
    workspace.Status().SetRefreshPeriod(period);
    target.refreshTimer.start(period);
}

void RefreshHigh(TCommandTarget &target, TWorkspace &workspace) { SetRefreshPeriod(target, workspace, 100); }
void RefreshMedium(TCommandTarget &target, TWorkspace &workspace) { SetRefreshPeriod(target, workspace, 300); }
void RefreshLow(TCommandTarget &target, TWorkspace &workspace) { SetRefreshPeriod(target, workspace, 1000); }

void Filter(TCommandTarget &target, TWorkspace &) { target.results.FocusFilter(); }

void PurgeRecent(TCommandTarget &target, TWorkspace &)
{
    target.options.RecentSessions().Purge();
    target.ribbon.RefreshRecentSessions();
}

void Options(TCommandTarget &target, TWorkspace &) { target.dialogs.OpenOptions({}); }
void Help(TCommandTarget &target, TWorkspace &) { target.dialogs.ShowHelp(3218, QStringLiteral("CTRL_MainForm")); }

// The product's pages, whose addresses are in the catalogue.
void OpenProductPage(TCommandTarget &target, int message)
{
    std::string address = MessageText(message);
    if (const auto dollar = address.find('$'); dollar != std::string::npos)
        address.erase(dollar, 1);
    target.ui.OpenAddress(address);
}

void Support(TCommandTarget &target, TWorkspace &) { OpenProductPage(target, 3220); }
void WebSite(TCommandTarget &target, TWorkspace &) { OpenProductPage(target, 3219); }
void Licence(TCommandTarget &target, TWorkspace &) { OpenProductPage(target, 3222); }
void Update(TCommandTarget &target, TWorkspace &) { target.update.CheckForUpdate(true); }
void WhatsNew(TCommandTarget &target, TWorkspace &) { target.dialogs.ShowWhatsNew(); }
void About(TCommandTarget &target, TWorkspace &) { target.dialogs.ShowAbout(); }

// The conditions beyond the session's state.
bool ResultsShown(const TResultPane &results) { return results.ShownCount() > 0; }
bool SelectionCheckable(const TResultPane &results) { return results.SelectionCheckable(); }

using C = TCommand;
using G = TRibbonGroupId;
using S = TCommandStates;
constexpr TButtonSize kLarge = TButtonSize::Large;
constexpr TButtonSize kSmall = TButtonSize::Small;
constexpr TAfterCommand kRefresh = TAfterCommand::Refresh;
constexpr TAfterCommand kNothing = TAfterCommand::Nothing;
constexpr TCheck kNone = TCheck::None;

// id, caption, hint, icon, ribbon group, button, key, state, also ready, check, after, handler
constexpr TCommandRow kCommands[] = {
    {C::NewSession, 3016, 3072, "new-session", G::Session, kLarge, QKeySequence::New, &S::NewSession, nullptr, kNone, kRefresh, NewSession},
    {C::OpenSession, 3012, 3073, "open-session", G::Session, kLarge, QKeySequence::Open, &S::OpenSession, nullptr, kNone, kRefresh, OpenSession},
    {C::SaveSession, 3013, 3075, "save-session", G::Session, kLarge, QKeySequence::Save, &S::SaveSession, nullptr, kNone, kRefresh, SaveSession},
    {C::AddSession, 3242, 3243, "add-session", G::Session, kSmall, {}, &S::AddSession, nullptr, kNone, kRefresh, AddSession},
    {C::SaveSessionAs, 3203, 3204, "save-session-as", G::Session, kSmall, {}, &S::SaveSessionAs, nullptr, kNone, kRefresh, SaveSessionAs},
    {C::AddSite, 3011, 0, "add-site", G::Sites, kLarge, {}, &S::AddSite, nullptr, kNone, kRefresh, AddSite},
    {C::EditSite, 3032, 0, "edit-site", G::Sites, kSmall, {}, &S::EditSite, nullptr, kNone, kRefresh, EditSite},
    {C::DeleteSite, 3031, 0, "delete-site", G::Sites, kSmall, QKeySequence::Delete, &S::DeleteSite, nullptr, kNone, kRefresh, DeleteSite},
    {C::BulkAdd, 6009, 0, "bulk-add", G::Sites, kSmall, {}, &S::AddSite, nullptr, kNone, kRefresh, BulkAdd},
    {C::CutSite, 3022, 0, "cut", G::Sites, kSmall, QKeySequence::Cut, &S::CutSite, nullptr, kNone, kRefresh, CutSite},
    {C::CopySite, 3024, 3227, "copy", G::Sites, kSmall, QKeySequence::Copy, &S::CopySite, nullptr, kNone, kRefresh, CopySite},
    {C::PasteSite, 231, 0, "paste", G::Sites, kSmall, QKeySequence::Paste, &S::PasteSite, nullptr, kNone, kRefresh, PasteSite},
    {C::ReinjectSite, 3023, 0, "reinject", G::Sites, kSmall, {}, &S::ReinjectSite, nullptr, kNone, kRefresh, ReinjectSite},
    {C::Explore, 3033, 3200, "explore-site", G::Sites, kSmall, {}, &S::Explore, nullptr, kNone, kRefresh, Explore},
    {C::ExplorePage, 3143, 0, "explore-page", G::Sites, kSmall, {}, &S::ExplorePage, nullptr, kNone, kRefresh, ExplorePage},
    {C::SelectAll, 6001, 0, "select-all", G::Selection, kSmall, QKeySequence::SelectAll, &S::SelectAll, nullptr, kNone, kRefresh, SelectAll},
    {C::SelectNone, 6002, 0, "select-none", G::Selection, kSmall, {}, &S::SelectNone, nullptr, kNone, kRefresh, SelectNone},
    {C::SelectInvert, 6003, 0, "select-invert", G::Selection, kSmall, {}, &S::SelectInvert, nullptr, kNone, kRefresh, SelectInvert},
    {C::Execute, 3017, 3205, "execute", G::Execution, kLarge, Qt::CTRL | Qt::Key_E, &S::Execute, nullptr, kNone, kRefresh, Execute},
    {C::Stop, 3019, 3206, "stop", G::Execution, kLarge, Qt::CTRL | Qt::Key_H, &S::Stop, nullptr, kNone, kRefresh, Stop},
    {C::Options, 2120, 0, "options", G::Options, kLarge, {}, &S::Options, nullptr, kNone, kNothing, Options},
    {C::ViewReport, 6004, 0, "view-report", G::SiteStyles, kLarge, {}, &S::Display, nullptr, TCheck::SiteStyle, kRefresh, ViewReport},
    {C::ViewTiles, 6005, 0, "view-tiles", G::SiteStyles, kSmall, {}, &S::Display, nullptr, TCheck::SiteStyle, kRefresh, ViewTiles},
    {C::ViewIcons, 6006, 0, "view-icons", G::SiteStyles, kSmall, {}, &S::Display, nullptr, TCheck::SiteStyle, kRefresh, ViewIcons},
    {C::ViewList, 6007, 0, "view-list", G::SiteStyles, kSmall, {}, &S::Display, nullptr, TCheck::SiteStyle, kRefresh, ViewList},
    {C::LogPanel, 3025, 0, "log-panel", G::Panels, kLarge, {}, &S::Display, nullptr, TCheck::Toggle, kRefresh, LogPanel},
    {C::ResultPanel, 6008, 0, "result-panel", G::Panels, kLarge, {}, &S::Display, nullptr, TCheck::Toggle, kRefresh, ResultPanel},
    {C::RefreshHigh, 3026, 0, "speed-high", G::RefreshRate, kSmall, {}, &S::RefreshRates, nullptr, TCheck::RefreshRate, kRefresh, RefreshHigh},
    {C::RefreshMedium, 3027, 0, "speed-medium", G::RefreshRate, kSmall, {}, &S::RefreshRates, nullptr, TCheck::RefreshRate, kRefresh, RefreshMedium},
    {C::RefreshLow, 3028, 0, "speed-low", G::RefreshRate, kSmall, {}, &S::RefreshRates, nullptr, TCheck::RefreshRate, kRefresh, RefreshLow},
    {C::CheckAgain, 6282, 6283, "reinject", G::Results, kLarge, {}, &S::Display, SelectionCheckable, kNone, kNothing, CheckAgain},
    {C::ExportSitesText, 3015, 3030, "export-text", G::ExportSites, kSmall, {}, &S::SiteExportMenu, nullptr, kNone, kRefresh, ExportSitesText},
    {C::ExportSitesClipboard, 3226, 3227, "export-clipboard", G::ExportSites, kSmall, {}, &S::SiteExportMenu, nullptr, kNone, kRefresh, ExportSitesClipboard},
    {C::ExportSitesXls, 3234, 3235, "export-xls", G::ExportSites, kSmall, {}, &S::SiteExportMenu, nullptr, kNone, kRefresh, ExportSitesXls},
    {C::ExportSitesXml, 3240, 3241, "export-xml", G::ExportSites, kSmall, {}, &S::SiteExportMenu, nullptr, kNone, kRefresh, ExportSitesXml},
    {C::ExportSitesTemplate, 3244, 3245, "export-template", G::ExportSites, kSmall, {}, &S::SiteExportMenu, nullptr, kNone, kRefresh, ExportSitesTemplate},
    {C::ExportSitesData, 6221, 6222, "export-data", G::ExportSites, kSmall, {}, &S::SiteExportMenu, nullptr, kNone, kRefresh, ExportSitesData},
    {C::ExportHandoff, 6224, 6225, "export-handoff", G::ExportSites, kSmall, {}, &S::SiteExportMenu, nullptr, kNone, kRefresh, ExportHandoff},
    {C::ExportResultsText, 3015, 3014, "export-text", G::ExportResults, kSmall, {}, &S::ResultExportMenu, nullptr, kNone, kRefresh, ExportResultsText},
    {C::ExportResultsClipboard, 3226, 3225, "export-clipboard", G::ExportResults, kSmall, {}, &S::ResultExportMenu, nullptr, kNone, kRefresh, ExportResultsClipboard},
    {C::ExportResultsXls, 3234, 3264, "export-xls", G::ExportResults, kSmall, {}, &S::ResultExportMenu, nullptr, kNone, kRefresh, ExportResultsXls},
    {C::ExportShownResults, 6013, 0, "filter", G::ExportResults, kSmall, {}, &S::ResultExportMenu, ResultsShown, kNone, kRefresh, ExportShownResults},
    {C::ExportResultsData, 6221, 6223, "export-data", G::ExportResults, kSmall, {}, &S::ResultExportMenu, nullptr, kNone, kRefresh, ExportResultsData},
    {C::ExportResultsReport, 3234, 3248, "export-xls", G::ReportResults, kSmall, {}, &S::ResultExportMenu, nullptr, kNone, kRefresh, ExportResultsReport},
    {C::ExportResultsXml, 3240, 3249, "export-xml", G::ReportResults, kSmall, {}, &S::ResultExportMenu, nullptr, kNone, kRefresh, ExportResultsXml},
    {C::ExportResultsTemplate, 3244, 3250, "export-template", G::ReportResults, kSmall, {}, &S::ResultExportMenu, nullptr, kNone, kRefresh, ExportResultsTemplate},
    {C::ImportSites, 3216, 3076, "import", G::Import, kLarge, {}, &S::SiteImportMenu, nullptr, kNone, kRefresh, ImportSites},
    {C::Help, 3047, 3077, "help", G::Resources, kLarge, QKeySequence::HelpContents, &S::HelpLinks, nullptr, kNone, kNothing, Help},
    {C::Support, 3048, 3164, "support", G::Resources, kSmall, {}, &S::HelpLinks, nullptr, kNone, kNothing, Support},
    {C::WebSite, 3156, 3163, "website", G::Resources, kSmall, {}, &S::HelpLinks, nullptr, kNone, kNothing, WebSite},
    {C::Licence, 3050, 3162, "licence", G::Resources, kSmall, {}, &S::HelpLinks, nullptr, kNone, kNothing, Licence},
    {C::Update, 3049, 3157, "update", G::Product, kLarge, {}, &S::Update, nullptr, kNone, kNothing, Update},
    {C::WhatsNew, 3051, 3158, "whats-new", G::Product, kLarge, {}, &S::WhatsNew, nullptr, kNone, kNothing, WhatsNew},
    {C::About, 3021, 3159, "about", G::Product, kLarge, {}, &S::About, nullptr, kNone, kNothing, About},
    {C::Quit, 3029, 3207, "quit", G::None, kSmall, QKeySequence::Quit, &S::Close, nullptr, kNone, kNothing, Quit},
    {C::WhyResult, 6038, 0, "help", G::None, kSmall, {}, nullptr, ResultsShown, kNone, kNothing, WhyResult},
    {C::Filter, 6010, 6017, "filter", G::None, kSmall, QKeySequence::Find, &S::Display, nullptr, kNone, kNothing, Filter},
    {C::PurgeRecent, 3003, 0, "recent", G::None, kSmall, {}, &S::OpenSession, nullptr, kNone, kRefresh, PurgeRecent},
};

constexpr bool RowsInOrder()
{
    std::size_t index = 0;
    for (const TCommandRow &row : kCommands) {
        if (static_cast<std::size_t>(row.id) != index++)
            return false;
    }
    return index == kCommandCount;
}

static_assert(RowsInOrder(), "one row per command, in the order of TCommand");

} // namespace

std::span<const TCommandRow> CommandTable()
{
    return kCommands;
}

const TCommandRow &CommandRow(TCommand command)
{
    return kCommands[static_cast<std::size_t>(command)];
}

} // namespace skiffmark
