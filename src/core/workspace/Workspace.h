// The session the main window holds, without any widget. Its rooms: the site
// list, the run controller, the session document, the exporter and the status
// presenter; the workspace wires them together and is the walkers' host (the
// results, the log and the link checks). The windows (or the headless
// program) show this state and pass on commands. Everything here runs on the
// GUI thread; walkers reach it through the TWalkerHost calls, which they run
// there.
#pragma once

#include "core/crawl/HttpClient.h"
#include "core/crawl/WalkerHost.h"
#include "core/forms/UserInterface.h"
#include "core/platform/GuiLoop.h"
#include "core/results/ResultStore.h"
#include "core/workspace/Exporter.h"
#include "core/workspace/RunController.h"
#include "core/workspace/SessionDocument.h"
#include "core/workspace/SessionLog.h"
#include "core/workspace/SiteList.h"
#include "core/workspace/StatusPresenter.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace skiffmark {

class TLinkChecker;
class TOptions;
class TRunOptions;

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

class TWorkspace final : public TWalkerHost {
public:
    TWorkspace(TOptions &options, TUserInterface &ui, TGuiSync &guiSync, TMessagePump &pump);
    ~TWorkspace() override;
    TWorkspace(const TWorkspace &) = delete;
    TWorkspace &operator=(const TWorkspace &) = delete;

    // --- The rooms --------------------------------------------------------------
    TSiteList &SiteList() { return m_siteList; }
    const TSiteList &SiteList() const { return m_siteList; }
    TRunController &RunController() { return m_runController; }
    const TRunController &RunController() const { return m_runController; }
    TSessionDocument &Session() { return m_session; }
    const TSessionDocument &Session() const { return m_session; }
    TExporter &Exporter() { return m_exporter; }
    TStatusPresenter &Status() { return m_status; }
    const TStatusPresenter &Status() const { return m_status; }

    const TActivityFlags &Flags() const { return m_flags; }
    TOptions &Options() { return m_options; }
    // Options given for this run only (null: none). They decide which URLs a
    // site may have and win over every site's own settings while it is
    // walked; the sites keep their own, and a site a walker reports keeps the
    // settings file's values for them. Must outlive their use here.
    void SetRunOptions(const TRunOptions *runOptions) { m_runOptions = runOptions; }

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

private:
    // The rooms work on the state they share through the wiring.
    friend class TSiteList;
    friend class TRunController;
    friend class TSessionDocument;
    friend class TExporter;
    friend class TStatusPresenter;

    // Empties the results, the log and what the walkers told of the session.
    void ClearContents();
    // A new result's link: checked (mailto: at once), or left "not checked".
    void CheckLink(std::string_view item, const std::shared_ptr<const TSiteWalkerCapabilities> &settings);
    TLinkChecker &LinkChecker();
    // The answers of the checks, into the results; true when any came.
    bool TakeLinkCheckOutcomes();
    // Drops the checks not answered: their links are "not checked".
    void StopLinkChecks();
    std::shared_ptr<const TSiteWalkerCapabilities> CheckSettingsOfPage(std::string_view page) const;

    TOptions &m_options;
    const TRunOptions *m_runOptions = nullptr;
    TUserInterface &m_ui;
    TGuiSync &m_guiSync;
    TMessagePump &m_pump;

    TActivityFlags m_flags;
    bool m_ribbonEnabled = true;
    TResultStore m_results;
    std::unique_ptr<TLinkChecker> m_linkChecker;
    std::unordered_set<std::string> m_checksWaiting;  // links asked, not yet answered
    THttpAgentFactory m_agentFactory;
    std::unordered_map<std::string, std::string> m_robotsRefusals;  // address: why robots.txt refused it
    TSessionLog m_log;

    TSiteList m_siteList;
    TRunController m_runController;
    TSessionDocument m_session;
    TExporter m_exporter;
    TStatusPresenter m_status;
};

}  // namespace skiffmark
