// The HTTP client settings a site's options give: its identity, time-outs,
// redirects, cookies and compression. The walkers and the link checker build
// their agents from it, so that a link is asked for as the site's pages are.
#pragma once

#include "core/crawl/HttpClient.h"
#include "core/crawl/SiteWalkerCapabilities.h"
#include "core/crawl/SiteWalkerProxyOptions.h"
#include "core/platform/Clock.h"

namespace skiffmark {

// httpsAllowed: whether https may be asked at all (the walker: its start
// address is https); the site's TLS option must allow it too. In furtive mode
// each call draws a new random identity.
THttpClientSettings HttpClientSettingsOf(const TSiteWalkerCapabilities &site, bool httpsAllowed,
                                         const TSiteWalkerProxyOptions &proxy, const TClock *clock);

}  // namespace skiffmark
