// The site list, the walkers' entries (sites, results, log) and the refresh
// of the main window's state.
#include "workspace/Workspace.h"

#include "crawl/LinkChecker.h"

#include "config/Options.h"
#include "forms/SiteForm.h"
#include "crawl/LinkSource.h"
#include "crawl/LinkVerdict.h"
#include "crawl/SiteStatus.h"
#include "crawl/SiteWalker.h"
#include "crawl/URI.h"
#include "export/TextExport.h"
#include "i18n/Messages.h"
#include "platform/GuiLoop.h"
#include "platform/ProcessInfo.h"
#include "platform/Version.h"
#include "rules/RuleLists.h"
#include "text/Format.h"
#include "text/StringUtil.h"
#include "workspace/Alert.h"
#include "workspace/RunOptions.h"

#include <algorithm>
#include <filesystem>

namespace skiffmark {

TWorkspace::TWorkspace(TOptions &options, TUserInterface &ui, TGuiSync &guiSync, TMessagePump &pump)
    : m_options(options), m_ui(ui), m_guiSync(guiSync), m_pump(pump),
      m_threadCounter([] { return ProcessThreadCount(); })
{
    m_clipboard.onProgress = [this](int progress) { ReportProgress(progress); };
    ResetSession();
}

TWorkspace::~TWorkspace()
{
    // Walkers call back into this object: they are let go, and the calls some
    // of them are already waiting on are served before this object goes.
    for (auto &row : m_rows) {
        if (auto walker = row->site->Walker())
            walker->Detach();
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (TSiteWalker::RunningThreads() > 0 && std::chrono::steady_clock::now() < deadline)
        m_pump.LetPendingRun(std::chrono::milliseconds(20));
}

// --- Site list -----------------------------------------------------------------

std::size_t TWorkspace::SelectedCount() const
{
    return static_cast<std::size_t>(
        std::count_if(m_rows.begin(), m_rows.end(), [](const auto &row) { return row->selected; }));
}

TSiteRow *TWorkspace::FindDuplicate(const std::string &siteRoot) const
{
    if (m_siteRoots.count(siteRoot) == 0)
        return nullptr;
    for (const auto &row : m_rows) {
        if (row->site->SiteRoot == siteRoot)
            return row.get();
    }
    return nullptr;
}

void TWorkspace::ShowURLError(const char *code, int message, const std::string &url)
{
    TTaskDialog dialog;
    dialog.alertCode = code;
    dialog.title = MessageText(5062);
    dialog.instruction = MessageText(3096);
    dialog.content = FormatText(MessageText(message), {url});
    dialog.icon = TDialogIcon::Error;
    m_ui.ShowTaskDialog(dialog);
}

namespace {

struct TURLRefusal {
    const char *code;
    int message;  // its text, "%s" filled with the URL
};

// Why a site list refuses a URL walked with settings; nullopt when it takes it.
std::optional<TURLRefusal> RefusalOf(const TURI &uri, const TSiteWalkerCapabilities &settings)
{
    if (settings.ScannerExtensionFilter && HasRejectedExtension(uri.Document))
        return TURLRefusal{"SMG004", 3101};
    if (uri.Protocol != "http" && uri.Protocol != "https")
        return TURLRefusal{"SMG001", 3094};
    if (uri.Protocol == "https" && !settings.AgentHandleSSL)
        return TURLRefusal{"SMG003", 3102};
    if (!uri.HostHasDot())
        return TURLRefusal{"SMG002", 3095};
    return std::nullopt;
}

} // namespace

bool TWorkspace::InsertSite(bool interactive, bool force, bool select, int position, std::uint8_t level,
                            const TSiteWalkerCapabilities &settings, const std::string &givenURL)
{
    // The row keeps a URL that requests the same resource and that a session
    // file carries back unchanged.
    const std::string url = CleanSiteURL(givenURL);
    const TURI uri = ParseURI(url);
    const std::string queryForm = uri.QueryForm();
    // The site is checked with the settings it will be walked with.
    TSiteWalkerCapabilities runSettings = settings;
    if (m_runOptions)
        m_runOptions->ApplyToSite(runSettings);
    if (const auto refusal = RefusalOf(uri, runSettings)) {
        if (interactive)
            ShowURLError(refusal->code, refusal->message, queryForm);
        m_lastRefusal = {refusal->code, FormatText(MessageText(refusal->message), {queryForm})};
        return false;
    }
    const std::string caption = (interactive || force) ? queryForm : url;
    if (interactive)
        m_options.UrlHistory().Add(caption);

    TSiteRow *duplicate = FindDuplicate(SiteRootOf(uri));
    if (!duplicate || force) {
        auto row = std::make_unique<TSiteRow>(MakeSiteItem(caption, level, settings));
        row->cells = NewSiteRowCells(caption, level);
        row->image = kStatusQueued;
        row->shown = PassesSiteFilter(*row);
        row->selected = select && row->shown;
        ++m_siteRoots[row->site->SiteRoot];
        if (position < 0 || static_cast<std::size_t>(position) >= m_rows.size())
            m_rows.push_back(std::move(row));
        else
            m_rows.insert(m_rows.begin() + position, std::move(row));
        return true;
    }
    // The page joins the walk of the site that owns it, when that site is walked,
    // in the form its walker found it.
    if (auto walker = duplicate->site->Walker())
        return walker->QueuePage(ParseURI(givenURL), std::string_view(), std::string_view());
    return false;
}

bool TWorkspace::InsertSite(const std::string &url, std::uint8_t level, const TSiteWalkerCapabilities &settings)
{
    if (!m_runOptions)
        return InsertSite(false, false, false, -1, level, settings, url);
    // The walker's settings carry this run's options: the new site keeps the settings file's.
    TSiteWalkerCapabilities own = settings;
    m_runOptions->RestoreSiteDefaults(own);
    return InsertSite(false, false, false, -1, level, own, url);
}

bool TWorkspace::ApplyOptionToSites(std::string_view optionName)
{
    const TOptionParameter &option = m_options.FindParameter(optionName);
    TSiteWalkerCapabilities probe;
    if (m_flags.Running || !SetSiteFieldFromOption(probe, option))
        return false;
    for (auto &row : m_rows)
        SetSiteFieldFromOption(row->site->Capabilities, option);
    return true;
}

void TWorkspace::RemoveRow(std::size_t index)
{
    const std::string root = m_rows[index]->site->SiteRoot;
    if (--m_siteRoots[root] <= 0)
        m_siteRoots.erase(root);
    m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(index));
}

int TWorkspace::InsertionPositionFromSelection()
{
    int position = -1;
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i]->selected) {
            if (position < 0)
                position = static_cast<int>(i);
            m_rows[i]->selected = false;
        }
    }
    return position;
}

