// The pause a server asks for with Retry-After (RFC 9110 §10.2.3): a number
// of seconds, or an HTTP date. Strict: anything else asks for nothing.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

namespace skiffmark {

// Seconds since 1970-01-01 00:00:00 UTC of an HTTP date in any of its three
// forms (IMF-fixdate, the obsolete RFC 850 form, asctime); none when value is
// not exactly one of them or names no real day and time.
std::optional<std::int64_t> ParseHttpDate(std::string_view value);

// The pause asked for by a Retry-After value. A date is measured from the
// server's own Date header when it sent a valid one (its clock, not ours,
// set the date), else from now; a date already past asks for no pause.
std::optional<std::chrono::seconds> ParseRetryAfter(std::string_view value, std::string_view serverDate,
                                                    std::chrono::system_clock::time_point now);

}  // namespace skiffmark
