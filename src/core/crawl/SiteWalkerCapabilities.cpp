/*
 * Fills a TSiteWalkerCapabilities from the option store. Create starts from a default object, lets
 * RefreshAgentSettings read the session group, then reads the per-site fields itself.
 * RefreshAgentSettings can later be called alone to re-read only the session fields. Each field
 * takes one option through the Boolean, Integer or String getter that matches its type.
 */
#include "core/crawl/SiteWalkerCapabilities.h"

#include "core/config/Options.h"

namespace skiffmark {

TSiteWalkerCapabilities TSiteWalkerCapabilities::Create(const TOptions &options)
{
    TSiteWalkerCapabilities c;
    // The two steps write separate fields, so their order changes nothing; sharing the method
    // makes Create and a later refresh read the session group the same way.
    c.RefreshAgentSettings(options);
    c.WalkerDefaultDepthSite = options.Integer(Opt::WalkerDefaultDepthSite);
    c.WalkerDefaultMaxSite = options.Integer(Opt::WalkerDefaultMaxSite);
    c.WalkerDefaultDepthPage = options.Integer(Opt::WalkerDefaultDepthPage);
    c.WalkerDefaultMaxPage = options.Integer(Opt::WalkerDefaultMaxPage);
    c.AgentHandleMetaRedirects = options.Boolean(Opt::AgentHandleMetaRedirects);
    c.WalkerNoEvasion = options.Boolean(Opt::WalkerNoEvasion);
    c.AgentHandleRedirects = options.Boolean(Opt::AgentHandleRedirects);
    c.AgentHandleScriptedRedirects = options.Boolean(Opt::AgentHandleScriptedRedirects);
    // A byte field: a larger stored value keeps its low 8 bits.
    c.AgentMaxRedirects = static_cast<std::uint8_t>(options.Integer(Opt::AgentMaxRedirects) & 0xFF);
    c.AgentHandleSSL = options.Boolean(Opt::AgentHandleSSL);
    c.ScannerLimitMimeType = options.Boolean(Opt::ScannerLimitMimeType);
    c.ScannerLimitSize = options.Boolean(Opt::ScannerLimitSize);
    // Counted in kilobytes: when ScannerLimitSize is set, the header check compares the response
    // length with ScannerMaxSize * 1024, so 512 refuses anything over 524288 bytes.
    c.ScannerMaxSize = options.Integer(Opt::ScannerMaxSize);
    c.AgentRetry = options.Integer(Opt::AgentRetry);
    c.ScannerExtensionFilter = options.Boolean(Opt::ScannerExtensionFilter);
    c.ScannerPreClean = options.Boolean(Opt::ScannerPreClean);
    c.AgentHandleCompressed = options.Boolean(Opt::AgentHandleCompressed);
    c.AgentCookiesManagerUse = options.Boolean(Opt::AgentCookiesManagerUse);
    c.AgentForceEncode = options.Boolean(Opt::AgentForceEncode);
    c.AgentHandleCDATA = options.Boolean(Opt::AgentHandleCDATA);
    c.AgentHandleFrames = options.Boolean(Opt::AgentHandleFrames);
    c.AgentHandleXML = options.Boolean(Opt::AgentHandleXML);
    c.FinderSource = options.Boolean(Opt::FinderSource);
    c.FinderMailTo = options.Boolean(Opt::FinderMailTo);
    c.FinderIMPresence = options.Boolean(Opt::FinderIMPresence);
    c.Clean = options.Boolean(Opt::Clean);
    c.ExtraCar = options.Boolean(Opt::ExtraCar);
    c.Decode = options.Boolean(Opt::Decode);
    c.Supress = options.Boolean(Opt::Supress);
    c.AntiPoisonerUse = options.Boolean(Opt::AntiPoisonerUse);
    c.AntiPoisonerLimit = options.Integer(Opt::AntiPoisonerLimit);
    c.Substitute = options.Boolean(Opt::Substitute);
    c.Validate = options.Boolean(Opt::Validate);
    c.AcceptedPrototypes = options.String(Opt::AcceptedPrototypes);
    c.AcceptedTypes = options.String(Opt::AcceptedTypes);
    // Stored as a plain integer whose values follow TRobotsMode: 0 obeys, 1 only reports and 2
    // ignores robots.txt.
    c.RobotsMode = options.Integer(Opt::RobotsMode);
    c.RobotsAgentToken = options.String(Opt::RobotsAgentToken);
    c.SitemapUse = options.Boolean(Opt::SitemapUse);
    c.ModernLinkSources = options.Boolean(Opt::ModernLinkSources);
    // When set, each walked page's status is kept after its fetch for the link check.
    c.CheckCollectedLinks = options.Boolean(Opt::CheckCollectedLinks);
    return c;
}

// Writes only session fields, so it can run on an existing object to pick up changed options while
// its per-site fields stay as they were.
void TSiteWalkerCapabilities::RefreshAgentSettings(const TOptions &options)
{
    AgentFurtiveMode = options.Boolean(Opt::AgentFurtiveMode);
    AgentAdaptativeFactor = options.Integer(Opt::AgentAdaptativeFactor);
    AgentAdaptativeUse = options.Boolean(Opt::AgentAdaptativeUse);
    AgentHumanMaxWait = options.Integer(Opt::AgentHumanMaxWait);
    AgentHumanBehaviour = options.Boolean(Opt::AgentHumanBehaviour);
    AgentSpeedFactor = options.Integer(Opt::AgentSpeedFactor);
    AgentMaxPause = options.Integer(Opt::AgentMaxPause);
    FinderURLIEMode = options.Integer(Opt::FinderURLIEMode);
    ScannerMailIEMode = options.Integer(Opt::ScannerMailIEMode);
    ScannerLinkIEMode = options.Integer(Opt::ScannerLinkIEMode);
    // When set, a time-out or final failure puts the client's error message in brackets into the
    // status text; otherwise that text is emptied.
    ExtendedErrors = options.Boolean(Opt::ExtendedErrors);
    WalkerUseBlackList = options.Boolean(Opt::WalkerUseBlackList);
    // After a time-out, the whole walk is aborted when SiteSlow is off; when it is on, the page is
    // marked slow and, if SiteSlowAdapt is also set, the time-outs are adapted.
    SiteSlow = options.Boolean(Opt::SiteSlow);
    SiteSlowAdapt = options.Boolean(Opt::SiteSlowAdapt);
    SiteSlowAdaptMaxFactor = options.Integer(Opt::SiteSlowAdaptMaxFactor);
    // Both time-outs come from the one option.
    TimeOutRead = options.Integer(Opt::AgentReadTimeOut);
    TimeOutConnect = options.Integer(Opt::AgentReadTimeOut);
}

}  // namespace skiffmark
