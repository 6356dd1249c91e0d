// The site list: rows made and removed, edited through the site dialog, the
// filter, the selection and the site clipboard.
#include "core/workspace/SiteList.h"

#include "core/config/Options.h"
#include "core/crawl/SiteStatus.h"
#include "core/crawl/SiteWalker.h"
#include "core/crawl/URI.h"
#include "core/forms/SiteForm.h"
#include "core/i18n/Messages.h"
#include "core/rules/RuleLists.h"
#include "core/text/Format.h"
#include "core/text/StringUtil.h"
#include "core/workspace/Alert.h"
#include "core/workspace/OpenableAddress.h"
#include "core/workspace/RunOptions.h"
#include "core/workspace/Workspace.h"

#include <algorithm>

namespace skiffmark {

TSiteList::TSiteList(TWorkspace &workspace)
    : m_workspace(workspace), m_options(workspace.m_options), m_ui(workspace.m_ui)
{
    // Clipboard copy and paste report their progress through the workspace's status object.
    m_clipboard.onProgress = [this](int progress) { m_workspace.Status().ReportProgress(progress); };
}

TSiteList::~TSiteList() = default;

void TSiteList::Clear()
{
    // Walkers are detached while their rows still exist, and the root counts are emptied with the
    // rows so FindDuplicate sees an empty list.
    for (auto &row : m_rows) {
        if (auto walker = row->site->Walker())
            walker->Detach();
    }
    m_rows.clear();
    m_siteRoots.clear();
}

std::size_t TSiteList::SelectedCount() const
{
    return static_cast<std::size_t>(
        std::count_if(m_rows.begin(), m_rows.end(), [](const auto &row) { return row->selected; }));
}

TSiteRow *TSiteList::FindDuplicate(const std::string &siteRoot) const
{
    // The root count map answers the usual no-duplicate case without scanning; only a known root
    // triggers the linear search for the row that holds it.
    if (m_siteRoots.count(siteRoot) == 0)
        return nullptr;
    for (const auto &row : m_rows) {
        if (row->site->SiteRoot == siteRoot)
            return row.get();
    }
    return nullptr;
}

void TSiteList::ShowURLError(const char *code, int message, const std::string &url)
{
    TTaskDialog dialog;
    dialog.alertCode = code;
    dialog.title = MessageText(Msg::SiteManager);
    dialog.instruction = MessageText(Msg::UrlError);
    dialog.content = FormatText(MessageText(message), {url});
    dialog.icon = TDialogIcon::Error;
    m_ui.ShowTaskDialog(dialog);
}

namespace {

// A refusal pairs the alert code shown to the user with a message-catalogue number.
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

}  // namespace

bool TSiteList::InsertSite(bool interactive, bool force, bool select, int position, std::uint8_t level,
                           const TSiteWalkerCapabilities &settings, const std::string &givenURL)
{
    // The row keeps a URL that requests the same resource and that a session
    // file carries back unchanged.
    const std::string url = CleanSiteURL(givenURL);
    const TURI uri = ParseURI(url);
    // The query form is what error messages and interactive captions show.
    const std::string queryForm = uri.QueryForm();
    // The site is checked with the settings it will be walked with.
    TSiteWalkerCapabilities runSettings = settings;
    // Run options change only a copy used for the check; the row itself is still built from the
    // caller's settings.
    if (m_workspace.m_runOptions)
        m_workspace.m_runOptions->ApplyToSite(runSettings);
    if (const auto refusal = RefusalOf(uri, runSettings)) {
        // The refusal is recorded on every call, because bulk callers read m_lastRefusal after a
        // false return; only interactive calls also show the dialog.
        if (interactive)
            ShowURLError(refusal->code, refusal->message, queryForm);
        m_lastRefusal = {refusal->code, FormatText(MessageText(refusal->message), {queryForm})};
        return false;
    }
    // Interactive or forced insertions label the row with the query form; others keep the cleaned
    // URL.
    const std::string caption = (interactive || force) ? queryForm : url;
    if (interactive)
        m_options.UrlHistory().Add(caption);

    TSiteRow *duplicate = FindDuplicate(SiteRootOf(uri));
    // force makes a new row even when another row has the same site root, so roots can repeat and
    // m_siteRoots counts them rather than just marking them.
    if (!duplicate || force) {
        auto row = std::make_unique<TSiteRow>(MakeSiteItem(caption, level, settings));
        row->cells = NewSiteRowCells(caption, level);
        row->image = kStatusQueued;
        row->shown = PassesSiteFilter(*row);
        row->selected = select && row->shown;
        // The count rises for each row made, and RemoveRow and EditSite lower it, so the map stays
        // in step with m_rows.
        ++m_siteRoots[row->site->SiteRoot];
        // A negative or past-the-end position appends; position 3 in a two-row list appends.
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
    // Without a walker the duplicate URL is dropped and the call reports failure without recording
    // a refusal.
    return false;
}

bool TSiteList::ApplyOptionToSites(std::string_view optionName)
{
    // The probe tests whether the option maps to a site field before any real site is touched, so
    // an unknown option leaves every row unchanged.
    const TOptionParameter &option = m_options.FindParameter(optionName);
    TSiteWalkerCapabilities probe;
    if (m_workspace.m_flags.Running || !SetSiteFieldFromOption(probe, option))
        return false;
    for (auto &row : m_rows)
        SetSiteFieldFromOption(row->site->Capabilities, option);
    return true;
}

void TSiteList::RemoveRow(std::size_t index)
{
    // The root is copied out first because the row and its site record may be destroyed by the
    // erase.
    const std::string root = m_rows[index]->site->SiteRoot;
    // A count falling to zero removes the key, so FindDuplicate's quick check stays exact.
    if (--m_siteRoots[root] <= 0)
        m_siteRoots.erase(root);
    m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(index));
}

// Returns the index of the first selected row, or -1 (append) when none is selected, and clears
// every selection so that only the inserted rows can become selected.
int TSiteList::InsertionPositionFromSelection()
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

void TSiteList::AddSite()
{
    // The position is taken before the dialog opens, so the new site lands where the first
    // selected row was.
    const int position = InsertionPositionFromSelection();
    TSiteDialog dialog;
    dialog.mode = TSiteDialogMode::Add;
    dialog.caption = MessageText(Msg::AddSite);
    dialog.url = "http://";
    dialog.settings = TSiteWalkerCapabilities::Create(m_options);
    // The dialog reopens after each refused address until the user cancels or InsertSite accepts
    // one.
    while (m_ui.EditSiteSettings(dialog)) {
        if (InsertSite(true, true, true, position, 0, dialog.settings, dialog.url))
            break;
    }
    m_workspace.Status().RefreshMainWindow();
}

void TSiteList::EditSite()
{
    // Several selected rows go to the group editor; with none selected, nothing happens.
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
    dialog.caption = MessageText(Msg::EditSite);
    // During or after a run the dialog only displays, and the loop condition then ends after the
    // first close.
    dialog.readOnly = m_workspace.m_flags.Running || m_workspace.m_flags.RunEnded;
    if (dialog.readOnly)
        dialog.caption += MessageText(Msg::ReadOnlyMark);
    dialog.url = (*selected)->site->URL;
    dialog.settings = (*selected)->site->Capabilities.Clone();
    while (m_ui.EditSiteSettings(dialog) && !dialog.readOnly) {
        // The old row gives way only once the new address is accepted, so a
        // refused edit loses nothing.
        auto old = std::move(m_rows[index]);
        m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(index));
        if (--m_siteRoots[old->site->SiteRoot] <= 0)
            m_siteRoots.erase(old->site->SiteRoot);
        // Reinserting at the same index keeps the row's place; a refused address puts back the old
        // row and its root count, and the dialog opens again.
        if (InsertSite(true, true, true, static_cast<int>(index), 0, dialog.settings, dialog.url))
            break;
        ++m_siteRoots[old->site->SiteRoot];
        m_rows.insert(m_rows.begin() + static_cast<std::ptrdiff_t>(index), std::move(old));
    }
    m_workspace.Status().RefreshMainWindow();
}

