// Checks the collected links that no walker fetches, beside the walks, on a
// pool of its own: at most two requests to a host at once, the site's pacing
// between them, and never more threads than the budget. A check is a HEAD,
// then a GET when the server refuses HEAD (405, 501), with the site's
// identity, time-outs and proxy; redirects are followed up to the site's
// limit and counted.
#pragma once

#include "core/crawl/HttpClient.h"
#include "core/crawl/SiteWalkerCapabilities.h"
#include "core/crawl/SiteWalkerProxyOptions.h"
#include "core/platform/Clock.h"
#include "core/results/LinkStatus.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace skiffmark {

struct TLinkCheckRequest {
    std::string url;  // http or https
    // The identity, time-outs, redirect limit, cookies and pacing of the site the link was found on.
    std::shared_ptr<const TSiteWalkerCapabilities> settings;
};

struct TLinkCheckOutcome {
    std::string url;  // as asked
    TLinkStatus status;
};

struct TLinkCheckerSettings {
    int maxThreads = 4;  // in all; at least one
    int perHost = 2;     // requests at once to one host (scheme, name and port)
    TSiteWalkerProxyOptions proxy;
    const TClock *clock = nullptr;   // pacing and response times are measured on it; null: the steady clock
    THttpAgentFactory agentFactory;  // empty: the libcurl client
};

// The failure a link status tells for the HTTP client's (a walker's own fetch, or a check).
TLinkFailure LinkFailureOf(THttpFailure failure);

class TLinkChecker {
public:
    explicit TLinkChecker(TLinkCheckerSettings settings);
    ~TLinkChecker();  // as Stop()
    TLinkChecker(const TLinkChecker &) = delete;
    TLinkChecker &operator=(const TLinkChecker &) = delete;

    // Any thread: queues a check; the threads start with the first one.
    void Submit(TLinkCheckRequest request);
    // The checks finished since the last call, in the order they finished.
    std::vector<TLinkCheckOutcome> TakeOutcomes();
    // Queued or running, not yet finished.
    std::size_t Waiting() const;
    // Drops what is queued, ends the running requests at once and joins the
    // threads; their checks give no outcome. Submit may start again after.
    void Stop();

private:
    struct TImpl;
    std::unique_ptr<TImpl> m_impl;
};

}  // namespace skiffmark
