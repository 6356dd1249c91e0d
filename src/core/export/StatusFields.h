// The status of a collected link as the exports write it: seven fields after
// the ones each export had before, so that the readers of those keep working.
#pragma once

#include "core/results/LinkStatus.h"

#include <string>
#include <vector>

namespace skiffmark {

inline constexpr std::size_t kStatusFieldCount = 7;

// The captions, in the interface's language: "Status", "Status code",
// "Final URL", "Hops", "Content type", "Content length", "Response time (ms)".
std::vector<std::string> StatusFieldCaptions();

// The seven cells of a status: its text ("404 Not Found", "time-out", "not
// checked"...), then the code, the final URL, the hops, the content type and
// length and the response time, each empty when the check did not tell it.
// Appended to cells.
void AppendStatusCells(const TLinkStatus &status, std::vector<std::string> &cells);

// The status for programs, whatever the interface's language: "http" when an
// HTTP answer came, else "not-checked", "pending", "timeout", "refused",
// "tls", "dns", "too-many-redirects", "transfer-error", "mail-well-formed" or
// "mail-malformed".
const char *StatusName(const TLinkStatus &status);

}  // namespace skiffmark
