/*
 * Copies a site's walker capabilities, its time-outs and the proxy options onto one HTTP client
 * settings value, field by field, then picks the identity the client presents.
 */
#include "core/crawl/AgentSettings.h"

#include "core/crawl/Identity.h"

namespace skiffmark {

THttpClientSettings HttpClientSettingsOf(const TSiteWalkerCapabilities &site, bool httpsAllowed,
                                         const TSiteWalkerProxyOptions &proxy, const TClock *clock)
{
    THttpClientSettings client;
    // TLS is enabled only when the caller allows https and the site's own option allows it too.
    client.ssl = site.AgentHandleSSL && httpsAllowed;
    client.decompress = site.AgentHandleCompressed;
    client.followRedirects = site.AgentHandleRedirects;
    client.maxRedirects = site.AgentMaxRedirects;
    client.cookies = site.AgentCookiesManagerUse;
    client.readTimeoutMs = site.TimeOutRead;
    client.connectTimeoutMs = site.TimeOutConnect;
    client.forceEncode = site.AgentForceEncode;
    client.proxy = proxy;
    client.clock = clock;
    // Furtive mode draws a random user agent and referer on each call. Otherwise the client uses
    // the robot's own agent, and the referer keeps its default.
    if (site.AgentFurtiveMode) {
        client.userAgent = RandomUserAgent();
        client.referer = RandomReferer();
    } else {
        client.userAgent = RobotUserAgent();
    }
    return client;
}

}  // namespace skiffmark
