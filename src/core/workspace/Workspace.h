// The session the main window holds, without any widget: the site list, the
// results, statistics and log, run control, and the life of a session. The
// windows (or the headless program) show this state and pass on commands.
// Everything here runs on the GUI thread; walkers reach it through the
// TWalkerHost calls, which they run there.
#pragma once

#include "crawl/HttpClient.h"
#include "crawl/WalkerHost.h"
#include "export/CsvExport.h"
#include "export/Handoff.h"
#include "config/HTFSpec.h"
#include "export/ReportTables.h"
#include "export/TextExport.h"
#include "export/WorkbookLayout.h"
#include "platform/Clock.h"
#include "platform/GuiLoop.h"
#include "session/ZOLXManager.h"
#include "forms/CommandAvailability.h"
#include "results/ResultStore.h"
#include "workspace/SessionLog.h"
#include "workspace/SiteRow.h"
#include "workspace/Statistics.h"
#include "forms/UserInterface.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace skiffmark {

class TLinkChecker;
class TOptions;
class TRunOptions;

// One format an export's chooser offers: its filter in the catalogue
// ("description|pattern") and the extension its files take.
struct TExportOffer {
    int filter;
    const char *extension;
};

// The activity flags of the main window.
struct TActivityFlags {
    bool Running = false;
    bool Stopping = false;
    bool RunEnded = false;
    bool AutoStop = false;
    bool SessionReset = false;
    bool OpeningSession = false;
    bool SavingSession = false;
    bool Exporting = false;
    bool CopyingSites = false;
    bool CuttingSites = false;
    bool PastingSites = false;
    bool CheckingUpdate = false;
};

// What the status bar shows.
struct TStatusBar {
    std::string time;           // "h:mm:ss" of the run
    std::string count;          // result rows and " URL(s) found"
    std::string state;
    bool timeEnabled = false;
    bool countEnabled = false;
    bool stateEnabled = false;
    bool progressVisible = false;
    int progress = 0;
};

class TWorkspace final : public TWalkerHost {
public:
    TWorkspace(TOptions &options, TUserInterface &ui, TGuiSync &guiSync, TMessagePump &pump);
    ~TWorkspace() override;
    TWorkspace(const TWorkspace &) = delete;
    TWorkspace &operator=(const TWorkspace &) = delete;

    // --- Site list ---------------------------------------------------------
    // The one way rows are made. position -1 appends.
    bool InsertSite(bool interactive, bool force, bool select, int position, std::uint8_t level,
                    const TSiteWalkerCapabilities &settings, const std::string &url);
    void AddSite();
    // One selected site: its address and settings; several: their settings as a group.
    void EditSite();
    void DeleteSite();
    void CopySite();
    void CutSite();
    void PasteSite();
    void ReinjectSite();
    bool BulkAddSites(const std::string &title, const std::string &text, char separator);
    // A line of the last bulk addition that gave no site, and why.
    struct TRefusedLine {
        int line;               // from 1
        std::string text;
        std::string alertCode;  // the site list's alert code; empty for a line without a URL
        std::string reason;     // the alert's text, filled
    };
    // The lines the last bulk addition (or import) refused, in order.
    const std::vector<TRefusedLine> &RefusedLines() const { return m_refusedLines; }
    // The selection commands work on the rows the site filter shows.
    void SelectAll();
    void SelectNone();
    void SelectInvert();
    // A hidden row cannot be selected.
    void SelectRow(std::size_t index, bool selected);
    // A change of selection made by the user in a view: the command states
    // follow at once.
    void SelectionChanged();
    void Explore();
    void ExplorePage();

    // The site filter: only the rows whose address or progress holds text
    // (letter case ignored) are shown; an empty text shows them all. A row
    // the filter hides loses its selection, so that every command that acts
    // on selected rows acts on rows the user sees.
    void SetSiteFilter(const std::string &text);
    const std::string &SiteFilter() const { return m_siteFilter; }
    std::size_t ShownRowCount() const;