void TWorkspace::AddSite()
{
    const int position = InsertionPositionFromSelection();
    TSiteDialog dialog;
    dialog.mode = TSiteDialogMode::Add;
    dialog.caption = MessageText(3011);
    dialog.url = "http://";
    dialog.settings = TSiteWalkerCapabilities::Create(m_options);
    while (m_ui.EditSiteSettings(dialog)) {
        if (InsertSite(true, true, true, position, 0, dialog.settings, dialog.url))
            break;
    }
    RefreshSiteRows();
    RefreshMainWindow();
}

void TWorkspace::EditSite()
{
    if (SelectedCount() > 1) {
        EditSelectedSites();
        return;
    }
    const auto selected = std::find_if(m_rows.begin(), m_rows.end(), [](const auto &row) { return row->selected; });
    if (selected == m_rows.end())
        return;
    const auto index = static_cast<std::size_t>(selected - m_rows.begin());
    ClampSiteToLimits(*(*selected)->site);
    TSiteDialog dialog;
    dialog.mode = TSiteDialogMode::Edit;
    dialog.caption = MessageText(3032);
    dialog.readOnly = m_flags.Running || m_flags.RunEnded;
    if (dialog.readOnly)
        dialog.caption += MessageText(413);
    dialog.url = (*selected)->site->URL;
    dialog.settings = (*selected)->site->Capabilities.Clone();
    while (m_ui.EditSiteSettings(dialog) && !dialog.readOnly) {
        // The old row gives way only once the new address is accepted, so a
        // refused edit loses nothing.
        auto old = std::move(m_rows[index]);
        m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(index));
        if (--m_siteRoots[old->site->SiteRoot] <= 0)
            m_siteRoots.erase(old->site->SiteRoot);
        if (InsertSite(true, true, true, static_cast<int>(index), 0, dialog.settings, dialog.url))
            break;
        ++m_siteRoots[old->site->SiteRoot];
        m_rows.insert(m_rows.begin() + static_cast<std::ptrdiff_t>(index), std::move(old));
    }
    RefreshSiteRows();
    RefreshMainWindow();
}

