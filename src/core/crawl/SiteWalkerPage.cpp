// The walk of one page: its header and source attempts, the fetch, the
// page's time and the status kept for its link.
#include "core/crawl/SiteWalker.h"

#include "core/crawl/LinkChecker.h"
#include "core/i18n/Messages.h"
#include "core/rules/RuleLists.h"
#include "core/text/Format.h"

#include <algorithm>

namespace skiffmark {

void TSiteWalker::PageCycle()
{
    std::int32_t sitesBefore = 0;
    std::int32_t pagesBefore = 0;
    std::int32_t itemsBefore = 0;
    {
        std::lock_guard guard(m_stateLock);
        sitesBefore = m_counters.SitesDetected;
        pagesBefore = m_counters.PagesQueued;
        itemsBefore = m_counters.ItemsFound;
    }
    if (m_firstPage) {
        PublishState();
        LogDetail(MessageText(Msg::LogBegin) + CurrentURL());
    }
    m_page.BeginPage(m_clock.Now());
    const std::string page = CurrentURL();
    int headerAttempts = 0;
    int sourceAttempts = 0;
    const bool headersAccepted = HeaderPhase(headerAttempts, sourceAttempts);
    if (m_timeoutAbort)
        return;
    // A stop that came during a pause the host asked for leaves the page there.
    if (headersAccepted && !StopRequested())
        SourcePhase(headerAttempts, sourceAttempts);
    const std::int32_t pageTime = RecordPageTime();
    if (m_workSettings.CheckCollectedLinks)
        KeepPageStatus(page, pageTime);
    const bool analysable = !m_source.empty() && !m_page.failed && !StopRequested();
    if (analysable)
        AnalysePage();
    ClassifyFoundLinks();
    if (!m_source.empty() && !m_page.failed && !StopRequested()) {
        std::int32_t sites = 0;
        std::int32_t pages = 0;
        std::int32_t items = 0;
        {
            std::lock_guard guard(m_stateLock);
            sites = m_counters.SitesDetected - sitesBefore;
            pages = m_counters.PagesQueued - pagesBefore;
            items = m_counters.ItemsFound - itemsBefore;
        }
        LogSummary(CurrentURL() + FormatText(MessageText(Msg::LogScannedCounts),
                                             {std::int64_t{sites}, std::int64_t{pages}, std::int64_t{items}}));
    }
    std::lock_guard guard(m_stateLock);
    if (!m_followingRedirect)
        ++m_counters.PagesVisited;
    m_followingRedirect = false;
}

bool TSiteWalker::BeginAttempt(int totalAttempts)
{
    return m_page.BeginAttempt(totalAttempts > m_attemptBudget.load());
}

bool TSiteWalker::HeaderPhase(int &headerAttempts, int sourceAttempts)
{
    while (true) {
        m_page.BeginHeaderAttempt();
        ++headerAttempts;
        BeginAttempt(headerAttempts + sourceAttempts);
        LogDetail(CurrentURL() + (headerAttempts == 1 ? MessageText(Msg::LogHeaderAcquisition)
                                                      : FormatText(MessageText(Msg::LogHeaderAcquisitionTry),
                                                                   {std::int64_t{headerAttempts}})));
        const bool fetched = Fetch(true);
        if (m_page.retry && !StopRequested()) {
            if (m_page.uncounted)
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
            m_page.failed = true;
            m_page.got4xx = true;
            return false;
        }
        const std::string current = CurrentURL();
        if (current != m_requestedURL && !current.empty()) {
            m_source.clear();
            HandleRedirect(false);
            m_page.redirected = true;
            return false;
        }
        if (answered && m_workSettings.ScannerLimitSize &&
            response.contentLength > static_cast<std::int64_t>(m_workSettings.ScannerMaxSize) * 1024) {
            m_source.clear();
            LogDetail(CurrentURL() + MessageText(Msg::LogMediaTooLarge));
            m_page.refused = true;
            return false;
        }
        if (answered && m_workSettings.ScannerLimitMimeType && !IsAcceptedMimeType(response.contentType) &&
            !IsFetchedStyleSheet()) {
            m_source.clear();
            LogDetail(CurrentURL() + MessageText(Msg::LogMediaTypeForbidden));
            m_page.refused = true;
            return false;
        }
        if (m_page.timeoutKind != 0) {
            if (!m_workSettings.SiteSlow) {
                m_timeoutAbort = true;
                return false;
            }
            if (m_workSettings.SiteSlowAdapt)
                AdaptTimeouts();
            m_page.slow = true;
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
        LogDetail(CurrentURL() + (sourceAttempts == 1 ? MessageText(Msg::LogSourceAcquisition)
                                                      : FormatText(MessageText(Msg::LogSourceAcquisitionTry),
                                                                   {std::int64_t{sourceAttempts}})));
        const bool fetched = Fetch(false);
        if (m_page.retry && !StopRequested()) {
            if (m_page.uncounted)
                --sourceAttempts;
            continue;
        }
        if (!fetched)
            return;
        if (m_lastResponse.bodyOverLimit) {
            m_source.clear();
            LogDetail(CurrentURL() + MessageText(Msg::LogMediaTooLarge));
            m_page.refused = true;
            return;
        }
        const std::string current = CurrentURL();
        if (current != m_requestedURL && !current.empty()) {
            HandleRedirect(false);
            m_page.redirected = true;
        }
        return;
    }
}

bool TSiteWalker::Fetch(bool headersOnly)
{
    m_page.timeoutKind = 0;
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
        m_page.retry = true;
        m_page.uncounted = true;
        m_page.failed = false;
        return true;
    }
    // A server that asks for a pause has not failed: its answer is worth
    // another attempt as a 503 is.
    const bool retry = (response.transient || hostPause == THostPause::BackedOff) && !m_page.lastAttempt &&
                       !StopRequested() && !redirected;
    const std::string errorLine =
        MessageText(Msg::LogError) + "\"" + HttpErrorName(response.error) + " : " + response.errorMessage + "\"";
    auto statusDetail = [&] {
        std::lock_guard guard(m_stateLock);
        m_statusText = m_workSettings.ExtendedErrors ? " (" + response.errorMessage + ")" : std::string();
    };
    switch (response.error) {
    case THttpError::None: break;
    case THttpError::Protocol: LogDetail(m_requestedURL + errorLine); break;
    case THttpError::ReadTimeout:
    case THttpError::ConnectTimeout:
        m_page.timeoutKind = response.error == THttpError::ReadTimeout ? 1 : 2;
        m_page.failed = true;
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
                m_page.lastAttempt = false;
                result = false;
                handedToFrontier = true;
            } else {
                BuildHttpClient();
            }
        }
        LogDetail(m_requestedURL + errorLine);
        // Unless another attempt follows, the page failed as on a final attempt.
        if (handedToFrontier || retry) {
            m_page.failed = false;
        } else {
            statusDetail();
            m_page.failed = true;
        }
        break;
    }
    }
    if (retry && result) {
        // This attempt does not count against the page: another one follows.
        m_page.retry = true;
        m_page.failed = false;
        m_page.timeoutKind = 0;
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

}  // namespace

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
    if (m_page.redirected && !m_page.redirectTarget.empty()) {
        // The walker follows a redirect as a page of its own: one hop here.
        status.finalURL = m_page.redirectTarget;
        status.hops = 1;
    }
    m_pendingPageStatuses.emplace_back(page, std::move(status));
}

std::int32_t TSiteWalker::RecordPageTime()
{
    const auto elapsed = m_clock.Now() - m_page.start;
    auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
    milliseconds %= 86'400'000;  // whole days are dropped
    const auto time = static_cast<std::int32_t>(milliseconds);
    std::lock_guard guard(m_stateLock);
    m_counters.AddPageTime(time, m_timedPages);
    ++m_timedPages;
    return time;
}

}  // namespace skiffmark