    // Gives every site the store's current value of a per-site option, as a
    // site made now would get it; false while a run is under way or when the
    // option is not one a site keeps.
    bool ApplyOptionToSites(std::string_view optionName);

    // Options given for this run only (null: none). They decide which URLs a
    // site may have and win over every site's own settings while it is
    // walked; the sites keep their own, and a site a walker reports keeps the
    // settings file's values for them. Must outlive their use here.
    void SetRunOptions(const TRunOptions *runOptions) { m_runOptions = runOptions; }

    // The rows' texts in the current language (after a language switch);
    // rows a walker owns follow at its next refresh.
    void RelabelRows();

    std::size_t RowCount() const { return m_rows.size(); }
    const TSiteRow &Row(std::size_t index) const { return *m_rows[index]; }
    std::size_t SelectedCount() const;

    // --- Run control -------------------------------------------------------
    bool ExecuteRun();
    // fromUser: the Stop command (asks first, shows the end dialog); the
    // thread manager and the closing window stop without asking.
    void StopRun(bool fromUser, bool showEndDialog = true);
    void ThreadManagerTick();
    bool ThreadManagerEnabled() const { return m_threadManagerEnabled; }
    void DispatchWalkers();
    int CountActiveSites() const;
    int CountLiveWalkers() const;
    const TActivityFlags &Flags() const { return m_flags; }
    int Pressure() const { return m_pressure; }
    int StopProgress() const { return m_stopProgress; }
    void SetRefreshPeriod(int milliseconds) { m_refreshPeriod = milliseconds; }
    int RefreshPeriod() const { return m_refreshPeriod; }
    // The process's thread count (the operating system's answer); tests replace it.
    void SetThreadCounter(std::function<int()> counter) { m_threadCounter = std::move(counter); }
    // The clock of the run's time and hourly rates; tests drive their own.
    // clock outlives the workspace.
    void SetClock(const TClock &clock) { m_clock = &clock; }
    // Paces the full refresh during long work; true when it refreshed.
    bool IdleRefresh();

    // --- Results and log (walkers' side) --------------------------------------
    TGuiSync &GuiSync() override { return m_guiSync; }
    void AppendLog(const std::vector<std::string> &lines) override;
    bool InsertSite(const std::string &url, std::uint8_t level, const TSiteWalkerCapabilities &settings) override;
    void AddFoundItems(const TFoundItems &found, std::vector<std::uint32_t> &madeRows) override;
    void NoteRobotsRefusal(const std::string &url, const std::string &reason) override;
    void NotePageStatus(const std::string &url, const TLinkStatus &status) override;
    // One collected link: true when it made a new result row.
    bool AddFoundItem(std::string_view link, std::string_view pageURL, std::int32_t category,
                      std::uint8_t linkSource = 0);
    const TResultStore &Results() const { return m_results; }
    const TSessionLog &Log() const { return m_log; }
    // Told of every log line as it is appended.
    void SetLogListener(std::function<void(std::string_view line)> listener) { m_log.SetListener(std::move(listener)); }
    // --- Link checks -----------------------------------------------------------
    // Checks the items of rows again (http and https on the pool, mailto:
    // by its syntax), run or no run, with the settings of the site they were
    // found on; how many were asked.
    std::size_t CheckResultsAgain(const std::vector<std::size_t> &rows);
    // An item "Check again" can take.
    static bool IsCheckableLink(std::string_view item);
    // Checks asked and not yet answered.
    std::size_t LinkChecksWaiting() const { return m_checksWaiting.size(); }
    // The HTTP client of the walkers and the link checks; tests give their own.
    void SetHttpAgentFactory(THttpAgentFactory factory) { m_agentFactory = std::move(factory); }

