// The walker's thread body: its start, the walk from page to page, its stop
// and its final status.
#include "core/crawl/SiteWalker.h"

#include "core/config/Options.h"
#include "core/crawl/LinkChecker.h"
#include "core/crawl/SiteStatus.h"
#include "core/crawl/WalkerHost.h"
#include "core/i18n/Messages.h"
#include "core/platform/GuiLoop.h"
#include "core/platform/Thread.h"
#include "core/regex/Regex.h"
#include "core/rules/ManagedRegEx.h"
#include "core/rules/RuleLists.h"
#include "core/text/Format.h"

#include <algorithm>
#include <condition_variable>
#include <system_error>

namespace skiffmark {

namespace {

// Walker threads still running, so that a shutdown can wait for them.
std::mutex g_threadsLock;
// Notified each time a walker thread ends or fails to start, waking WaitForAllThreads to test the
// count again.
std::condition_variable g_threadsDone;
// Raised in Create before the thread starts and lowered when Execute returns or the start fails,
// so a wait begun in between already counts the thread.
int g_runningThreads = 0;

// AfterStackOverflow asks for recycling only while the raised stack factor stays below this; a
// site at factor 39 that overflows again rises to 40 and ends unknown.
constexpr int kStackOverflowLimit = 40;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr std::size_t kStackScale = 4;  // instrumented code needs more stack
#else
constexpr std::size_t kStackScale = 1;
#endif
// Below this a page analysis could overflow the real stack, which no handler survives.
constexpr std::size_t kMinimumStack = 1024 * 1024;

}  // namespace

// Runs on the creating thread and marks the site walking at once; the work and base settings start
// as equal clones, and AdaptTimeouts later lengthens the work copy against the untouched base.
TSiteWalker::TSiteWalker(std::shared_ptr<TSiteItem> site, const TSiteWalkerStart &start, TWalkerHost &host,
                         const TOptions &options)
    : m_sitePointer(std::move(site)), m_site(*m_sitePointer), m_host(host), m_options(options),
      m_workSettings(m_site.Capabilities.Clone()), m_baseSettings(m_site.Capabilities.Clone()), m_proxy(start.proxy),
      m_clock(start.clock ? *start.clock : SteadyClock()), m_agentFactory(start.agentFactory), m_level(m_site.Level),
      m_booster(start.booster), m_logLevel(start.logLevel), m_affinityMask(start.affinityMask)
{
    m_scriptedLinkRules = CurrentScriptedLinkRules();
    m_site.Status = kStatusWalking;
    m_status = m_site.Status;
    m_statusText = m_site.StatusText;
    m_currentURL = m_site.URL;
    // Depths of queued pages are measured from this URI, and the client's https setting is read
    // from its protocol.
    m_rootURI = ParseURI(m_currentURL);
    m_startURL = m_site.URL;
}

TSiteWalker::~TSiteWalker() = default;

std::shared_ptr<TSiteWalker> TSiteWalker::Create(const std::shared_ptr<TSiteItem> &site, const TSiteWalkerStart &start,
                                                 TWalkerHost &host, const TOptions &options, std::string &threadError)
{
    // Built with new because the constructor is private; the shared pointer is what the thread
    // lambda and Execute's shared_from_this rely on.
    std::shared_ptr<TSiteWalker> walker(new TSiteWalker(site, start, host, options));
    // The start page enters the frontier by the same rules as every other page.
    walker->QueuePage(walker->m_rootURI, walker->CurrentURL(), std::string_view());
    walker->m_firstPage = true;
    // The client exists before the thread starts, so a Detach that comes before the thread runs
    // already has a client to cut.
    walker->BuildHttpClient();
    walker->m_followingRedirect = false;
    // Attempts allowed per page; CutOff sets it to -1 to end them.
    walker->m_attemptBudget = walker->m_workSettings.AgentRetry;

    TThreadOptions threadOptions;
    threadOptions.idlePriority = true;
    threadOptions.affinityMask = start.affinityMask;
    // Only with the booster is a stack size set, otherwise the platform default stays; a factor
    // below 1 counts as 1. Example: factor 3 gives 393180 bytes, under the floor, so 1048576
    // (times 4 under sanitizers); factor 10 gives 1310600.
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
            // The count drops only after Execute, EndWalk included, has returned.
            std::lock_guard guard(g_threadsLock);
            --g_runningThreads;
            g_threadsDone.notify_all();
        },
        threadOptions, threadError);
    // No thread will lower the count raised above, so it is undone here and waiters are woken.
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
    // The predicate form returns the predicate's value when it gives up, so false means the
    // timeout passed with walkers still running; a zero timeout just tests the count.
    return g_threadsDone.wait_for(guard, timeout, [] { return g_runningThreads == 0; });
}

