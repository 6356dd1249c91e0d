/*
 * Checks links with a pool of worker threads, each sending a HEAD per link. Submit queues each URL
 * under its origin. A host with queued links and a free per-host slot joins readyHosts, and
 * workers take one link at a time from the front of that queue. A worker waits out the host's
 * pacing, checks the link through an agent it keeps while the site settings stay the same, and
 * records an outcome that TakeOutcomes hands over. Workers start lazily, up to maxThreads. Stop
 * ends running requests, joins every worker and resets the queues so the checker can be used
 * again. controlLock serialises Submit and Stop; lock guards the rest.
 */
#include "core/crawl/LinkChecker.h"

#include "core/crawl/AgentSettings.h"
#include "core/crawl/URI.h"
#include "core/text/StringUtil.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>

namespace skiffmark {

namespace {

// "scheme://host:port", the port always written: what the per-host bound and
// the pacing count by. Empty for anything but an http or https address.
std::string OriginOf(const std::string &url)
{
    const TURI uri = TURI::Parse(url);
    const std::string scheme = ToLowerAscii(uri.Protocol);
    if ((scheme != "http" && scheme != "https") || uri.Host.empty())
        return {};
    const std::string port = uri.Port.empty() ? (scheme == "https" ? "443" : "80") : uri.Port;
    return scheme + "://" + ToLowerAscii(uri.Host) + ":" + port;
}

std::chrono::milliseconds PacingOf(const TSiteWalkerCapabilities &site)
{
    // The speed factor is taken as tenths of a second between starts on one origin: a factor of 3
    // gives 300 ms, and a negative factor gives none.
    return std::chrono::milliseconds(std::max<std::int64_t>(0, std::int64_t{site.AgentSpeedFactor} * 100));
}

// "text/html; charset=utf-8" gives "text/html".
std::string MediaTypeOf(const std::string &contentType)
{
    // Without a ';', find gives npos and the whole string is trimmed.
    return Trim(std::string_view(contentType).substr(0, contentType.find(';')));
}

// For URLs that are never sent: checked with the given failure, and every other field as
// TLinkStatus leaves it.
TLinkStatus Unchecked(TLinkFailure failure)
{
    TLinkStatus status;
    status.state = TLinkCheckState::Checked;
    status.failure = failure;
    return status;
}

// Counts the redirects one check follows; the rest of what a client tells is
// of no use to a check.
class TCheckEvents final : public THttpClientEvents {
public:
    // Every redirect is followed; the count becomes the status's hops.
    bool OnRedirect(const std::string &, int) override
    {
        ++hops;
        return true;
    }
    void OnNewCookie(const std::string &, const std::string &, const std::string &, const std::string &) override {}
    void OnCookiesRefused(std::size_t) override {}
    void OnFreshConnectionRetry(const std::string &, const std::string &) override {}

    int hops = 0;
};

}  // namespace

TLinkFailure LinkFailureOf(THttpFailure failure)
{
    switch (failure) {
    case THttpFailure::None: return TLinkFailure::None;
    case THttpFailure::Timeout: return TLinkFailure::Timeout;
    case THttpFailure::Refused: return TLinkFailure::Refused;
    case THttpFailure::Tls: return TLinkFailure::Tls;
    case THttpFailure::Dns: return TLinkFailure::Dns;
    case THttpFailure::TooManyRedirects: return TLinkFailure::TooManyRedirects;
    case THttpFailure::Other: return TLinkFailure::Other;
    }
    // Reached only for a value outside the enum's named cases.
    return TLinkFailure::Other;
}

struct TLinkChecker::TImpl {
    struct THost {
        std::deque<TLinkCheckRequest> queued;
        int running = 0;     // including those waiting for their pacing
        bool ready = false;  // in readyHosts
        // The first job of a host starts at once; later ones are paced from lastStart.
        bool started = false;
        TClock::TTimePoint lastStart{};
    };

    // A worker's agent, kept while the links come from the same site: its
    // connections stay open from one check to the next.
    struct TWorker {
        std::thread thread;
        TCheckEvents events;                // outlives the agent
        std::unique_ptr<THttpAgent> agent;  // replaced only under the lock, so that Stop can reach it
        // The site settings the agent was built from, compared by pointer in Check.
        std::shared_ptr<const TSiteWalkerCapabilities> agentSite;
    };

    struct TJob {
        TLinkCheckRequest request;
        std::string origin;
        TClock::TTimePoint start;
        // The signal of the current run, taken under the lock, since Stop replaces it.
        TStopSignal *stop = nullptr;
    };

    explicit TImpl(TLinkCheckerSettings settings_) : settings(std::move(settings_))
    {
        // Both limits are at least 1: with a per-host bound of 0 MarkReady would never mark a
        // host, and no link would ever be checked.
        settings.maxThreads = std::max(1, settings.maxThreads);
        settings.perHost = std::max(1, settings.perHost);
    }