    // Opens the first page where a result was found.
    void OpenResultSource(std::size_t row);
    // Opens one page of a result's source list (an index into SourcePages).
    void OpenFoundOnPage(std::size_t row, std::size_t page);
    // Puts lines on the clipboard, each ended by CR LF (copied results or pages).
    bool CopyTextLines(const std::vector<std::string_view> &lines);
    // Why the result of row was collected: its protocol and type, and the URL
    // rule that kept it, judged as a walker judges under the current options;
    // and the tag and attribute it came from, when the walker kept them.
    void ExplainResult(std::size_t row);

    // --- Session lifecycle -----------------------------------------------------
    void NewSession();
    void OpenSession();
    void AddSession();
    void SaveSession();
    void SaveSessionAs();
    bool LoadSessionFile(const std::string &path);
    bool AddSessionFile(const std::string &path);
    bool SaveSessionFile(const std::string &path);
    void OpenRecentSession(int index);
    void OpenLastSessionAtStartUp();
    bool ConfirmCloseSession();
    void ResetSession();
    const std::string &SessionFileName() const { return m_sessionFileName; }
    const TSessionDescription &Description() const { return m_description; }
    // The sites as the session file holds them.
    std::vector<TSessionSite> Sites(bool selectedOnly) const;

    // --- Exports and import ---------------------------------------------------
    // Each writes to path, or asks the file chooser when path is empty (and
    // adds the format's extension to a name chosen without it); false when
    // nothing was written (the error dialog was shown). Files are written
    // whole or not at all.
    bool ExportSitesAsText(const std::string &path = {});
    bool ExportSitesToClipboard();
    bool ExportSitesAsXLS(const std::string &path = {});
    bool ExportSitesAsXLSX(const std::string &path = {});
    bool ExportSitesAsXML(const std::string &path = {});
    bool ExportSitesAsCSV(const TCsvOptions &options = {}, const std::string &path = {});
    bool ExportSitesAsJsonLines(const std::string &path = {});
    bool ExportSitesAsHTF(int templateIndex, const std::string &path = {});
    bool ExportResultsAsText(const std::string &path = {});
    bool ExportResultsToClipboard();
    bool ExportResultsAsSimpleXLS(const std::string &path = {});
    bool ExportResultsAsSimpleXLSX(const std::string &path = {});
    // report: 0 simple, 1 complete, 2 detailed, 3 extended, 4 complete and
    // 5 extended segmented by protocol (the export wizard's first index).
    bool ExportResultsAsXLS(int report, const std::string &path = {});
    bool ExportResultsAsXLSX(int report, const std::string &path = {});
    bool ExportResultsAsXML(const std::string &path = {});
    // The broken links alone, each with the pages it was found on (BrokenLinks.h).
    bool ExportBrokenLinksAsText(const std::string &path = {});
    bool ExportResultsAsCSV(const TCsvOptions &options = {}, const std::string &path = {});
    bool ExportResultsAsJsonLines(const std::string &path = {});
    // report 0 to 3; templateIndex: the export wizard's second index.
    bool ExportResultsAsHTF(int report, int templateIndex, const std::string &path = {});
    // "Seeds and URL filters": seeds.txt and regex-urlfilter.txt for a
    // distributed crawler, written into directory (made when missing), or
    // into the folder the chooser gives when it is empty. The log tells what
    // was written and each rule left as a comment.
    bool ExportHandoff(const std::string &directory = {});
    // The window's commands: one chooser offers the formats, and the filter
    // chosen (or the extension typed) decides which is written.
    bool ExportSitesAsWorkbook();                 // .xls or .xlsx
    bool ExportResultsAsSimpleWorkbook();         // .xls or .xlsx
    bool ExportResultsAsWorkbook(int report);     // .xls or .xlsx
    bool ExportSitesAsDataFile();                 // CSV, CSV for Excel or JSON Lines
    bool ExportResultsAsDataFile();               // CSV, CSV for Excel or JSON Lines
    bool ImportSitesFromText(const std::string &path = {});
    // The items the result view shows, in its order, one per line as the
    // text export writes them (".txt" added as there).
    bool ExportShownResultsAsText(const std::vector<std::string_view> &items, const std::string &path = {});