std::string TSiteWalker::CurrentURL() const
{
    // The GUI thread and the HTTP callbacks read and change the current URL, so it is copied out
    // under m_stateLock.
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
    // Nothing to cut when a stop was already asked for or no walk is under way, whether Execute
    // has not yet begun or EndWalk has ended it; Detach, unlike this, always cuts.
    if (StopRequested() || !m_walkActive)
        return;
    CutOff();
}

void TSiteWalker::Detach()
{
    // Set before the cut so that an Execute not yet running skips attaching the walker to the
    // site.
    m_detached = true;
    CutOff();
}

void TSiteWalker::CutOff()
{
    // Flags first: the aborted request wakes the walker, which must already see them.
    m_attemptBudget = -1;
    // Makes Execute report the walk as canceled, and makes BuildHttpClient stop any client it
    // builds afterwards.
    m_forcedStop = true;
    RequestStop();
    // The client lock keeps the client from being replaced or freed while it is stopped.
    std::lock_guard guard(m_clientLock);
    if (m_httpClient)
        m_httpClient->ForceStop();
}

void TSiteWalker::Execute()
{
    // Regex work on this thread uses the site's stack factor, the same one that sized the stack in
    // Create.
    SetRegexStackFactor(m_site.StackFactor.load());
    std::uint8_t status = kStatusTerminated;
    try {
        m_workSettings.RefreshAgentSettings(m_options);
        if (!m_detached)
            m_site.SetWalker(shared_from_this());
        // From here ForceStop may act.
        m_walkActive = true;
        Walk();
        status = FinalStatus();
    } catch (const ERuleError &error) {
        Log(CurrentURL() + MessageText(Msg::LogError) + "\"RuleError : " + error.what() + "\"");
        status = kStatusUnknown;
        // An exhausted stack may turn the walk into a recycled one instead of unknown.
        if (error.StackExhausted())
            status = AfterStackOverflow();
    } catch (const ERegexLimit &error) {
        Log(CurrentURL() + MessageText(Msg::LogError) + "\"RegexLimit : " + error.what() + "\"");
        status = kStatusUnknown;
        if (error.StackExhausted())
            status = AfterStackOverflow();
    } catch (const std::system_error &error) {
        // Caught before std::exception, from which std::system_error derives; the generic branch
        // would otherwise take it.
        Log(CurrentURL() + MessageText(Msg::LogError) + "\"ThreadError : " + error.what() + "\"");
        status = kStatusThreadFailure;
    } catch (const std::exception &error) {
        Log(CurrentURL() + MessageText(Msg::LogError) + "\"Failure : " + error.what() + "\"");
        status = kStatusUnknown;
    } catch (...) {
        status = kStatusUnknown;
    }
    // A forced stop overrides whatever the walk or an exception gave, and a time-out overrides
    // even that.
    if (m_forcedStop)
        status = kStatusCanceled;
    if (m_timeoutAbort)
        status = kStatusTimeOut;
    m_finalStatus = status;
    // Asked again so that QueueLink, ReportSite and the rest refuse new work even after an
    // exception ended the walk.
    RequestStop();
    EndWalk();
}

std::uint8_t TSiteWalker::AfterStackOverflow()
{
    // Walked again with a larger stack, up to a point.
    const int factor = ++m_site.StackFactor;
    // Without the booster the stack never grows, so recycling could not help. Example: factor 5
    // rises to 6, below 40, so the site is recycled and a later Create sizes its stack from factor
    // 6.
    return m_booster && factor < kStackOverflowLimit ? kStatusRecycling : kStatusUnknown;
}