void TSiteList::ClampSiteToLimits(TSiteItem &site)
{
    // Opening the settings lowers the site's limits to the allowed maxima,
    // whatever the dialog ends with; a running walk keeps its settings.
    if (!m_workspace.m_flags.Running)
        ClampToLimits(site.Capabilities, TSiteFormLimits::FromOptions(m_options));
}

void TSiteList::EditSelectedSites()
{
    // sites and dialog.group are filled in step, so index i of both refers to the same selected
    // row.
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
    dialog.caption = MessageText(Msg::EditSite);
    dialog.readOnly = m_workspace.m_flags.Running || m_workspace.m_flags.RunEnded;
    if (dialog.readOnly)
        dialog.caption += MessageText(Msg::ReadOnlyMark);
    dialog.url = MessageText(Msg::MultipleSelection);
    dialog.settings = dialog.group.front();
    // The addresses stay; only the settings change, so no row is rebuilt.
    if (!m_ui.EditSiteSettings(dialog) || dialog.readOnly || dialog.group.size() != sites.size())
        return;
    for (std::size_t site = 0; site < sites.size(); ++site)
        sites[site]->Capabilities = dialog.group[site];
    m_workspace.Status().RefreshMainWindow();
}

std::string TSiteList::CountedContent(int message, std::size_t taken, int countMessage, int hiddenMessage) const
{
    // The catalogue's texts end with a line break of their own.
    std::string content = MessageText(message);
    auto addLine = [&content](const std::string &line) {
        // A break is added only when the text does not already end in the two-character escape \n,
        // so a catalogue text that ends with one gets no second break.
        if (content.size() < 2 || content.compare(content.size() - 2, 2, "\\n") != 0)
            content += "\\n";
        content += line;
    };
    // countMessage 0 skips the count line; the hidden-row line appears only when the filter hides
    // rows.
    if (countMessage != 0)
        addLine(FormatText(MessageText(countMessage), {static_cast<std::int64_t>(taken)}));
    if (const std::size_t hidden = HiddenRowCount(); hidden > 0)
        addLine(FormatText(MessageText(hiddenMessage), {static_cast<std::int64_t>(hidden)}));
    return content;
}

