// The worker that walks one site: a thread that takes the site's pages from
// its frontier, fetches headers then source, analyses each page, hands over
// what it found, pauses, and finally leaves a status code on the site.
#pragma once

#include "core/crawl/FoundLinks.h"
#include "core/crawl/Frontier.h"
#include "core/crawl/HttpClient.h"
#include "core/crawl/PageAttempt.h"
#include "core/crawl/RobotsPolicy.h"
#include "core/crawl/SiteCounters.h"
#include "core/crawl/SiteItem.h"
#include "core/crawl/SiteWalkerCapabilities.h"
#include "core/crawl/SiteWalkerProxyOptions.h"
#include "core/crawl/URI.h"
#include "core/crawl/URIScheme.h"
#include "core/platform/Clock.h"
#include "core/platform/StopSignal.h"
#include "core/results/LinkStatus.h"
#include "core/rules/ManagedRegEx.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace skiffmark {

class TOptions;
class TWalkerHost;

struct TSiteWalkerStart {
    TSiteWalkerProxyOptions proxy;
    int logLevel = 1;                // LoggingVerbose: 0 none, 1 summaries, 2 everything
    bool booster = true;             // ThreadsBooster: the stack grows with the site's stack factor
    std::uint32_t affinityMask = 0;  // AffinityMask
    // What time-outs, scan budgets and page times are measured on; null: the
    // steady clock. Must outlive the walk.
    const TClock *clock = nullptr;
    THttpAgentFactory agentFactory;  // empty: the libcurl client
};

