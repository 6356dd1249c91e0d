/*
 * Keeps the Options dialog's working copy as a map from option name to value. The map is filled
 * from the store, clamped by Normalise to what the controls can show, and edited through Set,
 * which records each changed name. The processor, adaptive, port, password and protocol/type
 * helpers translate between control states and stored values, and Enabled derives the dependencies
 * between controls from the copy. Apply checks the proxy host and the robots token before writing
 * the whole map back and saving. The password is kept outside the map, so the stored secret is
 * never copied into it.
 */
#include "core/forms/OptionsForm.h"

#include "core/config/OptionRanges.h"
#include "core/config/Options.h"
#include "core/i18n/Messages.h"
#include "core/rules/ProtocolCatalogue.h"

#include <algorithm>
#include <cctype>

namespace skiffmark {

namespace {

using C = TOptionControlKind;

// These are the proxy fields that Enabled greys out together when ProxyUse is off.
bool IsProxyDetail(const std::string &option)
{
    return option == "ProxyBasicAuthentication" || option == "ProxyServer" || option == "ProxyPort" ||
           option == "ProxyUserName" || option == "ProxyPassword";
}

}  // namespace

TOptionsOpening OptionsOpeningFor(const std::string &name)
{
    if (name == "processors")
        return {3, TBlinkTarget::Processors, true};
    if (name == "threads")
        return {3, TBlinkTarget::Threads, true};
    if (name == "scanning")
        return {10, TBlinkTarget::None, true};
    if (name == "collecting")
        return {15, TBlinkTarget::None, true};
    // Unknown names give the default opening: page 0, the one shown last, with nothing blinking
    // and the bar not collapsed.
    return {};
}

int AdaptiveIndex(bool use, std::int32_t factor)
{
    // The factor becomes an index in steps of 20 and is then clamped. A factor of 45 gives 2, 100
    // gives 3, and a negative factor gives 0. With use off, the index is 0 whatever the factor.
    return use ? std::clamp(factor / 20, 0, 3) : 0;
}

bool ValidPortText(const std::string &text)
{
    return PortTextProblem(text) == TPortTextProblem::None;
}

TPortTextProblem PortTextProblem(const std::string &text)
{
    // Empty text and any non-digit, including signs and spaces, are refused before stoi ever sees
    // the text.
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
        return TPortTextProblem::NotANumber;
    // Digits only: a long run of them is out of range, whatever its value.
    const std::size_t first = text.find_first_not_of('0');
    // Leading zeros are ignored when digits are counted, so "00080" passes while "123456" is
    // refused without conversion. This keeps stoi within int range. An all-zero text has no
    // significant digit and means port 0, which is out of range.
    if (first == std::string::npos || text.size() - first > 5)
        return TPortTextProblem::OutOfRange;
    const int port = std::stoi(text);
    // With at most five significant digits the value is at most 99999, so this range check
    // decides: "65536" is refused and "65535" is accepted.
    return port >= 1 && port <= 65535 ? TPortTextProblem::None : TPortTextProblem::OutOfRange;
}

bool ValidProxyHost(const std::string &text)
{
    std::string host = text;
    if (const std::size_t scheme = host.find("://"); scheme != std::string::npos) {
        const std::string name = host.substr(0, scheme);
        if (name.empty() ||
            !std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isalnum(c) != 0; }))
            return false;
        host.erase(0, scheme + 3);
    }
    // One trailing slash is tolerated. A second one stays in the host and fails the character
    // check.
    if (!host.empty() && host.back() == '/')
        host.pop_back();
    return !host.empty() && std::all_of(host.begin(), host.end(), [](unsigned char c) {
        return std::isalnum(c) != 0 || c == '.' || c == '-' || c == '_' || c == ':' || c == '[' || c == ']';
    });
}

TOptionsFormValues::TOptionsFormValues(const TOptions &options, std::uint32_t systemMask, bool tlsAvailable)
    : m_systemMask(systemMask), m_tlsAvailable(tlsAvailable), m_protocols(ProtocolItems()), m_types(FileTypeItems())
{
    for (const auto &parameter : options.Parameters())
        m_values[parameter->ValueName()] = parameter->Value();
    // The secret never enters the working copy: only whether there is one.
    m_hasStoredPassword = !options.String(Opt::ProxyPassword).empty();
    m_values.erase("ProxyPassword");
    // The port text starts as the copied integer in decimal. Integer gives 0 when the option is
    // missing or holds a string.
    m_portText = std::to_string(Integer(Opt::ProxyPort));
    // Normalise writes straight into m_values, not through Set, so clamped values are not counted
    // as user changes.
    Normalise();
}