void TWorkspace::ClampSiteToLimits(TSiteItem &site)
{
    // Opening the settings lowers the site's limits to the allowed maxima,
    // whatever the dialog ends with; a running walk keeps its settings.
    if (!m_flags.Running)
        ClampToLimits(site.Capabilities, TSiteFormLimits::FromOptions(m_options));
}

void TWorkspace::EditSelectedSites()
{
    std::vector<TSiteItem *> sites;
    TSiteDialog dialog;
    for (const auto &row : m_rows) {
        if (row->selected) {
            ClampSiteToLimits(*row->site);
            sites.push_back(row->site.get());
            dialog.group.push_back(row->site->Capabilities.Clone());
        }
    }
    dialog.mode = TSiteDialogMode::Edit;
    dialog.caption = MessageText(3032);
    dialog.readOnly = m_flags.Running || m_flags.RunEnded;
    if (dialog.readOnly)
        dialog.caption += MessageText(413);
    dialog.url = MessageText(3066);
    dialog.settings = dialog.group.front();
    // The addresses stay; only the settings change, so no row is rebuilt.
    if (!m_ui.EditSiteSettings(dialog) || dialog.readOnly || dialog.group.size() != sites.size())
        return;
    for (std::size_t site = 0; site < sites.size(); ++site)
        sites[site]->Capabilities = dialog.group[site];
    RefreshSiteRows();
    RefreshMainWindow();
}

std::string TWorkspace::CountedContent(int message, std::size_t taken, int countMessage, int hiddenMessage) const
{
    // The catalogue's texts end with a line break of their own.
    std::string content = MessageText(message);
    auto addLine = [&content](const std::string &line) {
        if (content.size() < 2 || content.compare(content.size() - 2, 2, "\\n") != 0)
            content += "\\n";
        content += line;
    };
    if (countMessage != 0)
        addLine(FormatText(MessageText(countMessage), {static_cast<std::int64_t>(taken)}));
    if (const std::size_t hidden = HiddenRowCount(); hidden > 0)
        addLine(FormatText(MessageText(hiddenMessage), {static_cast<std::int64_t>(hidden)}));
    return content;
}

void TWorkspace::DeleteSite()
{
    const std::size_t selected = SelectedCount();
    if (selected == 0)
        return;
    TTaskDialog dialog;
    dialog.title = MessageText(3201);
    dialog.instruction = MessageText(selected == 1 ? 5045 : 5053);
    // Says how many sites go, and that those the filter hides stay.
    dialog.content = CountedContent(selected == 1 ? 5052 : 5054, selected, selected == 1 ? 0 : 6150, 6151);
    dialog.icon = TDialogIcon::Question;
    dialog.yesNo = true;
    // Answering No keeps the rows and the option as they were.
    if (ShowAlert(m_ui, m_options, dialog, "AlertOnDeletion", 63, kAnswerYes, kAnswerYes).button != kAnswerYes)
        return;
    for (std::size_t i = m_rows.size(); i-- > 0;) {
        if (m_rows[i]->selected)
            RemoveRow(i);
    }
    RefreshMainWindow();
}

void TWorkspace::ReportProgress(int progress)
{
    m_busyProgress = progress;
    IdleRefresh();
}

void TWorkspace::SetRibbonEnabled(bool enabled)
{
    m_ribbonEnabled = enabled;
    RefreshMainWindow();
}

void TWorkspace::BeginUpdateCheck()
{
    m_flags.CheckingUpdate = true;
    m_ribbonEnabled = false;
    m_busyProgress = 0;
    m_shownBusyProgress = -1;
    RefreshMainWindow();
}

void TWorkspace::ShowUpdateCheckProgress(int progress)
{
    m_busyProgress = progress;
    UpdateStatusBar();
}

void TWorkspace::EndUpdateCheck()
{
    m_flags.CheckingUpdate = false;
    m_ribbonEnabled = true;
    m_statusBar = TStatusBar();
    m_statusBar.state = MessageText(3202);
    if (m_statusBarListener)
        m_statusBarListener(m_statusBar);
    RefreshMainWindow();
}

