#include "crawl/SiteWalkerCapabilities.h"

#include "config/Options.h"

namespace skiffmark {

TSiteWalkerCapabilities TSiteWalkerCapabilities::Create(const TOptions &options)
{
    TSiteWalkerCapabilities c;
    c.RefreshAgentSettings(options);
    c.WalkerDefaultDepthSite = options.Integer("WalkerDefaultDepthSite");
    c.WalkerDefaultMaxSite = options.Integer("WalkerDefaultMaxSite");
    c.WalkerDefaultDepthPage = options.Integer("WalkerDefaultDepthPage");
    c.WalkerDefaultMaxPage = options.Integer("WalkerDefaultMaxPage");
    c.AgentHandleMetaRedirects = options.Boolean("AgentHandleMetaRedirects");
    c.WalkerNoEvasion = options.Boolean("WalkerNoEvasion");
    c.AgentHandleRedirects = options.Boolean("AgentHandleRedirects");
    c.AgentHandleScriptedRedirects = options.Boolean("AgentHandleScriptedRedirects");
    // A byte field: a larger stored value keeps its low 8 bits.
    c.AgentMaxRedirects = static_cast<std::uint8_t>(options.Integer("AgentMaxRedirects") & 0xFF);
    c.AgentHandleSSL = options.Boolean("AgentHandleSSL");
    c.ScannerLimitMimeType = options.Boolean("ScannerLimitMimeType");
    c.ScannerLimitSize = options.Boolean("ScannerLimitSize");
    c.ScannerMaxSize = options.Integer("ScannerMaxSize");
    c.AgentRetry = options.Integer("AgentRetry");
    c.ScannerExtensionFilter = options.Boolean("ScannerExtensionFilter");
    c.ScannerPreClean = options.Boolean("ScannerPreClean");
    c.AgentHandleCompressed = options.Boolean("AgentHandleCompressed");
    c.AgentCookiesManagerUse = options.Boolean("AgentCookiesManagerUse");
    c.AgentForceEncode = options.Boolean("AgentForceEncode");
    c.AgentHandleCDATA = options.Boolean("AgentHandleCDATA");
    c.AgentHandleFrames = options.Boolean("AgentHandleFrames");
    c.AgentHandleXML = options.Boolean("AgentHandleXML");
    c.FinderSource = options.Boolean("FinderSource");
    c.FinderMailTo = options.Boolean("FinderMailTo");
    c.FinderIMPresence = options.Boolean("FinderIMPresence");
    c.Clean = options.Boolean("Clean");
    c.ExtraCar = options.Boolean("ExtraCar");
    c.Decode = options.Boolean("Decode");
    c.Supress = options.Boolean("Supress");
    c.AntiPoisonerUse = options.Boolean("AntiPoisonerUse");
    c.AntiPoisonerLimit = options.Integer("AntiPoisonerLimit");
    c.Substitute = options.Boolean("Substitute");
    c.Validate = options.Boolean("Validate");
    c.AcceptedPrototypes = options.String("AcceptedPrototypes");
    c.AcceptedTypes = options.String("AcceptedTypes");
    c.RobotsMode = options.Integer("RobotsMode");
    c.RobotsAgentToken = options.String("RobotsAgentToken");
    c.SitemapUse = options.Boolean("SitemapUse");
    c.ModernLinkSources = options.Boolean("ModernLinkSources");
    c.CheckCollectedLinks = options.Boolean("CheckCollectedLinks");
    return c;
}

void TSiteWalkerCapabilities::RefreshAgentSettings(const TOptions &options)
{
    AgentFurtiveMode = options.Boolean("AgentFurtiveMode");
    AgentAdaptativeFactor = options.Integer("AgentAdaptativeFactor");
    AgentAdaptativeUse = options.Boolean("AgentAdaptativeUse");
    AgentHumanMaxWait = options.Integer("AgentHumanMaxWait");
    AgentHumanBehaviour = options.Boolean("AgentHumanBehaviour");
    AgentSpeedFactor = options.Integer("AgentSpeedFactor");
    AgentMaxPause = options.Integer("AgentMaxPause");
    FinderURLIEMode = options.Integer("FinderURLIEMode");
    ScannerMailIEMode = options.Integer("ScannerMailIEMode");
    ScannerLinkIEMode = options.Integer("ScannerLinkIEMode");
    ExtendedErrors = options.Boolean("ExtendedErrors");
    WalkerUseBlackList = options.Boolean("WalkerUseBlackList");
    SiteSlow = options.Boolean("SiteSlow");
    SiteSlowAdapt = options.Boolean("SiteSlowAdapt");
    SiteSlowAdaptMaxFactor = options.Integer("SiteSlowAdaptMaxFactor");
    // Both time-outs come from the one option.
    TimeOutRead = options.Integer("AgentReadTimeOut");
    TimeOutConnect = options.Integer("AgentReadTimeOut");
}

} // namespace skiffmark
