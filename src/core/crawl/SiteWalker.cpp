// The walker's thread body, page cycle, fetch, final status, state
// publication and log.
#include "crawl/SiteWalker.h"

#include "config/Options.h"
#include "crawl/LinkChecker.h"
#include "crawl/SiteStatus.h"
#include "crawl/WalkerHost.h"
#include "i18n/Messages.h"
#include "platform/GuiLoop.h"
#include "platform/Thread.h"
#include "regex/Regex.h"
#include "rules/ManagedRegEx.h"
#include "rules/RuleLists.h"
#include "text/Format.h"

#include <algorithm>
#include <condition_variable>
#include <system_error>

namespace skiffmark {

namespace {

// Walker threads still running, so that a shutdown can wait for them.
std::mutex g_threadsLock;
std::condition_variable g_threadsDone;
int g_runningThreads = 0;

constexpr int kStackOverflowLimit = 40;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr std::size_t kStackScale = 4;  // instrumented code needs more stack
#else
constexpr std::size_t kStackScale = 1;
#endif
// Below this a page analysis could overflow the real stack, which no handler survives.
constexpr std::size_t kMinimumStack = 1024 * 1024;

} // namespace

TSiteWalker::TSiteWalker(std::shared_ptr<TSiteItem> site, const TSiteWalkerStart &start, TWalkerHost &host,
                         const TOptions &options)
    : m_sitePointer(std::move(site)), m_site(*m_sitePointer), m_host(host), m_options(options),
      m_workSettings(m_site.Capabilities.Clone()), m_baseSettings(m_site.Capabilities.Clone()),
      m_proxy(start.proxy), m_clock(start.clock ? *start.clock : SteadyClock()), m_agentFactory(start.agentFactory),
      m_level(m_site.Level), m_booster(start.booster), m_logLevel(start.logLevel), m_affinityMask(start.affinityMask)
{
    m_scriptedLinkRules = CurrentScriptedLinkRules();
    m_site.Status = kStatusWalking;
    m_status = m_site.Status;
    m_statusText = m_site.StatusText;
    m_currentURL = m_site.URL;
    m_rootURI = ParseURI(m_currentURL);
    m_startURL = m_site.URL;
}

TSiteWalker::~TSiteWalker() = default;

std::shared_ptr<TSiteWalker> TSiteWalker::Create(const std::shared_ptr<TSiteItem> &site,
                                                 const TSiteWalkerStart &start, TWalkerHost &host,
                                                 const TOptions &options, std::string &threadError)
{
    std::shared_ptr<TSiteWalker> walker(new TSiteWalker(site, start, host, options));
    // The start page enters the frontier by the same rules as every other page.
    walker->QueuePage(walker->m_rootURI, walker->CurrentURL(), std::string_view());
    walker->m_firstPage = true;
    walker->BuildHttpClient();
    walker->m_followingRedirect = false;
    walker->m_attemptBudget = walker->m_workSettings.AgentRetry;

    TThreadOptions threadOptions;
    threadOptions.idlePriority = true;
    threadOptions.affinityMask = start.affinityMask;
    if (start.booster) {
        const auto factor = static_cast<std::size_t>(std::max(1, site->StackFactor.load()));
        threadOptions.stackSize = std::max(factor * kStackUnit, kMinimumStack) * kStackScale;
    }
    {
        std::lock_guard guard(g_threadsLock);
        ++g_runningThreads;
    }
    const bool started = StartDetachedThread(
        [walker] {
            walker->Execute();
            std::lock_guard guard(g_threadsLock);
            --g_runningThreads;
            g_threadsDone.notify_all();
        },
        threadOptions, threadError);
    if (!started) {
        std::lock_guard guard(g_threadsLock);
        --g_runningThreads;
        g_threadsDone.notify_all();
        return nullptr;
    }
    return walker;
}

int TSiteWalker::RunningThreads()
{
    std::lock_guard guard(g_threadsLock);
    return g_runningThreads;
}

bool TSiteWalker::WaitForAllThreads(std::chrono::milliseconds timeout)
{
    std::unique_lock guard(g_threadsLock);
    return g_threadsDone.wait_for(guard, timeout, [] { return g_runningThreads == 0; });
}

std::string TSiteWalker::CurrentURL() const
{
    std::lock_guard guard(m_stateLock);
    return m_currentURL;
}

void TSiteWalker::SetCurrentURL(const std::string &url)
{
    std::lock_guard guard(m_stateLock);
    m_currentURL = url;
}

void TSiteWalker::SetStatus(std::uint8_t status)
{
    std::lock_guard guard(m_stateLock);
    m_status = status;
}

void TSiteWalker::RequestStop()
{
    m_stop.Request();
}

void TSiteWalker::ForceStop()
{
    if (StopRequested() || !m_walkActive)
        return;
    CutOff();
}

void TSiteWalker::Detach()
{
    m_detached = true;
    CutOff();
}

void TSiteWalker::CutOff()
{
    // Flags first: the aborted request wakes the walker, which must already see them.
    m_attemptBudget = -1;
    m_forcedStop = true;
    RequestStop();
    std::lock_guard guard(m_clientLock);
    if (m_httpClient)
        m_httpClient->ForceStop();
}

void TSiteWalker::Execute()
{
    SetRegexStackFactor(m_site.StackFactor.load());
    std::uint8_t status = kStatusTerminated;
    try {
        m_workSettings.RefreshAgentSettings(m_options);
        if (!m_detached)
            m_site.SetWalker(shared_from_this());
        m_walkActive = true;
        Walk();
        status = FinalStatus();
    } catch (const ERuleError &error) {
        Log(CurrentURL() + MessageText(510) + "\"RuleError : " + error.what() + "\"");
        status = kStatusUnknown;
        if (error.StackExhausted())
            status = AfterStackOverflow();
    } catch (const ERegexLimit &error) {
        Log(CurrentURL() + MessageText(510) + "\"RegexLimit : " + error.what() + "\"");
        status = kStatusUnknown;
        if (error.StackExhausted())
            status = AfterStackOverflow();
    } catch (const std::system_error &error) {
        Log(CurrentURL() + MessageText(510) + "\"ThreadError : " + error.what() + "\"");
        status = kStatusThreadFailure;
    } catch (const std::exception &error) {
        Log(CurrentURL() + MessageText(510) + "\"Failure : " + error.what() + "\"");
        status = kStatusUnknown;
    } catch (...) {
        status = kStatusUnknown;
    }
    if (m_forcedStop)
        status = kStatusCanceled;
    if (m_timeoutAbort)
        status = kStatusTimeOut;
    m_finalStatus = status;
    RequestStop();
    EndWalk();
}

std::uint8_t TSiteWalker::AfterStackOverflow()
{
    // Walked again with a larger stack, up to a point.
    const int factor = ++m_site.StackFactor;
    return m_booster && factor < kStackOverflowLimit ? kStatusRecycling : kStatusUnknown;
}

void TSiteWalker::LogRulesThatGaveUp(const std::vector<TRuleGaveUp> &rules)
{
    for (const auto &rule : rules) {
        LogDetail(CurrentURL() + MessageText(510) + "\"RuleLimit : rule \"" + rule.ruleName + "\": " +
                  rule.engineMessage + ", taken as not matching\"");
    }
}

void TSiteWalker::Walk()
{
    PublishState();
    m_errorFlag = false;
    m_blacklisted = false;
    m_pageAccepted = true;
    if (m_workSettings.SitemapUse)
        TakeSitemaps();
    while (!StopRequested()) {
        {
            std::lock_guard guard(m_stateLock);
            m_foundLinks.Release();
        }
        std::string url;
        if (!m_frontier.PopNextPage(url)) {
            RequestStop();
            continue;
        }
        SetCurrentURL(url);
        PublishState();
        if (m_workSettings.WalkerUseBlackList) {
            std::vector<TRuleGaveUp> gaveUp;
            m_blacklisted = Matches(url, RuleList(TRuleListId::BlackList), &gaveUp);
            LogRulesThatGaveUp(gaveUp);
        }
        m_robotsRefused = false;
        if (!m_blacklisted && !RobotsLetThrough(url)) {
            // Nothing was asked of the host: no pause is owed to it.
            m_robotsRefused = true;
            FlushLog();
            continue;
        }
        if (!m_blacklisted)
            PageCycle();
        FlushLog();
        if (m_timeoutAbort)
            break;
        Pause();
    }
}

void TSiteWalker::PageCycle()
{
    m_errorFlag = false;
    std::int32_t sitesBefore = 0;
    std::int32_t pagesBefore = 0;
    std::int32_t itemsBefore = 0;
    {
        std::lock_guard guard(m_stateLock);
        sitesBefore = m_sitesDetected;
        pagesBefore = m_pagesQueued;
        itemsBefore = m_itemsFound;
    }
    if (m_firstPage) {
        PublishState();
        LogDetail(MessageText(507) + CurrentURL());
    }
    m_pageStart = m_clock.Now();
    const std::string page = CurrentURL();
    m_redirectTarget.clear();
    int headerAttempts = 0;
    int sourceAttempts = 0;
    m_hostPausesOfPage = 0;
    const bool headersAccepted = HeaderPhase(headerAttempts, sourceAttempts);
    if (m_timeoutAbort)
        return;
    // A stop that came during a pause the host asked for leaves the page there.
    if (headersAccepted && !StopRequested())
        SourcePhase(headerAttempts, sourceAttempts);
    const std::int32_t pageTime = RecordPageTime();
    if (m_workSettings.CheckCollectedLinks)
        KeepPageStatus(page, pageTime);
    const bool analysable = !m_source.empty() && !m_errorFlag && !StopRequested();
    if (analysable)
        AnalysePage();
    ClassifyFoundLinks();
    if (!m_source.empty() && !m_errorFlag && !StopRequested()) {
        std::int32_t sites = 0;
        std::int32_t pages = 0;
        std::int32_t items = 0;
        {
            std::lock_guard guard(m_stateLock);
            sites = m_sitesDetected - sitesBefore;
            pages = m_pagesQueued - pagesBefore;
            items = m_itemsFound - itemsBefore;
        }
        LogSummary(CurrentURL() + FormatText(MessageText(511), {std::int64_t{sites}, std::int64_t{pages},
                                                                std::int64_t{items}}));
    }
    std::lock_guard guard(m_stateLock);
    if (!m_followingRedirect)
        ++m_pagesVisited;
    m_followingRedirect = false;
}

bool TSiteWalker::BeginAttempt(int totalAttempts)
{
    m_attemptFinal = totalAttempts > m_attemptBudget.load();
    m_retryRequest = false;
    m_uncountedRetry = false;
    return m_attemptFinal;
}

bool TSiteWalker::HeaderPhase(int &headerAttempts, int sourceAttempts)
{
    while (true) {
        m_redirected = m_refused = m_got4xx = m_slow = false;
        ++headerAttempts;
        BeginAttempt(headerAttempts + sourceAttempts);
        LogDetail(CurrentURL() + (headerAttempts == 1 ? MessageText(508)
                                                      : FormatText(MessageText(509), {std::int64_t{headerAttempts}})));
        const bool fetched = Fetch(true);
        if (m_retryRequest && !StopRequested()) {
            if (m_uncountedRetry)
                --headerAttempts;
            continue;
        }
        if (!fetched)
            return true;
        const THttpResponse &response = m_lastResponse;
        // Without an answer (a time-out, a refused connection) there is no
        // status, length or media type to judge.
        const bool answered = response.code > 0;
        if (answered && response.code / 100 == 4) {
            m_source.clear();
            m_errorFlag = true;
            m_got4xx = true;
            return false;
        }
        const std::string current = CurrentURL();
        if (current != m_requestedURL && !current.empty()) {
            m_source.clear();
            HandleRedirect(false);
            m_redirected = true;
            return false;
        }
        if (answered && m_workSettings.ScannerLimitSize &&
            response.contentLength > static_cast<std::int64_t>(m_workSettings.ScannerMaxSize) * 1024) {
            m_source.clear();
            LogDetail(CurrentURL() + MessageText(517));
            m_refused = true;
            return false;
        }
        if (answered && m_workSettings.ScannerLimitMimeType && !IsAcceptedMimeType(response.contentType) &&
            !IsFetchedStyleSheet()) {
            m_source.clear();
            LogDetail(CurrentURL() + MessageText(518));
            m_refused = true;
            return false;
        }
        if (m_timeoutKind != 0) {
            if (!m_workSettings.SiteSlow) {
                m_timeoutAbort = true;
                return false;
            }
            if (m_workSettings.SiteSlowAdapt)
                AdaptTimeouts();
            m_slow = true;
            return false;
        }
        return true;
    }
}

void TSiteWalker::SourcePhase(int headerAttempts, int &sourceAttempts)
{
    while (true) {
        ++sourceAttempts;
        BeginAttempt(headerAttempts + sourceAttempts);
        LogDetail(CurrentURL() + (sourceAttempts == 1 ? MessageText(513)
                                                      : FormatText(MessageText(514), {std::int64_t{sourceAttempts}})));
        const bool fetched = Fetch(false);
        if (m_retryRequest && !StopRequested()) {
            if (m_uncountedRetry)
                --sourceAttempts;
            continue;
        }
        if (!fetched)
            return;
        if (m_lastResponse.bodyOverLimit) {
            m_source.clear();
            LogDetail(CurrentURL() + MessageText(517));
            m_refused = true;
            return;
        }
        const std::string current = CurrentURL();
        if (current != m_requestedURL && !current.empty()) {
            HandleRedirect(false);
            m_redirected = true;
        }
        return;
    }
}

bool TSiteWalker::Fetch(bool headersOnly)
{
    m_timeoutKind = 0;
    m_requestedURL = CurrentURL();
    bool result = true;
    THttpAgent *client = nullptr;
    {
        std::lock_guard guard(m_clientLock);
        client = m_httpClient.get();
    }
    if (!headersOnly)
        std::string().swap(m_source);  // the last page's memory goes before the next one comes
    m_lastResponse = headersOnly ? client->Head(m_requestedURL) : client->Get(m_requestedURL);
    THttpResponse &response = m_lastResponse;
    if (!headersOnly && response.error == THttpError::None && !response.bodyOverLimit)
        m_source = std::move(response.body);  // the page is held once
    std::string().swap(response.body);

    const std::string current = CurrentURL();
    const bool redirected = current != m_requestedURL && !current.empty();
    // A retry repeats the request of the page being walked. Once a redirect
    // changed the address, the target is the frontier's to handle, not a
    // second attempt's.
    // The host's pause comes before any other attempt.
    const THostPause hostPause = redirected ? THostPause::None : PauseAskedBy(response);
    if (hostPause == THostPause::Uncounted && !StopRequested()) {
        m_retryRequest = true;
        m_uncountedRetry = true;
        m_errorFlag = false;
        return true;
    }
    // A server that asks for a pause has not failed: its answer is worth
    // another attempt as a 503 is.
    const bool retry = (response.transient || hostPause == THostPause::BackedOff) && !m_attemptFinal &&
                       !StopRequested() && !redirected;
    const std::string errorLine =
        MessageText(510) + "\"" + HttpErrorName(response.error) + " : " + response.errorMessage + "\"";
    auto statusDetail = [&] {
        std::lock_guard guard(m_stateLock);
        m_statusText = m_workSettings.ExtendedErrors ? " (" + response.errorMessage + ")" : std::string();
    };
    switch (response.error) {
    case THttpError::None:
        break;
    case THttpError::Protocol:
        LogDetail(m_requestedURL + errorLine);
        break;
    case THttpError::ReadTimeout:
    case THttpError::ConnectTimeout:
        m_timeoutKind = response.error == THttpError::ReadTimeout ? 1 : 2;
        m_errorFlag = true;
        LogDetail(m_requestedURL + errorLine);
        statusDetail();
        break;
    case THttpError::PeerClosed:
    case THttpError::Other: {
        m_source = response.statusText;
        bool handedToFrontier = false;
        if (response.error != THttpError::PeerClosed) {
            if (redirected) {
                HandleRedirect(true);
                m_attemptFinal = false;
                result = false;
                handedToFrontier = true;
            } else {
                BuildHttpClient();
            }
        }
        LogDetail(m_requestedURL + errorLine);
        // Unless another attempt follows, the page failed as on a final attempt.
        if (handedToFrontier || retry) {
            m_errorFlag = false;
        } else {
            statusDetail();
            m_errorFlag = true;
        }
        break;
    }
    }
    if (retry && result) {
        // This attempt does not count against the page: another one follows.
        m_retryRequest = true;
        m_errorFlag = false;
        m_timeoutKind = 0;
    }
    return result;
}

namespace {

// Why a fetch got no answer, as a link status says it.
TLinkFailure FailureOf(const THttpResponse &response)
{
    if (response.code > 0)
        return TLinkFailure::None;
    // A stop or an answer that could not be read leaves no finer kind.
    return response.failure == THttpFailure::None ? TLinkFailure::Other : LinkFailureOf(response.failure);
}

} // namespace

void TSiteWalker::KeepPageStatus(const std::string &page, std::int32_t milliseconds)
{
    // A stop cuts the request short: what it left says nothing of the page.
    if (StopRequested() || page.empty())
        return;
    const THttpResponse &response = m_lastResponse;
    TLinkStatus status;
    status.state = TLinkCheckState::Checked;
    status.walked = true;
    status.code = static_cast<std::uint16_t>(std::clamp(response.code, 0, 999));
    status.failure = FailureOf(response);
    status.responseMs = static_cast<std::uint32_t>(std::max(0, milliseconds));
    status.contentLength = response.contentLength;
    status.contentType = response.contentType.substr(0, response.contentType.find(';'));
    while (!status.contentType.empty() && status.contentType.back() == ' ')
        status.contentType.pop_back();
    if (m_redirected && !m_redirectTarget.empty()) {
        // The walker follows a redirect as a page of its own: one hop here.
        status.finalURL = m_redirectTarget;
        status.hops = 1;
    }
    m_pendingPageStatuses.emplace_back(page, std::move(status));
}

std::int32_t TSiteWalker::RecordPageTime()
{
    const auto elapsed = m_clock.Now() - m_pageStart;
    auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
    milliseconds %= 86'400'000;  // whole days are dropped
    const auto time = static_cast<std::int32_t>(milliseconds);
    std::lock_guard guard(m_stateLock);
    m_minTime = std::min(m_minTime, time);
    m_maxTime = std::max(m_maxTime, time);
    const double average = (static_cast<double>(time) + static_cast<double>(m_avgTime) * m_timedPages) /
                           static_cast<double>(m_timedPages + 1);
    m_avgTime = static_cast<std::int32_t>(average);
    ++m_timedPages;
    return time;
}

std::uint8_t TSiteWalker::FinalStatus() const
{
    std::uint8_t status = kStatusTerminated;
    if (m_firstPage) {
        if (m_source.empty())
            status = kStatusUnknown;
        if (m_errorFlag)
            status = kStatusNoResponse;
        if (m_got4xx)
            status = kStatusHeaderError;
        if (m_redirected)
            status = kStatusRedirected;
        if (m_refused)
            status = kStatusRootMedia;
        if (!m_pageAccepted)
            status = kStatusWalkerRules;
        if (m_blacklisted)
            status = kStatusBlackListed;
        if (m_robotsRefused)
            status = kStatusForbidden;
    }
    if (m_hostAskedTooLong)
        status = kStatusTerminated;
    return status;
}

void TSiteWalker::EndWalk()
{
    SetStatus(m_finalStatus);
    try {
        PublishState();
        m_walkActive = false;
        if (m_logLevel == 2)
            Log(MessageText(506) + CurrentURL());
        FlushLog();
        if (!m_pendingPageStatuses.empty())
            RunOnGuiThread(nullptr);  // the last pages' statuses
    } catch (...) {
        m_walkActive = false;
    }
    {
        std::lock_guard guard(m_clientLock);
        m_httpClient.reset();
    }
    m_frontier.Clear();
    {
        std::lock_guard guard(m_stateLock);
        m_foundLinks.Release();
    }
    m_source.clear();
    m_source.shrink_to_fit();
    // The site and this walker hold each other: let go also when detached, or
    // both outlive the session (the site only forgets a walker that is still this one).
    m_site.ClearWalker(this);
}

void TSiteWalker::PublishState()
{
    std::uint8_t status = 0;
    std::string url;
    {
        std::lock_guard guard(m_stateLock);
        if (m_status == m_publishedStatus && m_currentURL == m_publishedURL)
            return;
        m_publishedStatus = m_status;
        m_publishedURL = m_currentURL;
        status = m_status;
        url = m_currentURL;
    }
    RunOnGuiThread([this, status, url] {
        TSiteItem &site = m_site;
        {
            std::lock_guard guard(m_stateLock);
            site.Status = status;
            site.StatusText = m_statusText;
            site.SitesDetected = m_sitesDetected;
            site.PagesQueued = m_pagesQueued;
            site.PagesVisited = m_pagesVisited;
            site.ItemsFound = m_itemsFound;
            site.PagesRefused = m_pagesRefused;
            site.PagesRobotsRefused = m_pagesRobotsRefused;
            site.SpareCount = m_spareCount;
            site.LinksIgnored = m_linksIgnored;
            site.MinTime = m_minTime;
            site.MaxTime = m_maxTime;
            site.AvgTime = m_avgTime;
        }
        if (site.ListItem)
            site.ListItem->ShowSite(SiteRowCells(site, url, true), status);
    });
}

void TSiteWalker::RunOnGuiThread(const std::function<void()> &work)
{
    if (m_detached)
        return;
    std::vector<std::string> pending;
    {
        std::lock_guard guard(m_stateLock);
        pending.swap(m_pendingLog);
    }
    std::vector<std::pair<std::string, TLinkStatus>> statuses;
    statuses.swap(m_pendingPageStatuses);
    m_host.GuiSync().RunAndWait([&] {
        if (m_detached)
            return;  // let go while this call waited its turn
        if (!pending.empty())
            m_host.AppendLog(pending);
        for (const auto &[page, status] : statuses)
            m_host.NotePageStatus(page, status);
        if (work)
            work();
    });
}

void TSiteWalker::FlushLog()
{
    bool empty = true;
    {
        std::lock_guard guard(m_stateLock);
        empty = m_pendingLog.empty();
    }
    if (!empty)
        RunOnGuiThread(nullptr);
}

void TSiteWalker::Log(const std::string &text)
{
    if (m_detached)
        return;
    if (m_host.GuiSync().IsGuiThread()) {
        m_host.AppendLog({text});
        return;
    }
    std::lock_guard guard(m_stateLock);
    m_pendingLog.push_back(text);
}

void TSiteWalker::LogDetail(const std::string &text)
{
    if (!StopRequested() && m_logLevel == 2)
        Log(text);
}

void TSiteWalker::LogSummary(const std::string &text)
{
    if (!StopRequested() && (m_logLevel == 1 || m_logLevel == 2))
        Log(text);
}

} // namespace skiffmark
