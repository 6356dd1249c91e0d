// Servers that ask for a pause: 429 and 503 with Retry-After pause the host
// for as long as asked (the request then asked again without counting as an
// attempt); without it, the host's pauses double from one second.
#include "core/crawl/RetryAfter.h"
#include "core/crawl/SiteStatus.h"
#include "core/crawl/SiteWalker.h"
#include "core/i18n/Messages.h"
#include "core/text/Format.h"

#include <algorithm>

namespace skiffmark {

namespace {

constexpr std::chrono::seconds kLongestHostPause{600};
constexpr int kLongestBackoffSeconds = 60;
// A server that asks for a pause again and again would hold the walk on one
// page forever: past this many, its pauses are backed off and counted.
constexpr int kUncountedPausesPerPage = 10;

bool AsksForPause(int code)
{
    return code == 429 || code == 503;
}

}  // namespace

TSiteWalker::THostPause TSiteWalker::PauseAskedBy(const THttpResponse &response)
{
    const std::string host = RobotsFileURLOf(m_requestedURL);
    if (!AsksForPause(response.code)) {
        if (response.code >= 200 && response.code < 400)
            m_hostBackoff.erase(host);
        return THostPause::None;
    }
    const std::int64_t code = response.code;
    const auto asked = response.retryAfter.empty()
                           ? std::nullopt
                           : ParseRetryAfter(response.retryAfter, response.date, std::chrono::system_clock::now());
    if (asked && *asked > kLongestHostPause) {
        Log(m_requestedURL +
            FormatText(MessageText(Msg::LogRetryAfterTooLong), {std::int64_t{asked->count()}, code, response.retryAfter,
                                                                std::int64_t{kLongestHostPause.count()}}));
        m_hostAskedTooLong = true;
        RequestStop();
        return THostPause::TooLong;
    }
    if (asked && m_page.hostPauses < kUncountedPausesPerPage) {
        ++m_page.hostPauses;
        LogSummary(m_requestedURL + FormatText(MessageText(Msg::LogRetryAfterPause),
                                               {std::int64_t{asked->count()}, code, response.retryAfter}));
        WaitForHost(*asked);
        return THostPause::Uncounted;
    }
    int &next = m_hostBackoff.try_emplace(host, 1).first->second;
    const int pause = next;
    next = std::min(next * 2, kLongestBackoffSeconds);
    LogSummary(m_requestedURL + FormatText(MessageText(Msg::LogRetryAfterMissing), {code, std::int64_t{pause}}));
    // Owed before the next request to the host: none may follow.
    if (!m_page.lastAttempt || m_frontier.HasPendingPage())
        WaitForHost(std::chrono::seconds(pause));
    return THostPause::BackedOff;
}

bool TSiteWalker::WaitForHost(std::chrono::seconds pause)
{
    if (StopRequested())
        return false;
    SetStatus(kStatusWaitingForHost);
    PublishState();
    FlushLog();
    const bool stopped = m_clock.Sleep(m_stop, pause);
    SetStatus(kStatusWalking);
    PublishState();
    return !stopped;
}

}  // namespace skiffmark