    const TClock &Clock() const { return settings.clock ? *settings.clock : SteadyClock(); }

    void Submit(TLinkCheckRequest request);
    void Stop();
    void Work(TWorker &worker);
    bool TakeJob(TJob &job);
    TLinkStatus Check(TWorker &worker, const TLinkCheckRequest &request);
    void Finish(const TJob &job, const TLinkStatus *status);
    void MarkReady(const std::string &origin, THost &host);
    void AddWorkerIfNeeded();

    TLinkCheckerSettings settings;
    // Serialises Submit and Stop, so that nothing is queued while a stop clears the queues.
    std::mutex controlLock;
    mutable std::mutex lock;
    std::condition_variable workReady;
    std::unordered_map<std::string, THost> hosts;
    std::deque<std::string> readyHosts;  // with a link queued and a free slot, in turn
    std::deque<std::unique_ptr<TWorker>> workers;
    std::vector<TLinkCheckOutcome> outcomes;
    // Links queued or taken and not yet finished; idle counts workers blocked in TakeJob.
    std::size_t waiting = 0;
    std::size_t idle = 0;
    bool stopping = false;
    std::unique_ptr<TStopSignal> stop = std::make_unique<TStopSignal>();
};

void TLinkChecker::TImpl::MarkReady(const std::string &origin, THost &host)
{
    // A host sits in readyHosts at most once. After a job is taken it is marked again at the back,
    // so hosts take turns. For example, with perHost 2, host A is put behind a waiting host B
    // after each of its jobs is taken.
    if (host.ready || host.queued.empty() || host.running >= settings.perHost)
        return;
    host.ready = true;
    readyHosts.push_back(origin);
    workReady.notify_one();
    AddWorkerIfNeeded();
}

void TLinkChecker::TImpl::AddWorkerIfNeeded()
{
    // Never while stopping: Stop joins the workers it has without the lock.
    if (stopping || workers.size() >= static_cast<std::size_t>(settings.maxThreads) || idle >= readyHosts.size())
        return;
    workers.push_back(std::make_unique<TWorker>());
    TWorker &worker = *workers.back();
    // The worker lives on the heap behind its unique_ptr, so the reference the thread captures
    // stays valid as the deque grows.
    worker.thread = std::thread([this, &worker] { Work(worker); });
}

void TLinkChecker::TImpl::Submit(TLinkCheckRequest request)
{
    // controlLock is always taken before lock, in Submit as in Stop.
    std::lock_guard control(controlLock);
    std::string origin = OriginOf(request.url);
    std::lock_guard guard(lock);
    // Links that are not http or https, or that come without site settings, get an outcome at once
    // and are never counted in waiting.
    if (origin.empty() || !request.settings) {
        outcomes.push_back({std::move(request.url), Unchecked(TLinkFailure::Other)});
        return;
    }
    THost &host = hosts[origin];
    host.queued.push_back(std::move(request));
    ++waiting;
    MarkReady(origin, host);
}

bool TLinkChecker::TImpl::TakeJob(TJob &job)
{
    std::unique_lock guard(lock);
    // The wait counts as idle, so AddWorkerIfNeeded sees this worker while it waits.
    ++idle;
    workReady.wait(guard, [this] { return stopping || !readyHosts.empty(); });
    --idle;
    if (stopping)
        return false;
    job.origin = std::move(readyHosts.front());
    readyHosts.pop_front();
    THost &host = hosts[job.origin];
    host.ready = false;
    job.request = std::move(host.queued.front());
    host.queued.pop_front();
    ++host.running;
    // The pacing runs from one start to the next: a slot waits its turn, and
    // the next slot's turn is counted from this one.
    const TClock::TTimePoint now = Clock().Now();
    // With 300 ms pacing, a last start at 1000 and now at 1100, this job starts at 1300. The next
    // one starts no sooner than 1600, even if it is taken before this one has run.
    job.start = host.started ? std::max(now, host.lastStart + PacingOf(*job.request.settings)) : now;
    host.started = true;
    host.lastStart = job.start;
    job.stop = stop.get();
    // Another slot of the host may still be free.
    MarkReady(job.origin, host);
    return true;
}

void TLinkChecker::TImpl::Work(TWorker &worker)
{
    TJob job;
    while (TakeJob(job)) {
        const TClock::TTimePoint now = Clock().Now();
        // Rounding up keeps a job from starting before its turn. When Sleep returns true the job
        // ends with no outcome.
        if (job.start > now &&
            Clock().Sleep(*job.stop, std::chrono::ceil<std::chrono::milliseconds>(job.start - now))) {
            Finish(job, nullptr);
            continue;
        }
        const TLinkStatus status = Check(worker, job.request);
        Finish(job, &status);
    }
    std::lock_guard guard(lock);
    // Done under the lock because Stop reads each worker's agent under it.
    worker.agent.reset();  // its connections close with the thread's work
}

TLinkStatus TLinkChecker::TImpl::Check(TWorker &worker, const TLinkCheckRequest &request)
{
    // A new agent is built when the site settings differ or there is none. The old agent, swapped
    // into built, is destroyed when the block ends, after the lock is released.
    if (worker.agentSite != request.settings || !worker.agent) {
        THttpClientSettings client = HttpClientSettingsOf(*request.settings, true, settings.proxy, settings.clock);
        std::unique_ptr<THttpAgent> built = settings.agentFactory
                                                ? settings.agentFactory(std::move(client), &worker.events)
                                                : std::make_unique<THttpClient>(std::move(client), &worker.events);
        {
            std::lock_guard guard(lock);
            std::swap(worker.agent, built);
            // Stop may have run its ForceStop sweep before this agent was put in place, so the
            // agent is stopped here and the Head below returns at once.
            if (stopping)
                worker.agent->ForceStop();
        }
        worker.agentSite = request.settings;
    }
    worker.events.hops = 0;
    const TClock::TTimePoint started = Clock().Now();
    const THttpResponse response = worker.agent->Head(request.url);
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock().Now() - started).count();