void TWorkspace::RunBusy(bool TActivityFlags::*flag, const std::function<void()> &work)
{
    m_flags.*flag = true;
    m_ribbonEnabled = false;
    m_busyProgress = 0;
    m_shownBusyProgress = -1;
    RefreshMainWindow();
    m_ui.SetBusyCursor(true);
    m_pump.LetPendingRun(std::chrono::milliseconds(0));
    work();
    m_busyProgress = 100;
    IdleRefresh();
    m_ui.SetBusyCursor(false);
    m_ribbonEnabled = true;
    m_flags.*flag = false;
    RefreshMainWindow();
}

std::vector<TSessionSite> TWorkspace::Sites(bool selectedOnly) const
{
    std::vector<TSessionSite> sites;
    sites.reserve(m_rows.size());
    for (const auto &row : m_rows) {
        if (!selectedOnly || row->selected)
            sites.push_back({row->cells[0], row->site->Capabilities});
    }
    return sites;
}

void TWorkspace::CopySite()
{
    RunBusy(&TActivityFlags::CopyingSites, [&] { m_clipboard.CopySelection(m_ui, Sites(true), m_options); });
}

void TWorkspace::CutSite()
{
    RunBusy(&TActivityFlags::CuttingSites, [&] {
        if (m_clipboard.CopySelection(m_ui, Sites(true), m_options) != kZOLXOk)
            return;
        for (std::size_t i = m_rows.size(); i-- > 0;) {
            if (m_rows[i]->selected)
                RemoveRow(i);
        }
    });
}

void TWorkspace::PasteSite()
{
    const int position = InsertionPositionFromSelection();
    int error = kZOLXOk;
    RunBusy(&TActivityFlags::PastingSites, [&] {
        error = m_clipboard.PasteAt(m_ui, position, m_options,
                                    [this](const std::string &url, const TSiteWalkerCapabilities &settings,
                                           int at, bool select) { InsertSite(false, true, select, at, 0, settings, url); });
    });
    RefreshSiteRows();
    if (error != kZOLXOk && error != kZOLXRepaired) {
        TTaskDialog dialog;
        dialog.title = MessageText(3192);
        dialog.instruction = MessageText(5046);
        dialog.content = MessageText(5047);
        dialog.icon = TDialogIcon::Warning;
        ShowAlert(m_ui, m_options, dialog, "AlertOnDataFormat", 62);
    }
}

void TWorkspace::ReinjectSite()
{
    // Re-injects the sites shown; when the filter hides some, the question
    // says how many come back and how many go with the session.
    if (HiddenRowCount() == 0) {
        if (!ConfirmCloseSession())
            return;
    } else {
        TTaskDialog dialog;
        dialog.title = MessageText(5026);
        dialog.instruction = MessageText(5024);
        dialog.content = CountedContent(5025, ShownRowCount(), 6152, 6153);
        dialog.icon = TDialogIcon::Question;
        dialog.yesNo = true;
        if (m_ui.ShowTaskDialog(dialog).button != kAnswerYes)
            return;
    }
    std::string text;
    for (const auto &row : m_rows) {
        if (row->shown)
            text += row->cells[0] + "\t";
    }
    ResetSession();
    BulkAddSites(MessageText(3023), text, '\t');
    RefreshMainWindow();
}

bool TWorkspace::BulkAddSites(const std::string &title, const std::string &text, char separator)
{
    TSiteDialog dialog;
    dialog.mode = TSiteDialogMode::MultiSite;
    dialog.caption = title;
    dialog.settings = TSiteWalkerCapabilities::Create(m_options);
    m_ui.EditSiteSettings(dialog);  // OK only: the settings as the user leaves them
    m_refusedLines.clear();
    std::string collected;
    int line = 0;
    for (char c : text) {
        if (c != separator) {
            collected.push_back(c);
            continue;
        }
        ++line;
        if (collected.empty()) {
            m_refusedLines.push_back({line, collected, std::string(), MessageText(6113)});
        } else {
            m_lastRefusal = {};
            if (!InsertSite(false, true, false, -1, 0, dialog.settings.Clone(), collected))
                m_refusedLines.push_back({line, collected, m_lastRefusal.code, m_lastRefusal.reason});
        }
        collected.clear();
    }
    if (!collected.empty())
        m_refusedLines.push_back({line + 1, collected, std::string(), MessageText(6114)});
    const bool complete = m_refusedLines.empty();
    if (!complete) {
        TTaskDialog notice;
        notice.alertCode = "IXP004";
        notice.title = MessageText(67);
        notice.instruction = MessageText(5060);
        notice.content = MessageText(5061);
        notice.icon = TDialogIcon::Warning;
        ShowAlert(m_ui, m_options, notice, "AlertOnIncompleteImport", 62);
    }
    RefreshSiteRows();
    return complete;
}

