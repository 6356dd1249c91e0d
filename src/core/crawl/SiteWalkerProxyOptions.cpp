/*
 * Copies the six proxy settings out of the options store into a plain struct, one read per field,
 * so a walker can keep them without holding the options; Create keeps no state.
 */
#include "core/crawl/SiteWalkerProxyOptions.h"

#include "core/config/Options.h"

namespace skiffmark {

TSiteWalkerProxyOptions TSiteWalkerProxyOptions::Create(const TOptions &options)
{
    TSiteWalkerProxyOptions proxy;
    proxy.ProxyUse = options.Boolean(Opt::ProxyUse);
    proxy.ProxyBasicAuthentication = options.Boolean(Opt::ProxyBasicAuthentication);
    proxy.ProxyPassword = options.String(Opt::ProxyPassword);
    proxy.ProxyPort = options.Integer(Opt::ProxyPort);
    proxy.ProxyServer = options.String(Opt::ProxyServer);
    proxy.ProxyUserName = options.String(Opt::ProxyUserName);
    return proxy;
}

}  // namespace skiffmark