void TOptionsFormValues::Normalise()
{
    // What the controls can show: Apply writes it back as shown.
    for (const TOptionControl &control : OptionsControls()) {
        const std::string &option = control.option;
        switch (control.kind) {
        case C::Spin:
        case C::ArrowSpin:
        case C::Track:
            // An out-of-range value takes the nearer bound: 500 with a range of 1 to 100 becomes
            // 100.
            m_values[option] = std::clamp(Integer(option), static_cast<std::int32_t>(control.minimum),
                                          static_cast<std::int32_t>(control.maximum));
            break;
        case C::Choice:
            // Indices past the last entry fall back to the last one, and negative indices fall
            // back to the first.
            m_values[option] = std::clamp(Integer(option), 0, static_cast<std::int32_t>(control.choices.size()) - 1);
            break;
        case C::Language: m_values[option] = std::clamp(Integer(option), 0, 1); break;
        case C::DateFormat: m_values[option] = std::clamp(Integer(option), 0, 3); break;
        // The adaptive control covers two options, and both are rewritten from the derived index.
        // With use on, a factor of 45 is stored as 40, and a factor of 10 turns use off with
        // factor 0.
        case C::Adaptive: {
            const int index = AdaptiveChoice();
            m_values["AgentAdaptativeUse"] = index > 0;
            m_values["AgentAdaptativeFactor"] = std::int32_t{index * 20};
            break;
        }
        default: break;
        }
    }
}

TOptionValue TOptionsFormValues::Value(const std::string &option) const
{
    const auto found = m_values.find(option);
    // A missing option gives a default-constructed value, which Integer, Boolean and String read
    // as 0, false and empty.
    return found == m_values.end() ? TOptionValue{} : found->second;
}

std::int32_t TOptionsFormValues::Integer(const std::string &option) const
{
    const TOptionValue value = Value(option);
    // Flags read as 1 or 0 and strings read as 0, so Boolean works on both flag and numeric
    // options.
    if (const auto *number = std::get_if<std::int32_t>(&value))
        return *number;
    if (const auto *flag = std::get_if<bool>(&value))
        return *flag ? 1 : 0;
    return 0;
}

bool TOptionsFormValues::Boolean(const std::string &option) const
{
    return Integer(option) != 0;
}

std::string TOptionsFormValues::String(const std::string &option) const
{
    const TOptionValue value = Value(option);
    const auto *text = std::get_if<std::string>(&value);
    return text ? *text : std::string();
}

void TOptionsFormValues::Set(const std::string &option, TOptionValue value)
{
    if (option == "ProxyPassword") {
        // The password bypasses both the map and the change set. A value that is not a string
        // counts as empty, which keeps the stored password.
        SetPassword(std::get_if<std::string>(&value) ? std::get<std::string>(value) : std::string());
        return;
    }
    m_values[option] = std::move(value);
    m_changed.insert(option);
    // Turning SiteSlow off also turns SiteSlowAdapt off through Set, so SiteSlowAdapt is recorded
    // as changed too. The recursion ends because the inner call sets a different option.
    if (option == "SiteSlow" && !Boolean(Opt::SiteSlow) && Boolean(Opt::SiteSlowAdapt))
        Set("SiteSlowAdapt", false);
}

bool TOptionsFormValues::ProcessorChecked(int cpu) const
{
    // A cpu outside 0 to 15 is never checked. Otherwise, bit cpu of the mask read as unsigned
    // decides: cpu 3 with mask 0b1010 is checked.
    return cpu >= 0 && cpu < 16 && (static_cast<std::uint32_t>(Integer(Opt::AffinityMask)) >> cpu & 1U) != 0;
}

bool TOptionsFormValues::ProcessorEnabled(int cpu) const
{
    return cpu >= 0 && cpu < 16 && (m_systemMask >> cpu & 1U) != 0;
}

void TOptionsFormValues::SetProcessor(int cpu, bool checked)
{
    if (cpu < 0 || cpu >= 16)
        return;
    auto mask = static_cast<std::uint32_t>(Integer(Opt::AffinityMask));
    // Sets or clears one bit. cpu 2 on a mask of 0b0001 gives 0b0101, and unchecking it returns
    // 0b0001.
    mask = checked ? (mask | 1U << cpu) : (mask & ~(1U << cpu));
    Set("AffinityMask", static_cast<std::int32_t>(mask));
}

int TOptionsFormValues::AdaptiveChoice() const
{
    return AdaptiveIndex(Boolean(Opt::AgentAdaptativeUse), Integer(Opt::AgentAdaptativeFactor));
}

void TOptionsFormValues::SetAdaptiveChoice(int index)
{
    // Out-of-range indices are clamped, so 7 is stored as index 3: use on, factor 60.
    index = std::clamp(index, 0, 3);
    Set("AgentAdaptativeUse", index > 0);
    Set("AgentAdaptativeFactor", std::int32_t{index * 20});
}

