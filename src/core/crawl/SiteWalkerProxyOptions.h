// The proxy settings the thread manager hands to each new walker.
#pragma once

#include <cstdint>
#include <string>

namespace skiffmark {

class TOptions;

struct TSiteWalkerProxyOptions {
    bool ProxyUse = false;
    bool ProxyBasicAuthentication = false;
    std::string ProxyPassword;
    std::int32_t ProxyPort = 0;
    std::string ProxyServer;
    std::string ProxyUserName;

    static TSiteWalkerProxyOptions Create(const TOptions &options);
};

}  // namespace skiffmark
