/*
 * Keeps the options given for one run: Set checks each value and puts it into the options, and
 * each entry remembers the value the option held before. Reapply, ApplyToSite and
 * RestoreSiteDefaults then write the run values or the earlier values onto the options or a site's
 * settings, and StoredValue lets a session save the earlier values instead of the run ones. Set
 * must come first, since the other methods only replay its entries.
 */
#include "core/workspace/RunOptions.h"

#include "core/config/Options.h"
#include "core/crawl/SiteWalkerCapabilities.h"
#include "core/i18n/Messages.h"
#include "core/session/ZOLXManager.h"
#include "core/text/StringUtil.h"

#include <algorithm>

namespace skiffmark {

bool TRunOptions::Set(TOptions &options, const std::vector<std::pair<std::string, std::string>> &settings,
                      TRefusal &refusal)
{
    // Each name is looked up first: an unknown one refuses the whole line.
    for (const auto &[name, text] : settings)
        options.FindParameter(name);
    std::vector<std::pair<std::string, std::string>> later;
    auto take = [&](const std::string &name, const std::string &text, bool lastChance) {
        TOptionParameter &parameter = options.FindParameter(name);
        const TOptionTextCheck check = CheckOptionText(options, parameter, text, TOptionUse::ThisRun);
        // An out-of-range value is put off once, since its range may depend on a value that comes
        // later in the same list. On the second pass it is refused if it is still out of range.
        if (check.verdict == TOptionTextVerdict::OutOfRange && !lastChance) {
            later.emplace_back(name, text);
            return true;
        }
        if (check.verdict != TOptionTextVerdict::Accepted) {
            // A refusal returns at once, and values taken earlier in the list stay set in the
            // options and the entries.
            refusal = {name, text, check};
            return false;
        }
        const auto known = std::find_if(m_entries.begin(), m_entries.end(), [&](const TEntry &entry) {
            return EqualsIgnoringCase(entry.name, parameter.ValueName());
        });
        if (known == m_entries.end())
            m_entries.push_back({parameter.ValueName(), check.value, parameter.Value()});
        else
            known->runValue = check.value;
        parameter.SetValue(check.value);
        // A Language value also switches the language at once.
        if (EqualsIgnoringCase(name, "Language"))
            SetLanguage(parameter.AsInteger());
        return true;
    };
    for (const auto &[name, text] : settings) {
        if (!take(name, text, false))
            return false;
    }
    for (const auto &[name, text] : later) {
        if (!take(name, text, true))
            return false;
    }
    return true;
}

void TRunOptions::Reapply(TOptions &options) const
{
    for (const auto &entry : m_entries)
        options.FindParameter(entry.name).SetValue(entry.runValue);
}

void TRunOptions::ApplyToSite(TSiteWalkerCapabilities &settings) const
{
    for (const auto &entry : m_entries)
        SetSiteFieldFromValue(settings, entry.name, entry.runValue);
}

void TRunOptions::RestoreSiteDefaults(TSiteWalkerCapabilities &settings) const
{
    for (const auto &entry : m_entries)
        SetSiteFieldFromValue(settings, entry.name, entry.storedValue);
}

TOptionValue TRunOptions::StoredValue(const TOptionParameter &parameter) const
{
    for (const auto &entry : m_entries) {
        if (EqualsIgnoringCase(entry.name, parameter.ValueName()))
            return entry.storedValue;
    }
    // Options not given for this run answer with their current value.
    return parameter.Value();
}

}  // namespace skiffmark
