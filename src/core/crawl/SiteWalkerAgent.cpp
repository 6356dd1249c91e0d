// The walker's HTTP client, its callbacks, slow-site adaptation and the pause
// between two pages.
#include "core/crawl/AgentSettings.h"
#include "core/crawl/SiteStatus.h"
#include "core/crawl/SiteWalker.h"
#include "core/i18n/Messages.h"
#include "core/platform/Random.h"
#include "core/text/Format.h"
#include "core/text/StringUtil.h"

#include <algorithm>
#include <climits>

namespace skiffmark {

// The https choice follows the root URI, not the current page; a factory given at start replaces
// the default THttpClient.
void TSiteWalker::BuildHttpClient()
{
    THttpClientSettings client =
        HttpClientSettingsOf(m_workSettings, EqualsIgnoringCase(m_rootURI.Protocol, "https"), m_proxy, &m_clock);
    std::unique_ptr<THttpAgent> built = m_agentFactory ? m_agentFactory(std::move(client), this)
                                                       : std::make_unique<THttpClient>(std::move(client), this);
    // Built outside the lock and swapped in under it; the old client is destroyed while the lock
    // is held.
    std::lock_guard guard(m_clientLock);
    m_httpClient = std::move(built);
    // A cut-off that came before or during a rebuild also stops the new client, so a rebuild by
    // AdaptTimeouts or a redirect cannot revive a canceled walk.
    if (StopRequested() && m_forcedStop)
        m_httpClient->ForceStop();
}

// Each call lengthens both time-outs by half, capped at the base times SiteSlowAdaptMaxFactor: a
// 10000 ms base with factor 3 goes 15000, 22500, then 30000 and stays there.
void TSiteWalker::AdaptTimeouts()
{
    auto lengthen = [&](std::int32_t current, std::int32_t base) {
        const auto longer = static_cast<std::int64_t>(static_cast<double>(current) * 1.5);
        const std::int64_t limit = static_cast<std::int64_t>(base) * m_workSettings.SiteSlowAdaptMaxFactor;
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(std::min(longer, limit), INT32_MIN, INT32_MAX));
    };
    m_workSettings.TimeOutRead = lengthen(m_workSettings.TimeOutRead, m_baseSettings.TimeOutRead);
    m_workSettings.TimeOutConnect = lengthen(m_workSettings.TimeOutConnect, m_baseSettings.TimeOutConnect);
    // The client takes its time-outs when built, so it is rebuilt to use the new ones.
    BuildHttpClient();
}

bool TSiteWalker::OnRedirect(const std::string &target, int code)
{
    // Redirects of robots.txt and sitemap requests are logged and allowed without changing the
    // current page.
    if (m_askingRobots || m_askingSitemap) {
        LogDetail(CurrentURL() + FormatText(MessageText(Msg::LogRedirected), {target, std::int64_t{code}}));
        return true;
    }
    // When the site does not handle redirects the callback allows them silently and the current
    // URL stays as requested.
    if (!m_workSettings.AgentHandleRedirects)
        return true;
    LogDetail(CurrentURL() + FormatText(MessageText(Msg::LogRedirected), {target, std::int64_t{code}}));
    // HandleRedirect later resolves this URL against the requested one.
    SetCurrentURL(target);
    return RedirectMayBeFollowed(target);
}

void TSiteWalker::OnNewCookie(const std::string &path, const std::string &domain, const std::string &expires,
                              const std::string &value)
{
    LogDetail(CurrentURL() + FormatText(MessageText(Msg::LogStoringCookie), {path, domain, expires, value}));
}

void TSiteWalker::OnCookiesRefused(std::size_t storedCookies)
{
    LogDetail(CurrentURL() + MessageText(Msg::LogError) + "\"CookieLimit : " + std::to_string(storedCookies) +
              " cookies stored, further cookies refused\"");
}

void TSiteWalker::OnFreshConnectionRetry(const std::string &url, const std::string &message)
{
    // The line begins with the URL given, not the current one.
    LogDetail(url + MessageText(Msg::LogError) + "\"ConnectionReused : " + message +
              "; asked again at once on a new connection\"");
}

void TSiteWalker::SleepUnlessStopped(int milliseconds)
{
    // Waiting log lines are written first so they don't wait out the whole pause.
    FlushLog();
    // The sleep ends early when m_stop is signalled.
    m_clock.Sleep(m_stop, std::chrono::milliseconds(milliseconds));
}

void TSiteWalker::Pause()
{
    if (!m_frontier.HasPendingPage() || StopRequested())
        return;
    const TSiteWalkerCapabilities &settings = m_workSettings;
    // With no pacing option at all, the row is still refreshed.
    if (!settings.AgentAdaptativeUse && !settings.AgentHumanBehaviour && settings.AgentSpeedFactor <= 0 &&
        !m_crawlDelay) {
        PublishState();
        return;
    }
    std::int64_t adaptive = 0;
    std::int32_t timedPages = 0;
    std::int32_t minTime = 0;
    std::int32_t avgTime = 0;
    {
        // Counters are copied under the lock, since the GUI thread reads them too.
        std::lock_guard guard(m_stateLock);
        timedPages = m_timedPages;
        minTime = m_counters.MinTime;
        avgTime = m_counters.AvgTime;
    }
    // A factor of 0 with the adaptive pause on would divide by zero: the term is left out.
    if (settings.AgentAdaptativeUse && timedPages > 1 && settings.AgentAdaptativeFactor != 0) {
        // Integer division: a page limit of 1000 and a factor of 100 give 10, so a 200 ms fastest
        // page and a 300 ms average make 2300 ms.
        adaptive = static_cast<std::int64_t>(settings.WalkerDefaultMaxPage / settings.AgentAdaptativeFactor) * minTime +
                   avgTime;
    }
    // The human term is a random wait plus 500 ms.
    const std::int64_t human = settings.AgentHumanBehaviour ? Random(settings.AgentHumanMaxWait) + 500 : 0;
    std::int64_t pause = human + static_cast<std::int64_t>(settings.AgentSpeedFactor) * 100 + adaptive;
    pause = std::clamp<std::int64_t>(pause, INT32_MIN, INT32_MAX);
    // Above AgentMaxPause the pause shrinks by random steps until it fits, so it lands at or below
    // the limit rather than being cut to it.
    while (pause > settings.AgentMaxPause)
        pause -= Random(500);
    // The host's own wish comes after the site's limit: it may only lengthen the pause.
    pause = PauseWithCrawlDelay(pause, m_crawlDelay);
    // A pause of zero or less skips both the sleep and the paused status.
    if (pause > 0) {
        SetStatus(kStatusPaused);
        PublishState();
        SleepUnlessStopped(static_cast<int>(pause));
        SetStatus(kStatusWalking);
    }
    PublishState();
}

}  // namespace skiffmark