void TWorkspace::SelectAll()
{
    for (auto &row : m_rows)
        row->selected = row->shown;
}

void TWorkspace::SelectNone()
{
    for (auto &row : m_rows)
        row->selected = false;
}

void TWorkspace::SelectInvert()
{
    for (auto &row : m_rows)
        row->selected = row->shown && !row->selected;
}

void TWorkspace::SelectRow(std::size_t index, bool selected)
{
    if (index < m_rows.size())
        m_rows[index]->selected = selected && m_rows[index]->shown;
}

void TWorkspace::SelectionChanged()
{
    m_commands = CommandAvailability(Facts());
    if (m_refreshListener)
        m_refreshListener();
}

bool TWorkspace::PassesSiteFilter(const TSiteRow &row) const
{
    return m_lowerSiteFilter.empty() || FindIgnoringCase(row.cells[0], m_lowerSiteFilter) != std::string::npos ||
           FindIgnoringCase(row.cells[9], m_lowerSiteFilter) != std::string::npos;
}

void TWorkspace::ApplySiteFilter()
{
    for (auto &row : m_rows) {
        row->shown = PassesSiteFilter(*row);
        if (!row->shown)
            row->selected = false;
    }
}

void TWorkspace::RelabelRows()
{
    for (auto &row : m_rows) {
        if (row->site->Walker())
            continue;
        TSiteRowCells cells = row->cells;
        cells[9] = SiteStatusText(row->site->Status);
        if (row->site->Status == kStatusNoResponse)
            cells[9] += row->site->StatusText;
        row->ShowSite(cells, row->image);
    }
}

void TWorkspace::SetSiteFilter(const std::string &text)
{
    if (text == m_siteFilter)
        return;
    m_siteFilter = text;
    m_lowerSiteFilter = ToLowerAscii(text);
    ApplySiteFilter();
    RefreshMainWindow();
}

std::size_t TWorkspace::ShownRowCount() const
{
    return static_cast<std::size_t>(
        std::count_if(m_rows.begin(), m_rows.end(), [](const auto &row) { return row->shown; }));
}

namespace {

// Only web addresses and mail go to the system's handler.
bool MayOpen(const std::string &address)
{
    return StartsWithIgnoringCase(address, "http://") || StartsWithIgnoringCase(address, "https://") ||
           StartsWithIgnoringCase(address, "mailto:");
}

} // namespace

void TWorkspace::Explore()
{
    for (const auto &row : m_rows) {
        if (row->selected) {
            if (MayOpen(row->cells[0]))
                m_ui.OpenAddress(row->cells[0]);
            return;
        }
    }
}

void TWorkspace::ExplorePage()
{
    for (const auto &row : m_rows) {
        if (row->selected) {
            if (row->cells[8] != "-" && MayOpen(row->cells[8]))
                m_ui.OpenAddress(row->cells[8]);
            return;
        }
    }
}

// --- Results and log ----------------------------------------------------------------

void TWorkspace::NoteRobotsRefusal(const std::string &url, const std::string &reason)
{
    m_robotsRefusals[url] = reason;
}

bool TWorkspace::AddFoundItem(std::string_view link, std::string_view pageURL, std::int32_t category,
                              std::uint8_t linkSource)
{
    return m_results.AddFoundItem(link, pageURL, category, linkSource);
}

void TWorkspace::AppendLog(const std::vector<std::string> &lines)
{
    for (const auto &line : lines)
        m_log.Append(line);
}

void TWorkspace::OpenFoundOnPage(std::size_t row, std::size_t page)
{
    if (row >= m_results.Count())
        return;
    const std::vector<std::string_view> pages = m_results.SourcePages(row);
    if (page < pages.size() && MayOpen(std::string(pages[page])))
        m_ui.OpenAddress(std::string(pages[page]));
}

