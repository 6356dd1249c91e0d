// The option store: every setting of the system, registered with its default,
// mirrored in the hive and read by name from anywhere in the program.
#pragma once

#include "core/config/HTFSpec.h"
#include "core/config/MRHList.h"
#include "core/config/MRUList.h"
#include "core/config/OptionKeys.h"
#include "core/config/OptionParameter.h"
#include "core/platform/Errors.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace skiffmark {

class THive;
class TSecretStore;

// Raised by FindParameter for a name that no option has: a programming error.
class EUnkonwnOptionParameter : public ESkiffmarkError {
public:
    explicit EUnkonwnOptionParameter(std::string_view requestedName);
};

// What the start-up load needs to know about the machine and the user.
struct TOptionEnvironment {
    std::uint32_t processMask = 1;
    std::uint32_t systemMask = 1;
    bool userPrefersFrench = false;
    std::string programFolder = "./";

    static TOptionEnvironment OfThisMachine();
};

// Steps of the start-up load that belong to the rule lists and the catalogues:
// filling the built-in content, loading and saving the persisted lists,
// creating the file-type catalogue. Empty until those parts are attached.
struct TOptionListHooks {
    std::function<void()> fillBuiltIns;
    std::function<void()> loadLists;
    std::function<void()> saveLists;
    std::function<void()> createCatalogues;
};

class TOptions {
public:
    static constexpr const char *kRootKey = "\\Software\\Orvendel";
    static constexpr const char *kCommonSettingsKey = "\\Software\\Orvendel\\Common Settings";
    static constexpr const char *kProductKey = "\\Software\\Orvendel\\Skiffmark";
    static constexpr const char *kWalkingKey = "\\Software\\Orvendel\\Skiffmark\\Walking Options";
    static constexpr const char *kExploringKey = "\\Software\\Orvendel\\Skiffmark\\Exploring Options";
    static constexpr const char *kScanningKey = "\\Software\\Orvendel\\Skiffmark\\Scanning Options";
    static constexpr const char *kDetectingKey = "\\Software\\Orvendel\\Skiffmark\\Detecting Options";
    static constexpr const char *kFirstLaunchVersion = "first launch";

    // Runs the whole start-up load: registers every option, loads it (writing
    // defaults where nothing is stored), runs the list hooks, sets the
    // interface language and saves everything back.
    TOptions(THive &hive, TSecretStore &secrets, const TOptionEnvironment &environment, TOptionListHooks hooks = {});
    ~TOptions();
    TOptions(const TOptions &) = delete;
    TOptions &operator=(const TOptions &) = delete;

    // Case-insensitive lookup; raises EUnkonwnOptionParameter when absent.
    TOptionParameter &FindParameter(std::string_view name) const;
    // Current value := value, without registry access and without type check.
    void SetParameter(std::string_view name, TOptionValue value);

    // Readings by name, for the places that take a name at run time (--set, listings).
    std::int32_t Integer(std::string_view name) const { return FindParameter(name).AsInteger(); }
    bool Boolean(std::string_view name) const { return FindParameter(name).AsBoolean(); }
    std::string String(std::string_view name) const { return FindParameter(name).AsString(); }

    // Readings and writings by typed key: Integer(Opt::ThreadsMax).
    template <typename T>
    TOptionParameter &FindParameter(TOptionKey<T> key) const
    {
        return FindParameter(key.name);
    }
    std::int32_t Integer(TOptionKey<std::int32_t> key) const { return Integer(key.name); }
    bool Boolean(TOptionKey<bool> key) const { return Boolean(key.name); }
    std::string String(TOptionKey<std::string> key) const { return String(key.name); }
    template <typename T, typename V>
    requires TOptionKeyAccepts<T, V>
    void SetParameter(TOptionKey<T> key, V &&value)
    {
        SetParameter(key.name, OptionValueFor<T>(std::forward<V>(value)));
    }

    const std::vector<std::unique_ptr<TOptionParameter>> &Parameters() const { return m_parameters; }

    // Writes every option (one transaction), then the lists when asked, then the
    // URL history; false when the transaction could not be committed (nothing written).
    bool SaveAll(bool withLists);
    void LoadLists();
    void SaveLists();

    // The Options dialog's "Reset options": every option back to its default.
    void ResetAllOptions();
    // The Options dialog's "Reset notifications": the alerts shown again.
    void ResetNotifications();
    static const std::vector<const char *> &NotificationOptions();
    // Whether the proxy password outlives the process (a desktop secret store answers).
    bool SecretsPersistent() const;

    // Compares the stored Version with the running version, stores the running
    // one and returns true when they differed (first start of this version).
    bool UpdateVersion(const std::string &runningVersion);

    std::uint32_t SystemMask() const { return m_systemMask; }
    std::uint32_t DefaultProcessorMask() const { return m_defaultProcessorMask; }

    TMRUList &RecentSessions() { return *m_recentSessions; }
    const THTFSpecList &Templates() const { return *m_templates; }
    TMRHList &UrlHistory() { return *m_urlHistory; }
    THive &Hive() const { return m_hive; }

    // The one store of the process, reached from everywhere; set by the program
    // at start-up (and by tests).
    static TOptions *Instance();
    static void SetInstance(TOptions *options);

private:
    void RegisterAll(const TOptionEnvironment &environment);
    TOptionParameter &RegisterParameter(const char *keyPath, const char *valueName, TOptionValue defaultValue);
    void RegisterSecret(const char *keyPath, const char *valueName);

    THive &m_hive;
    TSecretStore &m_secrets;
    TOptionListHooks m_hooks;
    std::uint32_t m_systemMask = 1;
    std::uint32_t m_defaultProcessorMask = 1;
    std::vector<std::unique_ptr<TOptionParameter>> m_parameters;
    std::unordered_map<std::string, TOptionParameter *> m_byLowerName;
    std::unique_ptr<TMRUList> m_recentSessions;
    std::unique_ptr<TMRHList> m_urlHistory;
    std::unique_ptr<THTFSpecList> m_templates;
};

}  // namespace skiffmark