bool TOptionsFormValues::SetPortText(const std::string &text)
{
    // Invalid text leaves both the typed text and the stored port unchanged. Valid text is kept as
    // typed, leading zeros included, while the option gets its value: "080" stores 80.
    if (!ValidPortText(text))
        return false;
    m_portText = text;
    Set("ProxyPort", static_cast<std::int32_t>(std::stoi(text)));
    return true;
}

void TOptionsFormValues::SetPassword(const std::string &password)
{
    // An empty entry cancels any pending new password; the stored one is not cleared.
    if (password.empty())
        m_newPassword.reset();
    else
        m_newPassword = password;
}

std::vector<bool> TOptionsFormValues::CheckedProtocols() const
{
    return CheckedItems(m_protocols, String(Opt::AcceptedPrototypes));
}

std::vector<bool> TOptionsFormValues::CheckedTypes() const
{
    return CheckedItems(m_types, String(Opt::AcceptedTypes));
}

void TOptionsFormValues::SetProtocols(const std::vector<bool> &checked)
{
    // The same item list is used to read the checked state and to write it back, so both
    // directions agree on item order.
    Set("AcceptedPrototypes", AcceptedValue(m_protocols, checked));
}

void TOptionsFormValues::SetTypes(const std::vector<bool> &checked)
{
    Set("AcceptedTypes", AcceptedValue(m_types, checked));
}

bool TOptionsFormValues::Enabled(const TOptionControl &control) const
{
    const std::string &option = control.option;
    if (IsProxyDetail(option))
        return Boolean(Opt::ProxyUse);
    if (option == "AgentHumanMaxWait")
        return Boolean(Opt::AgentHumanBehaviour);
    if (option == "SiteSlowAdapt")
        return Boolean(Opt::SiteSlow);
    if (option == "SiteSlowAdaptMaxFactor")
        return Boolean(Opt::SiteSlow) && Boolean(Opt::SiteSlowAdapt);
    if (option == "ScannerMaxSize")
        return Boolean(Opt::ScannerLimitSize);
    if (option == "AgentMaxRedirects")
        return Boolean(Opt::AgentHandleRedirects);
    if (option == "AntiPoisonerLimit")
        return Boolean(Opt::AntiPoisonerUse);
    if (option == "ResetNotifications" || option == "AlertOnDataFormat")
        return Boolean(Opt::CheckForAlert);
    // Enabled only when the system mask is above 1; a mask holding just bit 0, or nothing,
    // disables it.
    if (option == "AlertOnAffinity")
        return m_systemMask > 1;
    if (option == "AgentHandleSSL")
        return m_tlsAvailable;
    return true;
}

TApplyResult TOptionsFormValues::Apply(TOptions &options)
{
    // Both checks run before anything is written, so a refused host or token leaves the store
    // untouched. The host is checked only while the proxy is in use.
    if (Boolean(Opt::ProxyUse) && !ValidProxyHost(String(Opt::ProxyServer)))
        return TApplyResult::BadProxyHost;
    if (!ValidRobotsToken(String(Opt::RobotsAgentToken)))
        return TApplyResult::BadRobotsToken;
    // Every value in the copy is written, not only the changed ones, so normalised values reach
    // the store too.
    for (const auto &[option, value] : m_values)
        options.SetParameter(option, value);
    if (m_newPassword) {
        // The password is written separately and only when one was typed. Afterwards the form
        // knows a stored password exists.
        options.SetParameter(Opt::ProxyPassword, *m_newPassword);
        m_hasStoredPassword = true;
    }
    // Also after a reset, which changes the language without the list.
    const bool languageChanged = Integer(Opt::Language) != CurrentLanguage();
    // The change set and the pending password are cleared before the language switch, so further
    // edits start from a clean copy.
    m_changed.clear();
    m_newPassword.reset();
    if (languageChanged) {
        // The new language is read from the store just written. The protocol and type lists are
        // rebuilt so their captions follow it, while the map keeps the saved values.
        SetLanguage(options.Integer(Opt::Language));
        ApplyLanguageToSchemes();
        // The lists show captions of the new language.
        m_protocols = ProtocolItems();
        m_types = FileTypeItems();
    }
    options.RecentSessions().MarkChanged();
    // If the save fails, the store already holds the new values, and only NotSaved tells the
    // caller.
    return options.SaveAll(false) ? TApplyResult::Applied : TApplyResult::NotSaved;
}

void TOptionsFormValues::ResetNotifications()
{
    // Each notification flag goes through Set, so it shows as changed and is written at Apply. The
    // affinity and mono-processor alerts follow the system mask: a mask of 1 turns the
    // mono-processor alert on and the affinity alert off.
    for (const char *option : TOptions::NotificationOptions())
        Set(option, true);
    Set("AlertOnAffinity", m_systemMask > 1);
    Set("AlertOnMonoProcessor", m_systemMask == 1);
}

}  // namespace skiffmark