class TSiteWalker final : public TSiteWalkerLink,
                          public THttpClientEvents,
                          public std::enable_shared_from_this<TSiteWalker> {
public:
    static constexpr std::size_t kStackUnit = 131060;

    // On the GUI thread: builds the walker for site, queues its start page and
    // starts its thread; the walker attaches itself to the site when it runs.
    // Null with the reason when the thread cannot be started.
    static std::shared_ptr<TSiteWalker> Create(const std::shared_ptr<TSiteItem> &site, const TSiteWalkerStart &start,
                                               TWalkerHost &host, const TOptions &options, std::string &threadError);
    ~TSiteWalker() override;

    // GUI thread: ends the walk quickly (a running request ends at once).
    void ForceStop() override;
    // GUI thread: stops the walk and cuts the walker off from the session.
    void Detach() override;
    // Copies the walker's state into the site and its row, on the GUI thread.
    void PublishState() override;
    // The frontier rule for a page; also called by the GUI thread for a page
    // that another walk reported on this walker's site.
    bool QueuePage(const TURI &uri, std::string_view rawLink, std::string_view pageURL) override;

    bool StopRequested() const { return m_stop.Requested(); }
    bool WalkActive() const { return m_walkActive.load(); }
    // Walker threads still running in this process (they end shortly after their walk).
    static int RunningThreads();
    // Waits until no walker thread runs, or until timeout; true when none runs.
    static bool WaitForAllThreads(std::chrono::milliseconds timeout);

    // THttpClientEvents, called on the walker's thread during a request.
    bool OnRedirect(const std::string &target, int code) override;
    void OnNewCookie(const std::string &path, const std::string &domain, const std::string &expires,
                     const std::string &value) override;
    void OnCookiesRefused(std::size_t storedCookies) override;
    void OnFreshConnectionRetry(const std::string &url, const std::string &message) override;

private:
    TSiteWalker(std::shared_ptr<TSiteItem> site, const TSiteWalkerStart &start, TWalkerHost &host,
                const TOptions &options);

    // Thread body and page cycle.
    void Execute();
    // Ends the walk at once: no more attempts, the request under way cut.
    void CutOff();
    void Walk();
    void PageCycle();
    bool HeaderPhase(int &headerAttempts, int sourceAttempts);
    void SourcePhase(int headerAttempts, int &sourceAttempts);
    bool Fetch(bool headersOnly);
    void LogRulesThatGaveUp(const std::vector<TRuleGaveUp> &rules);
    bool BeginAttempt(int totalAttempts);
    // The page's time in milliseconds.
    std::int32_t RecordPageTime();
    // Keeps what the fetch of page found, for the next call to the GUI thread.
    void KeepPageStatus(const std::string &page, std::int32_t milliseconds);
    std::uint8_t FinalStatus() const;
    std::uint8_t AfterStackOverflow();
    void EndWalk();
    void RequestStop();

    // HTTP agent and pacing.
    void BuildHttpClient();
    void AdaptTimeouts();
    void Pause();
    void SleepUnlessStopped(int milliseconds);

    // Servers that ask for a pause (429, 503).
    enum class THostPause {
        None,       // no pause was asked for
        Uncounted,  // waited as asked: the request is asked again, not as a new attempt
        BackedOff,  // waited without being told how long: the usual attempts follow
        TooLong,    // asked for longer than a walk waits: the walk ends
    };
    THostPause PauseAskedBy(const THttpResponse &response);
    // The walker's own pause with the row saying "waiting for host"; false when stopped.
    bool WaitForHost(std::chrono::seconds pause);

    // robots.txt.
    // False when the host's robots.txt refuses url and the site obeys it: the
    // page is not fetched. Asks for the host's file first when this walk has not.
    bool RobotsLetThrough(const std::string &url);
    const TRobotsPolicy &RobotsPolicyAt(const std::string &robotsURL);
    // False when the site obeys robots.txt and the file of target's origin
    // refuses it: a redirect there is not followed (the frontier then says why).
    bool RedirectMayBeFollowed(const std::string &target);
    void LogRobotsPolicy(const std::string &robotsURL, const TRobotsPolicy &policy, const THttpResponse &response,
                         const std::string &token);

    // Sitemaps: the pages they list join the frontier before the walk's first page.
    void TakeSitemaps();
    void ReadSitemapAt(const std::string &address, bool listedByIndex);
    // The sitemap's body, decompressed; false, with a log line, when there is none.
    bool FetchSitemap(const std::string &address, std::string &text, bool &cut, bool &damaged);
    bool TakeSitemapPage(const std::string &location);
    bool PageLimitReached() const;

    // Page analysis.
    void AnalysePage();
    // The fetched text is a style sheet to read for its url()s, not a page.
    bool IsFetchedStyleSheet() const;
    void RouteLink(const std::string &value, TLinkSource source = TLinkSource::Unknown);
    // The current page parsed once for all its links.
    const TURISchemeContext &PageContext();
    void ChangeRefererAfterPage();

    // Frontier and sites.
    // QueuePage, for a link met on a page in the given tag and attribute.
    bool QueueLink(const TURI &uri, std::string_view rawLink, std::string_view pageURL, TLinkSource source);
    // The frontier's checks (scheme, host, extension, depth and page limits);
    // appended tells whether the page was new to it.
    bool AdmitToFrontier(const TURI &uri, std::string_view rawLink, bool &appended);
    void ReportSite(const TURI &uri, std::string_view rawLink, std::string_view pageURL,
                    TLinkSource source = TLinkSource::Unknown);
    // False, with a log line, for a host that has no ASCII form to be asked by.
    bool HostCanBeReached(const TURI &uri);
    void HandleRedirect(bool rebuildClient);
    void RecordFoundLink(std::string_view rawLink, std::string_view pageURL, TLinkSource source);
    void ClassifyFoundLinks();
    struct TFoundLink {
        std::string link;
        std::int32_t category;
    };
    // What one found-link text gives: the links to hand over, the ones ignored.
    struct THandOver {
        std::vector<TFoundLink> links;
        int ignored = 0;
    };
    void HandOverLink(const std::string &text, bool unwrap, THandOver &handOver);
    void SetStatus(std::uint8_t status);

    // Log lines begin with the URL they concern.
    void LogDetail(const std::string &text);
    void LogSummary(const std::string &text);
    void Log(const std::string &text);
    void FlushLog();
    void RunOnGuiThread(const std::function<void()> &work);

    std::string CurrentURL() const;
    void SetCurrentURL(const std::string &url);

    // Shared: a row may be deleted while a walker that was let go still ends its walk.
    std::shared_ptr<TSiteItem> m_sitePointer;
    TSiteItem &m_site;
    TWalkerHost &m_host;
    const TOptions &m_options;
    THttpResponse m_lastResponse;
    std::uint8_t m_finalStatus = 0;

    TSiteWalkerCapabilities m_workSettings;
    const TSiteWalkerCapabilities m_baseSettings;
    const TSiteWalkerProxyOptions m_proxy;
    std::mutex m_clientLock;  // the client is rebuilt while ForceStop may reach it
    std::unique_ptr<THttpAgent> m_httpClient;
    const TClock &m_clock;
    const THttpAgentFactory m_agentFactory;
    TFrontier m_frontier;
    std::vector<TScriptedLinkRule> m_scriptedLinkRules;
    TURISchemeContext m_pageContext;
    TURI m_rootURI;
    std::string m_startURL;
    std::string m_requestedURL;
    std::string m_source;
    const std::uint8_t m_level;
    const bool m_booster;
    const int m_logLevel;
    const std::uint32_t m_affinityMask;

    // Shared with the GUI thread (QueuePage, PublishState, ForceStop): guarded by m_stateLock.
    mutable std::mutex m_stateLock;
    std::string m_currentURL;
    std::uint8_t m_status = 0;
    std::string m_statusText;
    std::uint8_t m_publishedStatus = 0;
    std::string m_publishedURL;
    TSiteCounters m_counters = TSiteCounters::OfNewWalk();  // what the site's row shows
    std::int32_t m_timedPages = 0;
    // Against the site's limits; a redirect's target is not counted.
    std::int32_t m_pagesAdded = 0;
    std::int32_t m_sitesAdded = 0;
    TFoundLinks m_foundLinks;
    std::vector<std::string> m_pendingLog;
    // Statuses of the pages fetched, waiting for the next call to the GUI
    // thread (walker thread only).
    std::vector<std::pair<std::string, TLinkStatus>> m_pendingPageStatuses;
    // The site's settings as its links are checked with; null when they are not.
    std::shared_ptr<const TSiteWalkerCapabilities> m_checkSettings;
    std::atomic<bool> m_collectLinks{false};
    std::atomic<bool> m_followingRedirect{false};

    // The walker's thread only.
    TPageAttempt m_page;
    bool m_firstPage = true;  // the walk has not got past its first page
    // By robots.txt address: each host's file is asked for once per walk.
    std::map<std::string, TRobotsPolicy> m_robotsPolicies;
    std::optional<double> m_crawlDelay;       // of the host of the page being walked
    std::atomic<bool> m_askingRobots{false};  // a redirect then concerns robots.txt, not the page
    // By origin (as its robots.txt address): the next pause when a 429 or 503
    // came without Retry-After, in seconds; gone after a success.
    std::map<std::string, int> m_hostBackoff;
    bool m_hostAskedTooLong = false;           // ends the walk "terminated"
    std::atomic<bool> m_askingSitemap{false};  // likewise for a sitemap
    std::string m_sitemapOrigin;               // the robots.txt address of the site's origin
    std::set<std::string> m_sitemapsAsked;     // each sitemap read once per walk
    std::atomic<int> m_attemptBudget{0};

    TStopSignal m_stop;  // the pause between pages wakes at once
    std::atomic<bool> m_walkActive{false};
    std::atomic<bool> m_forcedStop{false};
    std::atomic<bool> m_detached{false};
    bool m_timeoutAbort = false;
};

}  // namespace skiffmark