bool TWorkspace::CopyTextLines(const std::vector<std::string_view> &lines)
{
    std::string text;
    for (const std::string_view line : lines) {
        text += line;
        text += "\r\n";
    }
    return !lines.empty() && m_ui.SetClipboardText(text);
}

bool TWorkspace::ExportShownResultsAsText(const std::vector<std::string_view> &items, const std::string &path)
{
    const auto target = path.empty() ? ChooseExportFile(59, 6013, ".txt") : std::optional<std::string>(path);
    if (!target)
        return false;
    return WriteExport(*target, items.size(), [&](const std::function<void()> &rowDone) {
        return WriteTextExport(*target, items.size(), [&](std::size_t i) {
            rowDone();
            return items[i];
        });
    });
}

void TWorkspace::OpenResultSource(std::size_t row)
{
    if (row >= m_results.Count())
        return;
    // The text of the source list before its first "|".
    const std::string_view firstSource = m_results.FirstSource(row);
    const std::string first(firstSource.substr(0, firstSource.find('|')));
    if (MayOpen(first))
        m_ui.OpenAddress(first);
}

void TWorkspace::ExplainResult(std::size_t row)
{
    if (row >= m_results.Count())
        return;
    const std::string_view firstSource = m_results.FirstSource(row);
    const std::string page(firstSource.substr(0, firstSource.find('|')));
    const std::string item(m_results.Item(row));
    const TLinkExplanation explanation = ExplainLink(TSiteWalkerCapabilities::Create(m_options), page, item);
    TTaskDialog dialog;
    dialog.title = MessageText(6038);
    dialog.instruction = item;
    // A dialog's content writes its line breaks as a backslash and an n.
    std::string text = ExplanationText(explanation);
    const std::string_view source = LinkSourceName(static_cast<TLinkSource>(m_results.LinkSource(row)));
    if (!source.empty())
        text += "\n" + FormatText(MessageText(6260), {std::string(source)});
    if (const auto refusal = m_robotsRefusals.find(item); refusal != m_robotsRefusals.end())
        text += "\n\n" + refusal->second;
    std::string content;
    for (const char c : text + "\n\n" + MessageText(6049))
        content += c == '\n' ? std::string("\\n") : std::string(1, c);
    dialog.content = content;
    m_ui.ShowTaskDialog(dialog);
}

// --- Refresh ----------------------------------------------------------------------

TWorkspaceFacts TWorkspace::Facts() const
{
    TWorkspaceFacts facts;
    facts.ribbonEnabled = m_ribbonEnabled;
    facts.running = m_flags.Running;
    facts.runEnded = m_flags.RunEnded;
    facts.siteRows = m_rows.size();
    facts.selectedRows = SelectedCount();
    facts.resultRows = m_results.Count();
    facts.shownRows = ShownRowCount();
    if (facts.selectedRows == 1) {
        for (const auto &row : m_rows) {
            if (row->selected)
                facts.selectedRowHasScannedPage = row->cells[8] != "-";
        }
    }
    return facts;
}

double TWorkspace::HoursSinceRunStart() const
{
    if (m_runStart == TClock::TTimePoint{})
        return 0;
    // A run that ended counts up to its end, however long its end dialog stays.
    const TClock::TTimePoint end = m_runEnd ? *m_runEnd : m_clock->Now();
    return std::chrono::duration<double>(end - m_runStart).count() / 3600.0;
}

std::string TWorkspace::ElapsedRunText() const
{
    const auto seconds = static_cast<long long>(HoursSinceRunStart() * 3600.0);
    return std::to_string(seconds / 3600) + ":" + ZeroPadded((seconds / 60) % 60, 2) + ":" + ZeroPadded(seconds % 60, 2);
}

void TWorkspace::ComputeStatistics()
{
    TStatisticsInput input;
    input.sites.reserve(m_rows.size());
    for (const auto &row : m_rows)
        input.sites.push_back(row->site.get());
    input.resultRows = m_results.Count();
    input.checkedItems = m_results.CheckedItems();
    input.brokenItems = m_results.BrokenItems();
    input.pendingItems = m_results.PendingItems();
    input.hoursSinceRunStart = HoursSinceRunStart();
    input.processThreads = m_threadCounter ? m_threadCounter() : -1;
    input.pressure = m_pressure;
    m_statistics.Compute(input);
}