void TSiteList::DeleteSite()
{
    const std::size_t selected = SelectedCount();
    if (selected == 0)
        return;
    TTaskDialog dialog;
    dialog.title = MessageText(Msg::SitesManagement);
    dialog.instruction = MessageText(selected == 1 ? Msg::SiteDeletion : Msg::SitesDeletion);
    // Says how many sites go, and that those the filter hides stay.
    dialog.content = CountedContent(selected == 1 ? Msg::ConfirmDeleteSite : Msg::ConfirmDeleteSites, selected,
                                    selected == 1 ? 0 : Msg::SitesWillBeDeleted, Msg::HiddenSitesKept);
    dialog.icon = TDialogIcon::Question;
    dialog.yesNo = true;
    // Answering No keeps the rows and the option as they were.
    if (ShowAlert(m_ui, m_options, dialog, "AlertOnDeletion", 63, kAnswerYes, kAnswerYes).button != kAnswerYes)
        return;
    // Rows are removed from the back so the indices still to be checked do not shift; with rows 1
    // and 3 selected, row 3 goes first and row 1 keeps its index.
    for (std::size_t i = m_rows.size(); i-- > 0;) {
        if (m_rows[i]->selected)
            RemoveRow(i);
    }
    m_workspace.Status().RefreshMainWindow();
}

std::vector<TSessionSite> TSiteList::Sites(bool selectedOnly) const
{
    std::vector<TSessionSite> sites;
    sites.reserve(m_rows.size());
    for (const auto &row : m_rows) {
        if (!selectedOnly || row->selected)
            sites.push_back({row->cells[0], row->site->Capabilities});
    }
    return sites;
}

void TSiteList::CopySite()
{
    m_workspace.Status().RunBusy(&TActivityFlags::CopyingSites,
                                 [&] { m_clipboard.CopySelection(m_ui, Sites(true), m_options); });
}

void TSiteList::CutSite()
{
    m_workspace.Status().RunBusy(&TActivityFlags::CuttingSites, [&] {
        // Selected rows are removed only after the clipboard copy succeeded, so a failed cut keeps
        // the list intact.
        if (m_clipboard.CopySelection(m_ui, Sites(true), m_options) != kZOLXOk)
            return;
        for (std::size_t i = m_rows.size(); i-- > 0;) {
            if (m_rows[i]->selected)
                RemoveRow(i);
        }
    });
}

