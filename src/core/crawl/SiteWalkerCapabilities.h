// The crawl settings of one site: a session group, re-read from the option
// store whenever a walker starts, and a per-site group that stays with the site.
#pragma once

#include <cstdint>
#include <string>

namespace skiffmark {

class TOptions;

// What a walk does with a host's robots.txt.
enum TRobotsMode : std::int32_t {
    kRobotsObey = 0,        // what it refuses is not fetched
    kRobotsReportOnly = 1,  // everything is fetched; refusals are only logged and counted
    kRobotsIgnore = 2,      // not even asked for
};

class TSiteWalkerCapabilities {
public:
    // Session group.
    bool AgentFurtiveMode = false;
    std::int32_t AgentAdaptativeFactor = 0;
    bool AgentAdaptativeUse = false;
    std::int32_t AgentHumanMaxWait = 0;
    bool AgentHumanBehaviour = false;
    std::int32_t AgentSpeedFactor = 0;
    std::int32_t AgentMaxPause = 0;
    std::int32_t FinderURLIEMode = 0;
    std::int32_t ScannerMailIEMode = 0;
    std::int32_t ScannerLinkIEMode = 0;
    bool ExtendedErrors = false;
    bool WalkerUseBlackList = false;
    bool SiteSlow = false;
    bool SiteSlowAdapt = false;
    std::int32_t SiteSlowAdaptMaxFactor = 0;
    std::int32_t TimeOutRead = 0;
    std::int32_t TimeOutConnect = 0;

    // Per-site group.
    std::int32_t WalkerDefaultDepthSite = 0;
    std::int32_t WalkerDefaultMaxSite = 0;
    std::int32_t WalkerDefaultDepthPage = 0;
    std::int32_t WalkerDefaultMaxPage = 0;
    bool AgentHandleMetaRedirects = false;
    bool WalkerNoEvasion = false;
    bool AgentHandleRedirects = false;
    bool AgentHandleScriptedRedirects = false;
    std::uint8_t AgentMaxRedirects = 0;
    bool AgentHandleSSL = false;
    bool ScannerLimitMimeType = false;
    bool ScannerLimitSize = false;
    std::int32_t ScannerMaxSize = 0;
    std::int32_t AgentRetry = 0;
    bool ScannerExtensionFilter = false;
    bool ScannerPreClean = false;
    bool AgentHandleCompressed = false;
    bool AgentCookiesManagerUse = false;
    bool AgentForceEncode = false;
    bool AgentHandleCDATA = false;
    bool AgentHandleFrames = false;
    bool AgentHandleXML = false;
    bool FinderSource = false;
    bool FinderMailTo = false;
    bool FinderIMPresence = false;
    bool Clean = false;
    bool ExtraCar = false;
    bool Decode = false;
    bool Supress = false;
    bool AntiPoisonerUse = false;
    std::int32_t AntiPoisonerLimit = 0;
    bool Substitute = false;
    bool Validate = false;
    std::string AcceptedPrototypes;
    std::string AcceptedTypes;
    std::int32_t RobotsMode = 0;  // TRobotsMode
    std::string RobotsAgentToken;
    bool SitemapUse = false;           // sitemaps feed the frontier
    bool ModernLinkSources = false;    // srcset, <source>, <link href>, CSS url()
    bool CheckCollectedLinks = false;  // the links no walker fetches are checked beside the walk

    // Every field filled from the store: the session group, then the per-site group.
    static TSiteWalkerCapabilities Create(const TOptions &options);
    // Re-reads the session group; the per-site group is left as it is.
    void RefreshAgentSettings(const TOptions &options);
    // An exact copy of both groups.
    TSiteWalkerCapabilities Clone() const { return *this; }

    bool operator==(const TSiteWalkerCapabilities &) const = default;
};

}  // namespace skiffmark
