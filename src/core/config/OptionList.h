// The one list of options, in registration (and save) order: the hive section,
// the value name, the kind and the default. Opt:: keys are declared from it
// (config/OptionKeys.h) and TOptions::RegisterAll registers from it. A default
// is an expression evaluated in RegisterAll, where `environment`, `systemMask`,
// `defaultProcessorMask` and the options registered above it can be read.
// Adding an option is one row here.
#pragma once

// X(section, name, kind, default); kind is Integer, Boolean, String or Secret
// (a string kept in the secret store, never in the hive).
// One row per option reads as a table.
// clang-format off
#define SKIFFMARK_OPTION_LIST(X) \
    X(Product,   ExtendedErrors,               Boolean, true) \
    X(Product,   CheckForAlert,                Boolean, true) \
    X(Product,   Language,                     Integer, environment.userPrefersFrench ? 1 : 0) \
    X(Product,   GroupedViews,                 Boolean, true) \
    X(Product,   ColorScheme,                  Integer, 0) \
    X(Product,   HintMode,                     Integer, 0) \
    X(Product,   ResultShowBox,                Boolean, true) \
    X(Product,   FormatCompleteDate,           Integer, 0) \
    X(Product,   AutoOpenSession,              Boolean, false) \
    X(Product,   ShowDateSession,              Boolean, true) \
    X(Product,   AddToMRU,                     Boolean, false) \
    X(Product,   AlertOnDataFormat,            Boolean, true) \
    X(Product,   AlertOnPastedDatas,           Boolean, true) \
    X(Product,   OpenWarningMode,              Integer, 0) \
    X(Product,   SaveWarningMode,              Integer, 0) \
    X(Product,   FavoriteDir,                  String,  environment.programFolder) \
    X(Product,   AlertOnDeletion,              Boolean, true) \
    X(Product,   TryToCorrectZOLX,             Boolean, true) \
    X(Product,   AlertOnCorrectZOLX,           Boolean, true) \
    X(Product,   AlertOnIncompleteImport,      Boolean, true) \
    X(Product,   AlertOnMultiSite,             Boolean, true) \
    X(Product,   AlertOnRuleDeletion,          Boolean, true) \
    X(Product,   CreateDisabled,               Boolean, true) \
    X(Product,   DuplicateDisabled,            Boolean, true) \
    X(Product,   LoggingVerbose,               Integer, 1) \
    X(Product,   LoggingShowBox,               Boolean, true) \
    X(Product,   LoggingAdaptBox,              Boolean, true) \
    X(Product,   AffinityMask,                 Integer, static_cast<std::int32_t>(defaultProcessorMask)) \
    X(Product,   AlertOnAffinity,              Boolean, systemMask > 1) \
    X(Product,   AlertOnMonoProcessor,         Boolean, systemMask == 1) \
    X(Product,   AlertOnThreads,               Boolean, true) \
    X(Product,   AlertOnThreadsMax,            Integer, 50) \
    X(Product,   ThreadsForce,                 Boolean, false) \
    X(Product,   ThreadsMax,                   Integer, 25) \
    X(Product,   ThreadsBooster,               Boolean, true) \
    X(Product,   AutoUpdate,                   Boolean, true) \
    X(Product,   AutoUpdateRT,                 Integer, 10) \
    X(Product,   Version,                      String,  kFirstLaunchVersion) \
    X(Product,   ProxyUse,                     Boolean, false) \
    X(Product,   ProxyBasicAuthentication,     Boolean, false) \
    X(Product,   ProxyPassword,                Secret,  "") \
    X(Product,   ProxyServer,                  String,  "") \
    X(Product,   ProxyUserName,                String,  "") \
    X(Product,   ProxyPort,                    Integer, 8080) \
    X(Walking,   AgentReadTimeOut,             Integer, 5000) \
    X(Walking,   AgentMaxPause,                Integer, 10000) \
    X(Walking,   AgentRetry,                   Integer, 3) \
    X(Walking,   AgentFurtiveMode,             Boolean, false) \
    X(Walking,   AgentSpeedFactor,             Integer, 2) \
    X(Walking,   AgentHumanBehaviour,          Boolean, false) \
    X(Walking,   AgentHumanMaxWait,            Integer, 6000) \
    X(Walking,   AgentAdaptativeFactor,        Integer, 40) \
    X(Walking,   AgentAdaptativeUse,           Boolean, Integer(Opt::AgentAdaptativeFactor) > 0) \
    X(Walking,   AgentCookiesManagerUse,       Boolean, true) \
    X(Walking,   SiteSlow,                     Boolean, true) \
    X(Walking,   SiteSlowAdapt,                Boolean, true) \
    X(Walking,   SiteSlowAdaptMaxFactor,       Integer, 3) \
    X(Walking,   AgentHandleRedirects,         Boolean, true) \
    X(Walking,   AgentMaxRedirects,            Integer, 20) \
    X(Walking,   AgentHandleScriptedRedirects, Boolean, true) \
    X(Walking,   AgentHandleMetaRedirects,     Boolean, true) \
    X(Walking,   AgentHandleFrames,            Boolean, true) \
    X(Walking,   AgentHandleCDATA,             Boolean, false) \
    X(Walking,   AgentHandleSSL,               Boolean, true) \
    X(Walking,   AgentHandleXML,               Boolean, false) \
    X(Walking,   AgentHandleCompressed,        Boolean, true) \
    X(Walking,   AgentForceEncode,             Boolean, true) \
    X(Walking,   WalkerDefaultMaxSite,         Integer, 20) \
    X(Walking,   WalkerDefaultDepthSite,       Integer, 2) \
    X(Walking,   WalkerAllowedMaxSite,         Integer, 100) \
    X(Walking,   WalkerAllowedDepthSite,       Integer, 10) \
    X(Walking,   WalkerUseBlackList,           Boolean, true) \
    X(Walking,   WalkerNoEvasion,              Boolean, false) \
    X(Walking,   RobotsMode,                   Integer, 0) \
    X(Walking,   RobotsAgentToken,             String,  "Skiffmark") \
    X(Walking,   SitemapUse,                   Boolean, false) \
    X(Walking,   ModernLinkSources,            Boolean, false) \
    X(Walking,   CheckCollectedLinks,          Boolean, false) \
    X(Exploring, WalkerDefaultMaxPage,         Integer, 20) \
    X(Exploring, WalkerDefaultDepthPage,       Integer, 2) \
    X(Exploring, WalkerAllowedMaxPage,         Integer, 100) \
    X(Exploring, WalkerAllowedDepthPage,       Integer, 10) \
    X(Scanning,  ScannerLinkIEMode,            Integer, 0) \
    X(Scanning,  ScannerMailIEMode,            Integer, 0) \
    X(Scanning,  ScannerPreClean,              Boolean, true) \
    X(Scanning,  ScannerLimitSize,             Boolean, true) \
    X(Scanning,  ScannerMaxSize,               Integer, 200) \
    X(Scanning,  ScannerExtensionFilter,       Boolean, true) \
    X(Scanning,  ScannerLimitMimeType,         Boolean, true) \
    X(Detecting, FinderMailIEMode,             Integer, 2) \
    X(Detecting, FinderIMIEMode,               Integer, 0) \
    X(Detecting, FinderURLIEMode,              Integer, 0) \
    X(Detecting, FinderMailTo,                 Boolean, true) \
    X(Detecting, FinderIMPresence,             Boolean, true) \
    X(Detecting, FinderSource,                 Boolean, false) \
    X(Detecting, Clean,                        Boolean, true) \
    X(Detecting, Substitute,                   Boolean, true) \
    X(Detecting, Decode,                       Boolean, true) \
    X(Detecting, ExtraCar,                     Boolean, true) \
    X(Detecting, Supress,                      Boolean, true) \
    X(Detecting, Validate,                     Boolean, false) \
    X(Detecting, AntiPoisonerUse,              Boolean, true) \
    X(Detecting, AntiPoisonerLimit,            Integer, 150) \
    X(Detecting, AcceptedPrototypes,           String,  "all") \
    X(Detecting, AcceptedTypes,                String,  "all")
// clang-format on