void TSiteWalker::LogRulesThatGaveUp(const std::vector<TRuleGaveUp> &rules)
{
    for (const auto &rule : rules) {
        LogDetail(CurrentURL() + MessageText(Msg::LogError) + "\"RuleLimit : rule \"" + rule.ruleName +
                  "\": " + rule.engineMessage + ", taken as not matching\"");
    }
}

void TSiteWalker::Walk()
{
    PublishState();
    // m_page starts clean, as FinalStatus reads it even when no page was fetched.
    m_page.failed = false;
    m_page.blacklisted = false;
    m_page.accepted = true;
    if (m_workSettings.SitemapUse)
        TakeSitemaps();
    while (!StopRequested()) {
        {
            std::lock_guard guard(m_stateLock);
            // Links found on the previous page are dropped before the next; the GUI thread may
            // record into them too, hence the lock.
            m_foundLinks.Release();
        }
        std::string url;
        // An empty frontier ends the walk by requesting the stop that the loop condition tests.
        if (!m_frontier.PopNextPage(url)) {
            RequestStop();
            continue;
        }
        SetCurrentURL(url);
        PublishState();
        if (m_workSettings.WalkerUseBlackList) {
            std::vector<TRuleGaveUp> gaveUp;
            // A blacklisted page is neither checked against robots.txt nor fetched, but unlike a
            // refused one it still gets the pause between pages.
            m_page.blacklisted = Matches(url, RuleList(TRuleListId::BlackList), &gaveUp);
            LogRulesThatGaveUp(gaveUp);
        }
        m_page.robotsRefused = false;
        if (!m_page.blacklisted && !RobotsLetThrough(url)) {
            // Nothing was asked of the host: no pause is owed to it.
            m_page.robotsRefused = true;
            FlushLog();
            continue;
        }
        if (!m_page.blacklisted)
            PageCycle();
        FlushLog();
        // A time-out ends the walk at once, without the pause.
        if (m_timeoutAbort)
            break;
        // Returns at once when the frontier is empty or a stop is asked for.
        Pause();
    }
}

std::uint8_t TSiteWalker::FinalStatus() const
{
    std::uint8_t status = kStatusTerminated;
    // Only a walk that never got past its first page takes its status from that page, told whether
    // any source arrived; any other ends terminated.
    if (m_firstPage)
        status = FirstPageStatus(m_page, m_source.empty());
    // A host that asked for too long a pause ends the walk terminated even on its first page.
    if (m_hostAskedTooLong)
        status = kStatusTerminated;
    return status;
}

void TSiteWalker::EndWalk()
{
    // Set before publishing so that the row shows the final status.
    SetStatus(m_finalStatus);
    try {
        PublishState();
        m_walkActive = false;
        if (m_logLevel == 2)
            Log(MessageText(Msg::LogEnd) + CurrentURL());
        FlushLog();
        if (!m_pendingPageStatuses.empty())
            RunOnGuiThread(nullptr);  // the last pages' statuses
    } catch (...) {
        // Cleared even when publishing or logging throws, so ForceStop stays a no-op afterwards.
        m_walkActive = false;
    }
    {
        // Freed under the client lock so a concurrent CutOff never reaches a destroyed client.
        std::lock_guard guard(m_clientLock);
        m_httpClient.reset();
    }
    // The walker may live on in the site or the thread lambda for a while, so its large buffers
    // are let go now.
    m_frontier.Clear();
    {
        std::lock_guard guard(m_stateLock);
        m_foundLinks.Release();
    }
    // shrink_to_fit asks for the source's memory back, not only for it to be emptied.
    m_source.clear();
    m_source.shrink_to_fit();
    // The site and this walker hold each other: let go also when detached, or
    // both outlive the session (the site only forgets a walker that is still this one).
    m_site.ClearWalker(this);
}

}  // namespace skiffmark
