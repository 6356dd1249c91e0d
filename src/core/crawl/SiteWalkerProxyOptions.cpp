#include "crawl/SiteWalkerProxyOptions.h"

#include "config/Options.h"

namespace skiffmark {

TSiteWalkerProxyOptions TSiteWalkerProxyOptions::Create(const TOptions &options)
{
    TSiteWalkerProxyOptions proxy;
    proxy.ProxyUse = options.Boolean("ProxyUse");
    proxy.ProxyBasicAuthentication = options.Boolean("ProxyBasicAuthentication");
    proxy.ProxyPassword = options.String("ProxyPassword");
    proxy.ProxyPort = options.Integer("ProxyPort");
    proxy.ProxyServer = options.String("ProxyServer");
    proxy.ProxyUserName = options.String("ProxyUserName");
    return proxy;
}

} // namespace skiffmark
