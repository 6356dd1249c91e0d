// The values each option may take: the ranges and choices the Options dialog
// offers, how a value typed on a command line is checked against them, and
// what a stored value outside them is read as.
#pragma once

#include "core/config/OptionParameter.h"

#include <string>
#include <string_view>
#include <vector>

namespace skiffmark {

class TOptions;

// Who gives the value: a stored setting (the "set" command, the settings file),
// or a value for one run only, which also stands in for every site's own
// setting, so that the site depths and heights take what the site dialog
// offers (0 up to the allowed most) rather than the defaults' range.
enum class TOptionUse {
    Stored,
    ThisRun
};

enum class TOptionTextVerdict {
    Accepted,
    NotOfItsKind,  // not a number, not true or false
    OutOfRange,    // see the allowed text
};

struct TOptionTextCheck {
    TOptionTextVerdict verdict = TOptionTextVerdict::Accepted;
    TOptionValue value;   // the value to hold, normalised, when accepted
    std::string allowed;  // what is allowed, for the message ("5 to 200", "0, 20, 40, 60", ...)
};

// Parses text by the option's kind, normalises it as stored values are
// (lower-cased accepted lists) and checks it against the option's range.
TOptionTextCheck CheckOptionText(const TOptions &options, const TOptionParameter &parameter, std::string_view text,
                                 TOptionUse use);

// A value as the store holds it: the accepted lists lower-cased, and a value
// outside its range clamped to it, or read as the option's default, or as the
// value the program gives it (for OpenWarningMode and SaveWarningMode, any
// other value acts as 2). Options without a range are returned unchanged.
TOptionValue InRangeValue(const TOptionParameter &parameter);

// A robots.txt product token as RobotsAgentToken takes it: letters, "-" and "_", at least one.
bool ValidRobotsToken(std::string_view text);

}  // namespace skiffmark
