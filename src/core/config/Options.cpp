/*
 * Builds and holds the process's option store. The constructor registers each entry of
 * SKIFFMARK_OPTION_LIST, loads it from the hive, brings it into range, runs the list hooks, sets
 * the language and writes everything back, all inside one hive transaction. Each option is owned
 * by m_parameters in registration order and indexed by its lower-cased name in m_byLowerName,
 * which is how FindParameter ignores case. SaveAll, ResetAllOptions and ResetNotifications all
 * walk that same vector. The instance pointer is a global that SetInstance fills and that the
 * destructor clears only while it still points at the object being destroyed.
 */
#include "core/config/Options.h"

#include "core/config/OptionRanges.h"
#include "core/i18n/Messages.h"
#include "core/platform/Hive.h"
#include "core/platform/ProcessInfo.h"
#include "core/platform/SecretStore.h"
#include "core/text/StringUtil.h"

#include <atomic>
#include <concepts>

namespace skiffmark {

namespace {

// Only the load and store of the pointer are atomic; the TOptions it points to is not guarded by
// it.
std::atomic<TOptions *> g_instance{nullptr};

}  // namespace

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

TOptions::TOptions(THive &hive, TSecretStore &secrets, const TOptionEnvironment &environment, TOptionListHooks hooks)
    : m_hive(hive), m_secrets(secrets), m_hooks(std::move(hooks))
{
    // 1. Processor masks.
    m_systemMask = environment.systemMask;
    // With more than one processor bit, the lowest bit is cleared: a system mask of 15 (four
    // processors) gives 14, every processor but the first. A system mask of 0 or 1 falls back to
    // the process mask.
    m_defaultProcessorMask = m_systemMask > 1 ? m_systemMask - 1 : environment.processMask;

    // Every hive read and write from here to the Commit below goes through this one transaction:
    // the list loads, the option loads and the final SaveAll.
    THive::TTransaction transaction(m_hive);
    // 3. The recent lists load themselves.
    m_recentSessions = std::make_unique<TMRUList>(m_hive, std::string(kProductKey) + "\\MRU");
    m_urlHistory = std::make_unique<TMRHList>(m_hive, std::string(kProductKey) + "\\MRH");
    // The templates are kept under the common settings key, not under the product key that the two
    // lists above use.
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
    // Built-in content is filled before the persisted lists are loaded; each step runs only when
    // its hook is set.
    LoadLists();
    // 9. The file-type catalogue.
    if (m_hooks.createCatalogues)
        m_hooks.createCatalogues();

    // 10. Interface language.
    SetLanguage(Integer(Opt::Language));

    // 11. Everything back to the hive.
    SaveAll(true);
    transaction.Commit();
}

TOptions::~TOptions()
{
    TOptions *self = this;
    // If SetInstance has since pointed the global at another store, that pointer is left as it is;
    // self only receives the current value when the exchange fails.
    g_instance.compare_exchange_strong(self, nullptr);
}

TOptionParameter &TOptions::RegisterParameter(const char *keyPath, const char *valueName, TOptionValue defaultValue)
{
    auto parameter = std::make_unique<TOptionParameter>(m_hive, keyPath, valueName, std::move(defaultValue));
    // Loaded at once, so the option already holds its stored value while the remaining options are
    // being registered.
    parameter->Load();
    TOptionParameter &registered = *parameter;
    // emplace never overwrites: for two names equal in lower case, the map keeps the first, while
    // both stay in m_parameters.
    m_byLowerName.emplace(ToLowerAscii(valueName), parameter.get());
    m_parameters.push_back(std::move(parameter));
    return registered;
}

void TOptions::RegisterSecret(const char *keyPath, const char *valueName)
{
    // Never in the hive: the secret store keeps it.
    auto secret = std::make_unique<TSecretOptionParameter>(m_hive, m_secrets, keyPath, valueName);
    secret->Load();
    m_byLowerName.emplace(ToLowerAscii(valueName), secret.get());
    m_parameters.push_back(std::move(secret));
}

void TOptions::RegisterAll(const TOptionEnvironment &environment)
{
    const char *Product = kProductKey;
    const char *Walking = kWalkingKey;
    const char *Exploring = kExploringKey;
    const char *Scanning = kScanningKey;
    const char *Detecting = kDetectingKey;
    const std::uint32_t systemMask = m_systemMask;
    const std::uint32_t defaultProcessorMask = m_defaultProcessorMask;
    // Each kind registers a default of its own type only.
    const auto integerDefault = [](std::same_as<std::int32_t> auto value) { return TOptionValue(value); };
    const auto booleanDefault = [](std::same_as<bool> auto value) { return TOptionValue(value); };
    const auto stringDefault = [](std::convertible_to<std::string> auto value) {
        return TOptionValue(std::string(value));
    };

// The kind token picks the macro by pasting: an entry (section, Name, Integer, 5) becomes
// RegisterParameter(section, "Name", integerDefault(5)). The local section names and mask copies
// above are in scope for the expanded list. A Secret entry drops its value.
#define SKIFFMARK_REGISTER_OPTION(section, name, kind, value) SKIFFMARK_REGISTER_##kind(section, name, value);
#define SKIFFMARK_REGISTER_Integer(section, name, value) RegisterParameter(section, #name, integerDefault(value))
#define SKIFFMARK_REGISTER_Boolean(section, name, value) RegisterParameter(section, #name, booleanDefault(value))
#define SKIFFMARK_REGISTER_String(section, name, value) RegisterParameter(section, #name, stringDefault(value))
#define SKIFFMARK_REGISTER_Secret(section, name, value) RegisterSecret(section, #name)
    SKIFFMARK_OPTION_LIST(SKIFFMARK_REGISTER_OPTION)
#undef SKIFFMARK_REGISTER_Secret
#undef SKIFFMARK_REGISTER_String
#undef SKIFFMARK_REGISTER_Boolean
#undef SKIFFMARK_REGISTER_Integer
#undef SKIFFMARK_REGISTER_OPTION
}

TOptionParameter &TOptions::FindParameter(std::string_view name) const
{
    // The name is lowered in the same way as the keys at registration, so "threadsmax" and
    // "ThreadsMax" find the same option.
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
    // The recent sessions are stored under the product key's MRU subkey, so they are written again
    // only after that key was deleted. The URL history is saved every time.
    if (productKeyDeleted)
        m_recentSessions->Save();
    m_urlHistory->Save();
    // The result reports whether the commit succeeded.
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
    static const std::vector<const char *> names = {
        "AlertOnDataFormat",  "AlertOnDeletion",         "AlertOnThreads",    "AlertOnRuleDeletion",
        "AlertOnCorrectZOLX", "AlertOnIncompleteImport", "AlertOnPastedDatas"};
    return names;
}

void TOptions::ResetNotifications()
{
    for (const char *name : NotificationOptions())
        SetParameter(name, true);
    // Example: a system mask of 1 turns AlertOnAffinity off and AlertOnMonoProcessor on; any mask
    // above 1 does the opposite.
    SetParameter(Opt::AlertOnAffinity, m_systemMask > 1);
    SetParameter(Opt::AlertOnMonoProcessor, m_systemMask == 1);
}

bool TOptions::SecretsPersistent() const
{
    return m_secrets.Persistent();
}

bool TOptions::UpdateVersion(const std::string &runningVersion)
{
    // The stored value is read before it is overwritten; otherwise the comparison would always see
    // the running version.
    const std::string stored = String(Opt::Version);
    SetParameter(Opt::Version, runningVersion);
    return stored != runningVersion;
}

}  // namespace skiffmark