    // --- Software update ------------------------------------------------------
    // The ribbon is off while the update shows its dialogs.
    void SetRibbonEnabled(bool enabled);
    // The silent update check: a busy state whose status bar follows progress;
    // at its end the status bar says "Ready" again.
    void BeginUpdateCheck();
    void ShowUpdateCheckProgress(int progress);
    void EndUpdateCheck();

    // --- Refresh -----------------------------------------------------------
    void RefreshMainWindow();
    const TCommandStates &Commands() const { return m_commands; }
    const TStatistics &Statistics() const { return m_statistics; }
    const TStatusBar &StatusBar() const { return m_statusBar; }
    // Told after each update of the status bar, for the window to repaint it
    // (the headless program prints export progress from it).
    void SetStatusBarListener(std::function<void(const TStatusBar &)> listener)
    {
        m_statusBarListener = std::move(listener);
    }
    const std::string &Caption() const { return m_caption; }
    // Told at the end of every refresh of the main window, for the window to
    // bring its views up to date.
    void SetRefreshListener(std::function<void()> listener) { m_refreshListener = std::move(listener); }
    TWorkspaceFacts Facts() const;

    TOptions &Options() { return m_options; }

private:
    void EditSelectedSites();
    void ClampSiteToLimits(TSiteItem &site);
    // Long operations: busy flag, ribbon off, progress from 0 to 100.
    void RunBusy(bool TActivityFlags::*flag, const std::function<void()> &work);
    void ReportProgress(int progress);
    int InsertionPositionFromSelection();
    void RemoveRow(std::size_t index);
    bool PassesSiteFilter(const TSiteRow &row) const;
    // Shows or hides every row by the filter; hidden rows lose their selection.
    void ApplySiteFilter();
    std::size_t HiddenRowCount() const { return m_rows.size() - ShownRowCount(); }
    // The catalogue's question with how many sites the command takes
    // (countMessage, none when 0) and how many the filter keeps out of it.
    std::string CountedContent(int message, std::size_t taken, int countMessage, int hiddenMessage) const;
    void RefreshSiteRows() {}
    TSiteRow *FindDuplicate(const std::string &siteRoot) const;
    void ShowURLError(const char *code, int message, const std::string &url);
    void ShowLoadError(int errorCode);
    bool AskOpenSettings();
    bool AskSaveSettings();
    bool ReadSessionInto(const std::string &path, bool fresh);
    // A new result's link: checked (mailto: at once), or left "not checked".
    void CheckLink(std::string_view item, const std::shared_ptr<const TSiteWalkerCapabilities> &settings);
    TLinkChecker &LinkChecker();
    // The answers of the checks, into the results; true when any came.
    bool TakeLinkCheckOutcomes();
    // Drops the checks not answered: their links are "not checked".
    void StopLinkChecks();
    std::shared_ptr<const TSiteWalkerCapabilities> CheckSettingsOfPage(std::string_view page) const;
    void CancelWaitingSites();
    void StopWalkers();
    void StopAllAndWait();
    TSiteRow *NextWaitingSite() const;
    void LogRunBanner(int message);
    void ComputeStatistics();
    void UpdateStatusBar();
    // False when an unchanged busy progress ended the update early.
    bool FillStatusBar();
    // "walking...", and how many sites wait for a host that asked for a pause.
    std::string RunningStateText() const;
    // "checking links... N pending", with the share answered, while any wait.
    void ShowLinkCheckProgress(TStatusBar &bar) const;
    std::string ElapsedRunText() const;
    double HoursSinceRunStart() const;
    std::string FileChooserFolder() const;
    std::optional<std::string> ChooseSessionToOpen();
    std::optional<std::string> ChooseExportFile(int filter, int title, const std::string &extension);
    std::optional<std::string> ChooseExportFolder(int title);
    // A file and the offer the user chose for it (its index in offers).
    struct TChosenExport {
        std::string path;
        std::size_t offer = 0;
    };
    std::optional<TChosenExport> ChooseExportFormat(const std::vector<TExportOffer> &offers, int title);
    std::optional<std::string> ChooseTemplateFile(const THTFSpec &layout);
    // The lines (site captions or items), each ended by CR LF.
    bool CopyLinesToClipboard(std::size_t count, const std::function<std::string_view(std::size_t)> &lineAt);
    TSiteTable SiteTable() const;
    // Runs write in the busy state; write calls rowDone after each of the rows
    // it was told of, and the writing progress moves by 100 / rows each time.
    // path names the file in the error dialog (empty for the clipboard).
    using TExportWrite = std::function<TExportResult(const std::function<void()> &rowDone)>;
    bool WriteExport(const std::string &path, std::size_t rows, const TExportWrite &write);
    // A text export streamed into target by write, one rowDone per row.
    using TStreamWrite = std::function<void(const TTextSink &sink, const TRowDone &rowDone)>;
    bool WriteStreamedExport(const std::string &target, std::size_t rows, const TStreamWrite &write);
    // The workbooks of both formats: the file from path or the chooser, the
    // sheets laid out for the format's limits, the cells cut and the
    // addresses left as text logged once.
    using TWorkbookLayout = std::function<std::vector<TWorkbookSheet>(const TSheetLimits &limits)>;
    bool ExportWorkbook(TWorkbookFormat format, const std::string &path, const TWorkbookLayout &layout);
    bool WriteWorkbook(const std::string &target, TWorkbookFormat format, const std::vector<TWorkbookSheet> &sheets);
    bool ExportResultReport(TWorkbookFormat format, int report, const std::string &path);
    // The session as the hand-off sees it: the sites with this run's options.
    THandoffSession HandoffSession() const;
    void ShowExportError(const std::string &path, const TExportResult &result);
    void RememberFolderOf(const std::string &path);