void TSiteList::PasteSite()
{
    // Pasting also clears the selection and inserts at the first selected row's position, or
    // appends when nothing was selected.
    const int position = InsertionPositionFromSelection();
    int error = kZOLXOk;
    m_workspace.Status().RunBusy(&TActivityFlags::PastingSites, [&] {
        // Each pasted site goes through InsertSite non-interactively and forced, so refused URLs
        // are skipped without a dialog and duplicate roots are kept.
        error = m_clipboard.PasteAt(m_ui, position, m_options,
                                    [this](const std::string &url, const TSiteWalkerCapabilities &settings, int at,
                                           bool select) { InsertSite(false, true, select, at, 0, settings, url); });
    });
    // kZOLXRepaired counts as success; any other code except kZOLXOk shows the
    // unrecognised-clipboard warning.
    if (error != kZOLXOk && error != kZOLXRepaired) {
        TTaskDialog dialog;
        dialog.title = MessageText(Msg::Clipboard);
        dialog.instruction = MessageText(Msg::UnableToPaste);
        dialog.content = MessageText(Msg::ClipboardNotRecognised);
        dialog.icon = TDialogIcon::Warning;
        ShowAlert(m_ui, m_options, dialog, "AlertOnDataFormat", 62);
    }
}

void TSiteList::ReinjectSite()
{
    // Re-injects the sites shown; when the filter hides some, the question
    // says how many come back and how many go with the session.
    if (HiddenRowCount() == 0) {
        // With no hidden rows the ordinary close question is asked; otherwise the question names
        // how many rows come back and how many are lost.
        if (!m_workspace.Session().ConfirmCloseSession())
            return;
    } else {
        TTaskDialog dialog;
        dialog.title = MessageText(Msg::SessionManager);
        dialog.instruction = MessageText(Msg::ClosingCurrentSession);
        dialog.content =
            CountedContent(Msg::ConfirmCloseSession, ShownRowCount(), Msg::ShownSitesReinjected, Msg::HiddenSitesLeave);
        dialog.icon = TDialogIcon::Question;
        dialog.yesNo = true;
        if (m_ui.ShowTaskDialog(dialog).button != kAnswerYes)
            return;
    }
    std::string text;
    // Each shown caption is followed by a tab, the separator given to BulkAddSites, so every entry
    // is terminated and none is reported as lacking a line end.
    for (const auto &row : m_rows) {
        if (row->shown)
            text += row->cells[0] + "\t";
    }
    // The captions are gathered before the session is reset.
    m_workspace.Session().ResetSession();
    BulkAddSites(MessageText(Msg::Reinject), text, '\t');
    m_workspace.Status().RefreshMainWindow();
}

bool TSiteList::BulkAddSites(const std::string &title, const std::string &text, char separator)
{
    TSiteDialog dialog;
    dialog.mode = TSiteDialogMode::MultiSite;
    dialog.caption = title;
    dialog.settings = TSiteWalkerCapabilities::Create(m_options);
    m_ui.EditSiteSettings(dialog);  // OK only: the settings as the user leaves them
    // The refusal list is rebuilt on each bulk addition.
    m_refusedLines.clear();
    std::string collected;
    // line counts the separators seen, so the Nth terminated entry is line N.
    int line = 0;
    for (char c : text) {
        if (c != separator) {
            collected.push_back(c);
            continue;
        }
        ++line;
        // Two separators in a row make an empty line, which is recorded as refused with no alert
        // code.
        if (collected.empty()) {
            m_refusedLines.push_back({line, collected, std::string(), MessageText(Msg::EmptyLine)});
        } else {
            // Clearing m_lastRefusal ensures the code and reason recorded below come from this
            // line's own InsertSite call.
            m_lastRefusal = {};
            // Each site gets its own clone of the dialog settings, and force lets repeated roots
            // become separate rows.
            if (!InsertSite(false, true, false, -1, 0, dialog.settings.Clone(), collected))
                m_refusedLines.push_back({line, collected, m_lastRefusal.code, m_lastRefusal.reason});
        }
        collected.clear();
    }
    if (!collected.empty())
        m_refusedLines.push_back({line + 1, collected, std::string(), MessageText(Msg::NoLastLineEnd)});
    // Returns true only when every line gave a site; otherwise one warning covers the whole
    // import.
    const bool complete = m_refusedLines.empty();
    if (!complete) {
        TTaskDialog notice;
        notice.alertCode = "IXP004";
        notice.title = MessageText(Msg::ImportingSites);
        notice.instruction = MessageText(Msg::FilePartlyImported);
        notice.content = MessageText(Msg::FileHadBadLines);
        notice.icon = TDialogIcon::Warning;
        ShowAlert(m_ui, m_options, notice, "AlertOnIncompleteImport", 62);
    }
    return complete;
}

