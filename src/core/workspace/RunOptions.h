// Options given for one run only (the headless program's --set): the store
// holds them while the run lasts, checked and normalised as stored values
// are; they win over the settings every site keeps, yet the settings file,
// the sites of a saved session and its general settings keep their own values.
#pragma once

#include "core/config/OptionParameter.h"
#include "core/config/OptionRanges.h"

#include <string>
#include <string_view>
#include <vector>

namespace skiffmark {

class TOptions;
class TSiteWalkerCapabilities;

class TRunOptions {
public:
    // Why a value was refused.
    struct TRefusal {
        std::string name;
        std::string text;
        TOptionTextCheck check;
    };

    // Checks every NAME and text and puts the values into the store, in the
    // order given; a value whose range depends on another given here (a
    // site's depth within the allowed most) is checked after the others.
    // Stops at the first refusal (the run is then not made). Raises
    // EUnkonwnOptionParameter for a name that no option has, before any value is set.
    bool Set(TOptions &options, const std::vector<std::pair<std::string, std::string>> &settings, TRefusal &refusal);

    // Puts the values into the store again (after a session file brought its
    // general settings).
    void Reapply(TOptions &options) const;
    // A site's settings for this run: each per-site option given here replaces its own.
    void ApplyToSite(TSiteWalkerCapabilities &settings) const;
    // Settings made now from the store: the per-site options given here go back
    // to the settings file's values, as a site made without them would have.
    void RestoreSiteDefaults(TSiteWalkerCapabilities &settings) const;
    // The value the settings file holds for name when it was given here; else
    // the store's current one.
    TOptionValue StoredValue(const TOptionParameter &parameter) const;

    bool Empty() const { return m_entries.empty(); }

private:
    struct TEntry {
        std::string name;
        TOptionValue runValue;
        TOptionValue storedValue;
    };
    std::vector<TEntry> m_entries;
};

}  // namespace skiffmark