    TOptions &m_options;
    const TRunOptions *m_runOptions = nullptr;
    TUserInterface &m_ui;
    TGuiSync &m_guiSync;
    TMessagePump &m_pump;

    std::vector<std::unique_ptr<TSiteRow>> m_rows;
    struct TLastRefusal {
        std::string code;
        std::string reason;
    };
    TLastRefusal m_lastRefusal;  // why the last InsertSite refused its URL
    std::vector<TRefusedLine> m_refusedLines;
    std::unordered_map<std::string, int> m_siteRoots;  // how many rows hold each site root
    std::string m_siteFilter;       // as typed
    std::string m_lowerSiteFilter;
    TResultStore m_results;
    std::unique_ptr<TLinkChecker> m_linkChecker;
    std::unordered_set<std::string> m_checksWaiting;  // links asked, not yet answered
    THttpAgentFactory m_agentFactory;
    std::unordered_map<std::string, std::string> m_robotsRefusals;  // address: why robots.txt refused it
    TSessionLog m_log;
    TStatistics m_statistics;
    TZOLXClipBoardManager m_clipboard;

    TActivityFlags m_flags;
    bool m_ribbonEnabled = true;
    bool m_threadManagerEnabled = false;
    const TClock *m_clock = &SteadyClock();
    TClock::TTimePoint m_runStart{};
    // Set when the run has ended: its time and rates stand still from then on.
    std::optional<TClock::TTimePoint> m_runEnd;
    int m_threadBudget = 0;
    int m_pressure = 0;
    int m_stopProgress = 0;
    int m_refreshPeriod = 300;
    int m_busyProgress = 0;
    int m_shownBusyProgress = -1;
    std::chrono::steady_clock::time_point m_lastRefresh{};
    std::function<int()> m_threadCounter;

    std::string m_sessionFileName;
    TSessionDescription m_description;

    TCommandStates m_commands;
    TStatusBar m_statusBar;
    std::function<void(const TStatusBar &)> m_statusBarListener;
    std::function<void()> m_refreshListener;
    std::string m_caption;
};

} // namespace skiffmark