void TSiteList::SelectAll()
{
    // Only shown rows get selected, keeping the rule that hidden rows are never selected.
    for (auto &row : m_rows)
        row->selected = row->shown;
}

void TSiteList::SelectNone()
{
    for (auto &row : m_rows)
        row->selected = false;
}

void TSiteList::SelectInvert()
{
    // Hidden rows end up unselected whatever their earlier state was.
    for (auto &row : m_rows)
        row->selected = row->shown && !row->selected;
}

void TSiteList::SelectRow(std::size_t index, bool selected)
{
    // Out-of-range indices are ignored.
    if (index < m_rows.size())
        m_rows[index]->selected = selected && m_rows[index]->shown;
}

void TSiteList::SelectionChanged()
{
    m_workspace.Status().RefreshCommands();
}

bool TSiteList::PassesSiteFilter(const TSiteRow &row) const
{
    // The filter is kept in lower case and matched against the address in cells[0] and the status
    // text in cells[9].
    return m_lowerSiteFilter.empty() || FindIgnoringCase(row.cells[0], m_lowerSiteFilter) != std::string::npos ||
           FindIgnoringCase(row.cells[9], m_lowerSiteFilter) != std::string::npos;
}

void TSiteList::ApplySiteFilter()
{
    for (auto &row : m_rows) {
        row->shown = PassesSiteFilter(*row);
        if (!row->shown)
            row->selected = false;
    }
}

void TSiteList::RelabelRows()
{
    for (auto &row : m_rows) {
        // Rows with a walker are skipped; their texts come from the walker's own refresh.
        if (row->site->Walker())
            continue;
        // A copy is edited and handed to ShowSite, so the revision moves only when a text really
        // changed.
        TSiteRowCells cells = row->cells;
        cells[9] = SiteStatusText(row->site->Status);
        if (row->site->Status == kStatusNoResponse)
            cells[9] += row->site->StatusText;
        row->ShowSite(cells, row->image);
    }
}

void TSiteList::SetSiteFilter(const std::string &text)
{
    // An unchanged filter returns early, so retyping the same text neither rescans the rows nor
    // redraws the window.
    if (text == m_siteFilter)
        return;
    m_siteFilter = text;
    m_lowerSiteFilter = ToLowerAscii(text);
    ApplySiteFilter();
    m_workspace.Status().RefreshMainWindow();
}

void TSiteList::ReapplySiteFilter()
{
    // With an empty filter every row is already shown, so nothing needs rechecking.
    if (!m_lowerSiteFilter.empty())
        ApplySiteFilter();
}

std::size_t TSiteList::ShownRowCount() const
{
    return static_cast<std::size_t>(
        std::count_if(m_rows.begin(), m_rows.end(), [](const auto &row) { return row->shown; }));
}

void TSiteList::Explore()
{
    for (const auto &row : m_rows) {
        if (row->selected) {
            // Only the first selected row is opened, and only when MayOpenAddress allows its
            // address.
            if (MayOpenAddress(row->cells[0]))
                m_ui.OpenAddress(row->cells[0]);
            return;
        }
    }
}

void TSiteList::ExplorePage()
{
    for (const auto &row : m_rows) {
        if (row->selected) {
            // cells[8] starts as "-" in NewSiteRowCells, so a row still showing that opens
            // nothing.
            if (row->cells[8] != "-" && MayOpenAddress(row->cells[8]))
                m_ui.OpenAddress(row->cells[8]);
            return;
        }
    }
}

}  // namespace skiffmark
