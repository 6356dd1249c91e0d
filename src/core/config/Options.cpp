#include "config/Options.h"

#include "config/OptionRanges.h"
#include "i18n/Messages.h"
#include "platform/Hive.h"
#include "platform/ProcessInfo.h"
#include "platform/SecretStore.h"
#include "text/StringUtil.h"

#include <atomic>

namespace skiffmark {

namespace {

std::atomic<TOptions *> g_instance{nullptr};

} // namespace

EUnkonwnOptionParameter::EUnkonwnOptionParameter(std::string_view requestedName)
    : ESkiffmarkError(std::string(requestedName) + " is not a parameter value.")
{
}

TOptionEnvironment TOptionEnvironment::OfThisMachine()
{
    TOptionEnvironment environment;
    const TAffinityMasks masks = ReadAffinityMasks();
    environment.processMask = masks.process;
    environment.systemMask = masks.system;
    environment.userPrefersFrench = UserPrefersFrench();
    environment.programFolder = ProgramFolder();
    return environment;
}

TOptions *TOptions::Instance()
{
    return g_instance.load();
}

void TOptions::SetInstance(TOptions *options)
{
    g_instance.store(options);
}

TOptions::TOptions(THive &hive, TSecretStore &secrets, const TOptionEnvironment &environment,
                   TOptionListHooks hooks)
    : m_hive(hive), m_secrets(secrets), m_hooks(std::move(hooks))
{
    // 1. Processor masks.
    m_systemMask = environment.systemMask;
    m_defaultProcessorMask = m_systemMask > 1 ? m_systemMask - 1 : environment.processMask;

    THive::TTransaction transaction(m_hive);
    // 3. The recent lists load themselves.
    m_recentSessions = std::make_unique<TMRUList>(m_hive, std::string(kProductKey) + "\\MRU");
    m_urlHistory = std::make_unique<TMRHList>(m_hive, std::string(kProductKey) + "\\MRH");
    m_templates = std::make_unique<THTFSpecList>(m_hive, std::string(kCommonSettingsKey) + "\\Hybrid TextFile");

    // 5. Every option, in table order.
    RegisterAll(environment);

    // 6. Accepted names are compared in lower case; a value outside what the
    // program offers is never used as it is (a thread limit of 0 would stall
    // every walk).
    for (const auto &parameter : m_parameters)
        parameter->SetValue(InRangeValue(*parameter));

    // 8. Built-in rule content, then the persisted lists.
    if (m_hooks.fillBuiltIns)
        m_hooks.fillBuiltIns();
    LoadLists();
    // 9. The file-type catalogue.
    if (m_hooks.createCatalogues)
        m_hooks.createCatalogues();

    // 10. Interface language.
    SetLanguage(Integer("Language"));

    // 11. Everything back to the hive.
    SaveAll(true);
    transaction.Commit();
}

TOptions::~TOptions()
{
    TOptions *self = this;
    g_instance.compare_exchange_strong(self, nullptr);
}

TOptionParameter &TOptions::RegisterParameter(const char *keyPath, const char *valueName, TOptionValue defaultValue)
{
    auto parameter = std::make_unique<TOptionParameter>(m_hive, keyPath, valueName, std::move(defaultValue));
    parameter->Load();
    TOptionParameter &registered = *parameter;
    m_byLowerName.emplace(ToLowerAscii(valueName), parameter.get());
    m_parameters.push_back(std::move(parameter));
    return registered;
}

void TOptions::RegisterAll(const TOptionEnvironment &environment)
{
    using I = std::int32_t;
    const char *P = kProductKey;
    const char *W = kWalkingKey;
    const char *E = kExploringKey;
    const char *S = kScanningKey;
    const char *D = kDetectingKey;

    RegisterParameter(P, "ExtendedErrors", true);
    RegisterParameter(P, "CheckForAlert", true);
    RegisterParameter(P, "Language", I{environment.userPrefersFrench ? 1 : 0});
    RegisterParameter(P, "GroupedViews", true);
    RegisterParameter(P, "ColorScheme", I{0});
    RegisterParameter(P, "HintMode", I{0});
    RegisterParameter(P, "ResultShowBox", true);
    RegisterParameter(P, "FormatCompleteDate", I{0});
    RegisterParameter(P, "AutoOpenSession", false);
    RegisterParameter(P, "ShowDateSession", true);
    RegisterParameter(P, "AddToMRU", false);
    RegisterParameter(P, "AlertOnDataFormat", true);
    RegisterParameter(P, "AlertOnPastedDatas", true);
    RegisterParameter(P, "OpenWarningMode", I{0});
    RegisterParameter(P, "SaveWarningMode", I{0});
    RegisterParameter(P, "FavoriteDir", environment.programFolder);
    RegisterParameter(P, "AlertOnDeletion", true);
    RegisterParameter(P, "TryToCorrectZOLX", true);
    RegisterParameter(P, "AlertOnCorrectZOLX", true);
    RegisterParameter(P, "AlertOnIncompleteImport", true);
    RegisterParameter(P, "AlertOnMultiSite", true);
    RegisterParameter(P, "AlertOnRuleDeletion", true);
    RegisterParameter(P, "CreateDisabled", true);
    RegisterParameter(P, "DuplicateDisabled", true);
    RegisterParameter(P, "LoggingVerbose", I{1});
    RegisterParameter(P, "LoggingShowBox", true);
    RegisterParameter(P, "LoggingAdaptBox", true);
    RegisterParameter(P, "AffinityMask", static_cast<I>(m_defaultProcessorMask));
    RegisterParameter(P, "AlertOnAffinity", m_systemMask > 1);
    RegisterParameter(P, "AlertOnMonoProcessor", m_systemMask == 1);
    RegisterParameter(P, "AlertOnThreads", true);
    RegisterParameter(P, "AlertOnThreadsMax", I{50});
    RegisterParameter(P, "ThreadsForce", false);
    RegisterParameter(P, "ThreadsMax", I{25});
    RegisterParameter(P, "ThreadsBooster", true);
    RegisterParameter(P, "AutoUpdate", true);
    RegisterParameter(P, "AutoUpdateRT", I{10});
    RegisterParameter(P, "Version", std::string(kFirstLaunchVersion));
    RegisterParameter(P, "ProxyUse", false);
    RegisterParameter(P, "ProxyBasicAuthentication", false);
    {
        // Never in the hive: the secret store keeps it.
        auto password = std::make_unique<TSecretOptionParameter>(m_hive, m_secrets, P, "ProxyPassword");
        password->Load();
        m_byLowerName.emplace("proxypassword", password.get());
        m_parameters.push_back(std::move(password));
    }
    RegisterParameter(P, "ProxyServer", std::string());
    RegisterParameter(P, "ProxyUserName", std::string());
    RegisterParameter(P, "ProxyPort", I{8080});

    RegisterParameter(W, "AgentReadTimeOut", I{5000});
    RegisterParameter(W, "AgentMaxPause", I{10000});
    RegisterParameter(W, "AgentRetry", I{3});
    RegisterParameter(W, "AgentFurtiveMode", false);
    RegisterParameter(W, "AgentSpeedFactor", I{2});
    RegisterParameter(W, "AgentHumanBehaviour", false);
    RegisterParameter(W, "AgentHumanMaxWait", I{6000});
    const TOptionParameter &factor = RegisterParameter(W, "AgentAdaptativeFactor", I{40});
    RegisterParameter(W, "AgentAdaptativeUse", factor.AsInteger() > 0);
    RegisterParameter(W, "AgentCookiesManagerUse", true);
    RegisterParameter(W, "SiteSlow", true);
    RegisterParameter(W, "SiteSlowAdapt", true);
    RegisterParameter(W, "SiteSlowAdaptMaxFactor", I{3});
    RegisterParameter(W, "AgentHandleRedirects", true);
    RegisterParameter(W, "AgentMaxRedirects", I{20});
    RegisterParameter(W, "AgentHandleScriptedRedirects", true);
    RegisterParameter(W, "AgentHandleMetaRedirects", true);
    RegisterParameter(W, "AgentHandleFrames", true);
    RegisterParameter(W, "AgentHandleCDATA", false);
    RegisterParameter(W, "AgentHandleSSL", true);
    RegisterParameter(W, "AgentHandleXML", false);
    RegisterParameter(W, "AgentHandleCompressed", true);
    RegisterParameter(W, "AgentForceEncode", true);
    RegisterParameter(W, "WalkerDefaultMaxSite", I{20});
    RegisterParameter(W, "WalkerDefaultDepthSite", I{2});
    RegisterParameter(W, "WalkerAllowedMaxSite", I{100});
    RegisterParameter(W, "WalkerAllowedDepthSite", I{10});
    RegisterParameter(W, "WalkerUseBlackList", true);
    RegisterParameter(W, "WalkerNoEvasion", false);
    RegisterParameter(W, "RobotsMode", I{0});
    RegisterParameter(W, "RobotsAgentToken", std::string("Skiffmark"));
    RegisterParameter(W, "SitemapUse", false);
    RegisterParameter(W, "ModernLinkSources", false);
    RegisterParameter(W, "CheckCollectedLinks", false);

    RegisterParameter(E, "WalkerDefaultMaxPage", I{20});
    RegisterParameter(E, "WalkerDefaultDepthPage", I{2});
    RegisterParameter(E, "WalkerAllowedMaxPage", I{100});
    RegisterParameter(E, "WalkerAllowedDepthPage", I{10});

    RegisterParameter(S, "ScannerLinkIEMode", I{0});
    RegisterParameter(S, "ScannerMailIEMode", I{0});
    RegisterParameter(S, "ScannerPreClean", true);
    RegisterParameter(S, "ScannerLimitSize", true);
    RegisterParameter(S, "ScannerMaxSize", I{200});
    RegisterParameter(S, "ScannerExtensionFilter", true);
    RegisterParameter(S, "ScannerLimitMimeType", true);

    RegisterParameter(D, "FinderMailIEMode", I{2});
    RegisterParameter(D, "FinderIMIEMode", I{0});
    RegisterParameter(D, "FinderURLIEMode", I{0});
    RegisterParameter(D, "FinderMailTo", true);
    RegisterParameter(D, "FinderIMPresence", true);
    RegisterParameter(D, "FinderSource", false);
    RegisterParameter(D, "Clean", true);
    RegisterParameter(D, "Substitute", true);
    RegisterParameter(D, "Decode", true);
    RegisterParameter(D, "ExtraCar", true);
    RegisterParameter(D, "Supress", true);
    RegisterParameter(D, "Validate", false);
    RegisterParameter(D, "AntiPoisonerUse", true);
    RegisterParameter(D, "AntiPoisonerLimit", I{150});
    RegisterParameter(D, "AcceptedPrototypes", std::string("all"));
    RegisterParameter(D, "AcceptedTypes", std::string("all"));
}

TOptionParameter &TOptions::FindParameter(std::string_view name) const
{
    const auto found = m_byLowerName.find(ToLowerAscii(name));
    if (found == m_byLowerName.end())
        throw EUnkonwnOptionParameter(name);
    return *found->second;
}

void TOptions::SetParameter(std::string_view name, TOptionValue value)
{
    FindParameter(name).SetValue(std::move(value));
}

bool TOptions::SaveAll(bool withLists)
{
    THive::TTransaction transaction(m_hive);
    // Earlier versions kept a "Proxy" subkey: their whole product key goes,
    // and what the program holds of it is written again, the recent sessions too.
    const bool productKeyDeleted =
        m_hive.KeyExists(std::string(kProductKey) + "\\Proxy") && m_hive.DeleteKey(kProductKey);
    for (const auto &parameter : m_parameters)
        parameter->Save();
    if (withLists)
        SaveLists();
    if (productKeyDeleted)
        m_recentSessions->Save();
    m_urlHistory->Save();
    return transaction.Commit();
}

void TOptions::LoadLists()
{
    if (m_hooks.loadLists)
        m_hooks.loadLists();
}

void TOptions::SaveLists()
{
    if (m_hooks.saveLists)
        m_hooks.saveLists();
}

void TOptions::ResetAllOptions()
{
    for (const auto &parameter : m_parameters)
        parameter->RestoreDefault();
}

const std::vector<const char *> &TOptions::NotificationOptions()
{
    static const std::vector<const char *> names = {"AlertOnDataFormat",   "AlertOnDeletion",        "AlertOnThreads",
                                                    "AlertOnRuleDeletion", "AlertOnCorrectZOLX",     "AlertOnIncompleteImport",
                                                    "AlertOnPastedDatas"};
    return names;
}

void TOptions::ResetNotifications()
{
    for (const char *name : NotificationOptions())
        SetParameter(name, true);
    SetParameter("AlertOnAffinity", m_systemMask > 1);
    SetParameter("AlertOnMonoProcessor", m_systemMask == 1);
}

bool TOptions::SecretsPersistent() const
{
    return m_secrets.Persistent();
}

bool TOptions::UpdateVersion(const std::string &runningVersion)
{
    const std::string stored = String("Version");
    SetParameter("Version", runningVersion);
    return stored != runningVersion;
}

} // namespace skiffmark
