// The Options dialog's decisions, without any window: its pages and their
// controls, a working copy of the option values that the controls edit,
// which controls are enabled, what the proxy fields accept, and Apply, which
// writes what the user changed in one transaction.
#pragma once

#include "core/config/OptionControls.h"
#include "core/config/OptionKeys.h"
#include "core/config/OptionParameter.h"
#include "core/forms/SiteForm.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace skiffmark {

class TOptions;

// The blink targets of the resources page.
enum class TBlinkTarget {
    None = 0,
    Processors = 1,
    Threads = 2
};

// Where a caller opens the dialog: page, blink target, collapsed bar.
struct TOptionsOpening {
    int page = 0;  // 0: the page shown last
    TBlinkTarget blink = TBlinkTarget::None;
    bool collapsed = false;
};
// The opening for a page name of the run warnings ("processors", "threads")
// or of a ribbon launcher ("scanning", "collecting").
TOptionsOpening OptionsOpeningFor(const std::string &name);

// The name of "adaptive" list entry index: 0 none ... 3 fast.
int AdaptiveIndex(bool use, std::int32_t factor);

// A port text the proxy accepts: a whole number 1...65535.
bool ValidPortText(const std::string &text);
// Why a port text is refused: not a whole number at all, or one outside 1 to 65535.
enum class TPortTextProblem {
    None,
    NotANumber,
    OutOfRange
};
TPortTextProblem PortTextProblem(const std::string &text);
// A proxy host: not empty, an optional "scheme://", then letters, digits and
// ".-_:[]" only (a name, an IPv4 or a bracketed IPv6 address).
bool ValidProxyHost(const std::string &text);

enum class TApplyResult {
    Applied,
    BadProxyHost,
    BadProxyPort,
    BadRobotsToken,
    NotSaved
};

class TOptionsFormValues {
public:
    TOptionsFormValues(const TOptions &options, std::uint32_t systemMask, bool tlsAvailable);

    // The value the dialog shows for an option.
    TOptionValue Value(const std::string &option) const;
    std::int32_t Integer(const std::string &option) const;
    bool Boolean(const std::string &option) const;
    std::string String(const std::string &option) const;
    // The user's change; dependent values follow (SiteSlow off clears SiteSlowAdapt).
    void Set(const std::string &option, TOptionValue value);
    bool Changed(const std::string &option) const { return m_changed.count(option) > 0; }
    // The same by typed key: Integer(Opt::ThreadsMax).
    template <typename T>
    TOptionValue Value(TOptionKey<T> key) const
    {
        return Value(std::string(key.name));
    }
    std::int32_t Integer(TOptionKey<std::int32_t> key) const { return Integer(std::string(key.name)); }
    bool Boolean(TOptionKey<bool> key) const { return Boolean(std::string(key.name)); }
    std::string String(TOptionKey<std::string> key) const { return String(std::string(key.name)); }
    template <typename T, typename V>
    requires TOptionKeyAccepts<T, V>
    void Set(TOptionKey<T> key, V &&value) { Set(std::string(key.name), OptionValueFor<T>(std::forward<V>(value))); }
    template <typename T>
    bool Changed(TOptionKey<T> key) const
    {
        return Changed(std::string(key.name));
    }
    const std::set<std::string> &ChangedOptions() const { return m_changed; }

    // Processor boxes: bit n of AffinityMask, enabled with bit n of the system mask.
    bool ProcessorChecked(int cpu) const;
    bool ProcessorEnabled(int cpu) const;
    void SetProcessor(int cpu, bool checked);

    int AdaptiveChoice() const;
    void SetAdaptiveChoice(int index);

    // The port as typed; the stored integer changes when it is valid.
    std::string PortText() const { return m_portText; }
    bool SetPortText(const std::string &text);  // false: refused, the old text stays

    // A new password typed by the user (empty: keep the stored one).
    void SetPassword(const std::string &password);
    bool HasStoredPassword() const { return m_hasStoredPassword; }

    const std::vector<TCheckItem> &Protocols() const { return m_protocols; }
    const std::vector<TCheckItem> &Types() const { return m_types; }
    std::vector<bool> CheckedProtocols() const;
    std::vector<bool> CheckedTypes() const;
    void SetProtocols(const std::vector<bool> &checked);
    void SetTypes(const std::vector<bool> &checked);

    bool Enabled(const TOptionControl &control) const;

    // Writes every value as the dialog shows it into the store and saves the
    // store in one transaction. Nothing is written when a proxy field or the
    // robots.txt token is refused.
    TApplyResult Apply(TOptions &options);
    // "Reset notifications": the alerts on again, in this copy only.
    void ResetNotifications();

private:
    void Normalise();

    std::map<std::string, TOptionValue> m_values;
    std::set<std::string> m_changed;
    std::uint32_t m_systemMask;
    bool m_tlsAvailable;
    std::string m_portText;
    std::optional<std::string> m_newPassword;
    bool m_hasStoredPassword = false;
    std::vector<TCheckItem> m_protocols;
    std::vector<TCheckItem> m_types;
};

}  // namespace skiffmark
