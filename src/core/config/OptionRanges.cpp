/*
 * Derives each option's allowed values from the Options dialog's control table, plus a few ranges
 * added by hand, and applies them in two ways. CheckOptionText judges text typed for an option
 * before it is set. InRangeValue says what a stored value is to be read as. The ranges are built
 * once, on first use, into a map keyed by option name, and an option with no entry accepts any
 * value of its kind. A numeric range also says how a value outside it is treated: clamped, or
 * replaced by the default, by a fixed value, or by a listed choice.
 */
#include "core/config/OptionRanges.h"

#include "core/config/CheckItems.h"
#include "core/config/OptionControls.h"
#include "core/config/Options.h"
#include "core/i18n/Messages.h"
#include "core/text/Format.h"
#include "core/text/StringUtil.h"

#include <algorithm>
#include <map>
#include <set>

namespace skiffmark {

namespace {

// What a stored value outside the range is read as.
enum class TOutside {
    // Pulled to the nearer end of [minimum, maximum].
    Clamp,
    // Replaced by the parameter's default value.
    Default,
    // Replaced by TRange::fixed.
    Fixed,
    // Reached by InRangeValue only through its outside switch, where it clamps; Choices ranges
    // pick the choice at or below earlier.
    NearestChoiceBelow
};

// Span checks [minimum, maximum]; Choices checks membership in choices; Protocols and Types check
// names against a catalogue; ProductToken checks the token's characters.
struct TRange {
    enum class TKind {
        Span,
        Choices,
        Protocols,
        Types,
        ProductToken
    } kind = TKind::Span;
    int minimum = 0;
    int maximum = 0;
    std::vector<int> choices;
    TOutside outside = TOutside::Clamp;
    int fixed = 0;
    // For a run's value of a site's depth or height: 0 up to this option's value.
    const char *siteLimit = nullptr;
};

using TKind = TRange::TKind;

// The ranges the Options dialog offers, from its own controls, and those of
// the options it does not show.
std::map<std::string, TRange, std::less<>> MakeRanges()
{
    // std::less<> lets RangeOf look up a string_view without building a std::string.
    std::map<std::string, TRange, std::less<>> ranges;
    // When several controls name one option, the later control's range replaces the earlier one.
    for (const TOptionControl &control : OptionsControls()) {
        TRange range;
        switch (control.kind) {
        case TOptionControlKind::Spin:
        case TOptionControlKind::ArrowSpin:
        case TOptionControlKind::Track:
            range.minimum = control.minimum;
            range.maximum = control.maximum;
            break;
        case TOptionControlKind::Choice:
            // A Choice stores an index, so three choices give the span 0..2.
            range.maximum = static_cast<int>(control.choices.size()) - 1;
            range.outside = TOutside::Default;
            break;
        case TOptionControlKind::Language:
            range.maximum = 1;
            range.outside = TOutside::Default;
            break;
        case TOptionControlKind::DateFormat:
            range.maximum = 3;
            range.outside = TOutside::Default;
            break;
        case TOptionControlKind::Adaptive:
            // Only the factor gets a range; AgentAdaptativeUse gets none, and `continue` skips the
            // assignment below.
            ranges["AgentAdaptativeFactor"] = {TKind::Choices, 0, 60, {0, 20, 40, 60}, TOutside::NearestChoiceBelow};
            continue;
        case TOptionControlKind::Processors:
            range.minimum = 1;  // at least one processor
            // Sixteen processor boxes make a 16-bit mask, so 0xFFFF is every box checked.
            range.maximum = 0xFFFF;
            range.outside = TOutside::Default;
            break;
        case TOptionControlKind::PortText:
            range.minimum = 1;
            range.maximum = 65535;
            range.outside = TOutside::Default;
            break;
        case TOptionControlKind::Protocols: range.kind = TKind::Protocols; break;
        case TOptionControlKind::Types: range.kind = TKind::Types; break;
        // Check, Text, Password, Command, Note and the other remaining kinds get no range.
        default: continue;
        }
        ranges[control.option] = range;
    }
    // Any other value than 0 and 1 acts as 2 (neither ask nor take the settings).
    for (const char *mode : {"OpenWarningMode", "SaveWarningMode"}) {
        // Only the outside rule changes; the span stays as a control set it, and operator[]
        // creates a 0..0 span when no control did.
        ranges[mode].outside = TOutside::Fixed;
        ranges[mode].fixed = 2;
    }
    // Options the dialog does not show, with the ranges they are given.
    ranges["FinderMailIEMode"] = {TKind::Span, 0, 2, {}, TOutside::Default};
    ranges["FinderIMIEMode"] = {TKind::Span, 0, 2, {}, TOutside::Default};
    ranges["AntiPoisonerLimit"] = {TKind::Span, 10, 500, {}, TOutside::Clamp};
    ranges["RobotsMode"] = {TKind::Span, 0, 2, {}, TOutside::Default};
    ranges["RobotsAgentToken"] = {TKind::ProductToken, 0, 0, {}, TOutside::Default};
    // siteLimit matters only to a ThisRun check in CheckOptionText.
    ranges["WalkerDefaultDepthSite"].siteLimit = "WalkerAllowedDepthSite";
    ranges["WalkerDefaultMaxSite"].siteLimit = "WalkerAllowedMaxSite";
    ranges["WalkerDefaultDepthPage"].siteLimit = "WalkerAllowedDepthPage";
    ranges["WalkerDefaultMaxPage"].siteLimit = "WalkerAllowedMaxPage";
    return ranges;
}

const TRange *RangeOf(std::string_view option)
{
    // Built on the first call; the language makes concurrent first callers wait for the
    // initialisation.
    static const auto ranges = MakeRanges();
    const auto found = ranges.find(option);
    return found == ranges.end() ? nullptr : &found->second;
}

// The names an accepted list may hold ("all" aside); empty when the
// catalogue is not there to say.
std::set<std::string> KnownNames(TKind kind)
{
    std::set<std::string> names;
    // An empty catalogue gives an empty set, which turns the name check off.
    const std::vector<TCheckItem> items = kind == TKind::Protocols ? ProtocolItems() : FileTypeItems();
    for (const auto &item : items)
        names.insert(item.name);
    // "unknown" is added only to a non-empty catalogue, so an empty set still means there is no
    // catalogue.
    if (!names.empty() && kind == TKind::Protocols)
        names.insert("unknown");
    return names;
}

std::string NamesText(const std::set<std::string> &names)
{
    // For {"ftp", "http"} this gives "all|ftp|http", in the set's sorted order.
    std::string text = "all";
    for (const auto &name : names)
        text += "|" + name;
    return text;
}

// A robots.txt product token: letters, "-" and "_", at least one.
bool IsProductToken(std::string_view text)
{
    if (text.empty())
        return false;
    // Only ASCII letters, "-" and "_" are accepted; "Bot2" fails because of the digit.
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_'; });
}

bool InSpan(int value, int minimum, int maximum)
{
    return value >= minimum && value <= maximum;
}

std::string ChoicesText(const std::vector<int> &choices)
{
    std::string text;
    for (int choice : choices)
        text += (text.empty() ? "" : ", ") + std::to_string(choice);
    return text;
}

}  // namespace

TOptionTextCheck CheckOptionText(const TOptions &options, const TOptionParameter &parameter, std::string_view text,
                                 TOptionUse use)
{
    TOptionTextCheck check;
    const std::string trimmed = Trim(text);
    // The text is first parsed by kind with the same words SetFromText accepts; only afterwards is
    // the range checked.
    switch (parameter.ValueKind()) {
    case TOptionKind::Integer: {
        int number = 0;
        if (!ParseInt32(trimmed, number)) {
            check.verdict = TOptionTextVerdict::NotOfItsKind;
            return check;
        }
        check.value = static_cast<std::int32_t>(number);
        break;
    }
    case TOptionKind::Boolean: {
        const std::string lowered = ToLowerAscii(trimmed);
        if (lowered == "true" || lowered == "1" || lowered == "yes" || lowered == "on") {
            check.value = true;
        } else if (lowered == "false" || lowered == "0" || lowered == "no" || lowered == "off") {
            check.value = false;
        } else {
            check.verdict = TOptionTextVerdict::NotOfItsKind;
        }
        // Booleans are never looked up in the ranges.
        return check;
    }
    // A string keeps its untrimmed text unless a range below replaces it.
    case TOptionKind::String: check.value = std::string(text); break;
    }

    const TRange *range = RangeOf(parameter.ValueName());
    if (!range)
        return check;
    if (range->kind == TKind::Protocols || range->kind == TKind::Types) {
        // Compared in lower case, as the start-up load leaves them.
        const std::string lowered = ToLowerAscii(trimmed);
        check.value = lowered;
        const std::set<std::string> names = KnownNames(range->kind);
        // An empty list or "all" is always accepted, and any list passes when there is no
        // catalogue to check against.
        if (lowered == "all" || lowered.empty() || names.empty())
            return check;
        // Each "|"-separated name must be known; when one is not, allowed lists every known name.
        for (const auto &name : Split(lowered, '|', false)) {
            if (names.count(name) == 0) {
                check.verdict = TOptionTextVerdict::OutOfRange;
                check.allowed = NamesText(names);
                return check;
            }
        }
        return check;
    }
    if (range->kind == TKind::ProductToken) {
        check.value = trimmed;
        if (!IsProductToken(trimmed)) {
            check.verdict = TOptionTextVerdict::OutOfRange;
            check.allowed = "A-Z a-z - _";
        }
        return check;
    }
    // A numeric or choice range expects the integer parsed above.
    const int number = std::get<std::int32_t>(check.value);
    if (range->kind == TKind::Choices) {
        if (std::find(range->choices.begin(), range->choices.end(), number) == range->choices.end()) {
            check.verdict = TOptionTextVerdict::OutOfRange;
            check.allowed = ChoicesText(range->choices);
        }
        return check;
    }
    int minimum = range->minimum;
    int maximum = range->maximum;
    // For this run, a site option ranges from 0 up to its limit option's current value; for
    // example, WalkerAllowedDepthSite at 10 gives 0..10 instead of the dialog's span.
    if (use == TOptionUse::ThisRun && range->siteLimit) {
        minimum = 0;
        maximum = options.Integer(range->siteLimit);
    }
    if (!InSpan(number, minimum, maximum)) {
        check.verdict = TOptionTextVerdict::OutOfRange;
        check.allowed = FormatText(MessageText(Msg::RangeFromTo), {std::int64_t{minimum}, std::int64_t{maximum}});
    }
    return check;
}

// The parameter itself is left unchanged; only the value to use is returned.
TOptionValue InRangeValue(const TOptionParameter &parameter)
{
    TOptionValue value = parameter.Value();
    const TRange *range = RangeOf(parameter.ValueName());
    if (!range)
        return value;
    if (range->kind == TKind::Protocols || range->kind == TKind::Types) {
        // Protocol and type lists are only lower-cased here; unlike CheckOptionText, their names
        // are not checked.
        if (const auto *text = std::get_if<std::string>(&value))
            return ToLowerAscii(*text);
        return value;
    }
    if (range->kind == TKind::ProductToken) {
        const auto *text = std::get_if<std::string>(&value);
        return text && IsProductToken(*text) ? value : parameter.DefaultValue();
    }
    const auto *number = std::get_if<std::int32_t>(&value);
    // A value held as another kind is returned as it is.
    if (!number)
        return value;
    if (range->kind == TKind::Choices) {
        // As the dialog reads it: the choice at or below, within the list.
        int chosen = range->choices.front();
        for (int choice : range->choices) {
            if (choice <= *number)
                chosen = choice;
        }
        return std::find(range->choices.begin(), range->choices.end(), *number) != range->choices.end()
                   ? value
                   : TOptionValue(static_cast<std::int32_t>(chosen));
    }
    // For example, AntiPoisonerLimit at 600 is clamped to 500, and ProxyPort at 70000 falls back
    // to its default, 8080.
    if (InSpan(*number, range->minimum, range->maximum))
        return value;
    switch (range->outside) {
    case TOutside::Clamp:
    case TOutside::NearestChoiceBelow:
        return static_cast<std::int32_t>(std::clamp(*number, range->minimum, range->maximum));
    case TOutside::Default: return parameter.DefaultValue();
    case TOutside::Fixed: return static_cast<std::int32_t>(range->fixed);
    }
    return value;
}

// Applies the same test that the RobotsAgentToken range uses.
bool ValidRobotsToken(std::string_view text)
{
    return IsProductToken(text);
}

}  // namespace skiffmark