void TWorkspace::UpdateStatusBar()
{
    if (FillStatusBar() && m_statusBarListener)
        m_statusBarListener(m_statusBar);
}

std::string TWorkspace::RunningStateText() const
{
    const auto waiting = std::count_if(m_rows.begin(), m_rows.end(),
                                       [](const auto &row) { return row->site->Status == kStatusWaitingForHost; });
    if (waiting == 0)
        return MessageText(3082);
    return FormatText(MessageText(3084), {static_cast<std::int64_t>(waiting)});
}

bool TWorkspace::FillStatusBar()
{
    TStatusBar &bar = m_statusBar;
    const TActivityFlags &f = m_flags;
    const bool busy = f.CheckingUpdate || f.OpeningSession || f.PastingSites || f.SavingSession || f.Exporting ||
                      f.CopyingSites || f.CuttingSites;
    if (f.SessionReset && !f.Running && !f.Stopping && !f.RunEnded && !busy) {
        bar = TStatusBar();
        bar.state = MessageText(3202);
        return true;
    }
    auto count = [this] { return std::to_string(m_results.Count()) + MessageText(3081); };
    if (f.Running) {
        bar.time = ElapsedRunText();
        bar.count = count();
        bar.state = RunningStateText();
        bar.timeEnabled = bar.countEnabled = bar.stateEnabled = true;
        bar.progressVisible = false;
    }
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
    if (f.Stopping) {
        bar.time = ElapsedRunText();
        bar.count = count();
        bar.timeEnabled = bar.countEnabled = bar.stateEnabled = true;
        bar.state = FormatText(MessageText(3080), {std::to_string(m_stopProgress) + "%"});
        bar.progressVisible = true;
        bar.progress = m_stopProgress;
        return true;
    }
    if (f.RunEnded) {
        // The last figures of the run, in the current language.
        bar.time = ElapsedRunText();
        bar.count = count();
        bar.progressVisible = false;
        bar.timeEnabled = bar.countEnabled = false;
        bar.state = MessageText(3083);
        bar.stateEnabled = false;
    }
    ShowLinkCheckProgress(bar);
    return true;
}

void TWorkspace::ShowLinkCheckProgress(TStatusBar &bar) const
{
    const std::size_t pending = m_results.PendingItems();
    if (pending == 0)
        return;
    // The walks done, the checks go on: their share answered so far.
    const std::size_t checked = m_results.CheckedItems();
    bar.state = FormatText(MessageText(6287), {static_cast<std::int64_t>(pending)});
    bar.stateEnabled = true;
    bar.progressVisible = true;
    bar.progress = static_cast<int>(checked * 100 / (checked + pending));
}

void TWorkspace::RefreshMainWindow()
{
    // Progress texts change during a run: the filter looks at the rows again.
    if (!m_lowerSiteFilter.empty())
        ApplySiteFilter();
    m_commands = CommandAvailability(Facts());
    ComputeStatistics();
    UpdateStatusBar();
    m_caption = DisplayName();
    if (!m_sessionFileName.empty())
        m_caption += " : " + std::filesystem::path(m_sessionFileName).stem().string();
    if (m_refreshListener)
        m_refreshListener();
}

bool TWorkspace::IdleRefresh()
{
    const TActivityFlags &f = m_flags;
    const bool busy = f.OpeningSession || f.SavingSession || f.Exporting || f.CopyingSites || f.CuttingSites ||
                      f.PastingSites;
    if (!f.Running && !f.Stopping && !busy)
        return false;
    if (busy)
        UpdateStatusBar();
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastRefresh < std::chrono::milliseconds(m_refreshPeriod))
        return false;
    m_pump.LetPendingRun(std::chrono::milliseconds(0));
    RefreshMainWindow();
    m_pump.LetPendingRun(std::chrono::milliseconds(0));
    m_lastRefresh = std::chrono::steady_clock::now();
    return true;
}

std::string TWorkspace::FileChooserFolder() const
{
    return m_options.String("FavoriteDir");
}

void TWorkspace::RememberFolderOf(const std::string &path)
{
    std::string folder = std::filesystem::path(path).parent_path().string();
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    m_options.SetParameter("FavoriteDir", folder);
}

} // namespace skiffmark