    TLinkStatus status;
    status.state = TLinkCheckState::Checked;
    status.code = static_cast<std::uint16_t>(std::clamp(response.code, 0, 65535));
    // A failure the client reports wins. A response with no code and no failure still counts as
    // Other.
    if (response.failure != THttpFailure::None)
        status.failure = LinkFailureOf(response.failure);
    else if (response.code == 0)
        status.failure = TLinkFailure::Other;
    status.hops = static_cast<std::uint8_t>(std::clamp(worker.events.hops, 0, 255));
    status.responseMs =
        static_cast<std::uint32_t>(std::clamp<std::int64_t>(elapsed, 0, std::numeric_limits<std::uint32_t>::max()));
    status.contentLength = response.contentLength;
    status.contentType = MediaTypeOf(response.contentType);
    // finalURL is kept only when a redirect was followed.
    if (status.hops > 0)
        status.finalURL = response.finalURL;
    return status;
}

void TLinkChecker::TImpl::Finish(const TJob &job, const TLinkStatus *status)
{
    std::lock_guard guard(lock);
    // Once stopping, the counts are left alone; Stop resets them all. A null status records no
    // outcome.
    if (stopping)
        return;  // Stop clears the queues and the counts
    THost &host = hosts[job.origin];
    --host.running;
    --waiting;
    if (status)
        outcomes.push_back({job.request.url, *status});
    MarkReady(job.origin, host);
}

void TLinkChecker::TImpl::Stop()
{
    std::lock_guard control(controlLock);
    {
        std::lock_guard guard(lock);
        // Setting the flag and stopping the agents under one hold of the lock means an agent
        // swapped in later sees stopping in Check.
        stopping = true;
        stop->Request();
        for (const auto &worker : workers) {
            if (worker->agent)
                worker->agent->ForceStop();
        }
    }
    // Wakes every worker blocked in TakeJob so it can leave.
    workReady.notify_all();
    // The join is done without the lock, because workers need it to finish their last job.
    for (const auto &worker : workers)
        worker->thread.join();
    std::lock_guard guard(lock);
    workers.clear();
    hosts.clear();
    readyHosts.clear();
    waiting = 0;
    idle = 0;
    stopping = false;
    // A fresh signal, so that the next run does not start already stopped. Outcomes are not
    // cleared: those recorded before the stop can still be taken.
    stop = std::make_unique<TStopSignal>();
}

TLinkChecker::TLinkChecker(TLinkCheckerSettings settings) : m_impl(std::make_unique<TImpl>(std::move(settings))) {}

TLinkChecker::~TLinkChecker()
{
    // Joins the workers before TImpl goes, since their threads point into it.
    Stop();
}

void TLinkChecker::Submit(TLinkCheckRequest request)
{
    m_impl->Submit(std::move(request));
}

std::vector<TLinkCheckOutcome> TLinkChecker::TakeOutcomes()
{
    std::lock_guard guard(m_impl->lock);
    // Hands the outcomes over and leaves the list empty.
    return std::exchange(m_impl->outcomes, {});
}

std::size_t TLinkChecker::Waiting() const
{
    std::lock_guard guard(m_impl->lock);
    // Counts both queued links and links being checked.
    return m_impl->waiting;
}

void TLinkChecker::Stop()
{
    m_impl->Stop();
}

}  // namespace skiffmark
