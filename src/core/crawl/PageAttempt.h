// What the walk of the page under way has met so far, attempt after attempt.
// The walk's final status reads it while the walk is still on its first page.
#pragma once

#include "core/platform/Clock.h"

#include <cstdint>
#include <string>

namespace skiffmark {

struct TPageAttempt {
    // The page.
    TClock::TTimePoint start;
    std::string redirectTarget;  // where the page's redirect led, for its status
    int hostPauses = 0;          // uncounted retries the host asked for
    bool blacklisted = false;
    bool robotsRefused = false;  // robots.txt refused the page: it was not fetched
    bool accepted = true;        // by the walker's rules; the next page's analysis starts from it
    bool failed = false;         // no usable answer: a time-out, a lost connection, a 4xx
    // The answer to the headers.
    bool got4xx = false;
    bool redirected = false;
    bool refused = false;  // too large, or of a media type the site refuses
    bool slow = false;
    // The attempt under way.
    bool lastAttempt = false;  // the last one the budget allows
    bool retry = false;        // another attempt follows
    bool uncounted = false;    // and it does not count: the host asked for a pause
    int timeoutKind = 0;       // 1 reading, 2 connecting

    // The page's fetches begin: its time starts, nothing has failed yet.
    void BeginPage(TClock::TTimePoint now);
    void BeginHeaderAttempt();
    // Returns lastAttempt.
    bool BeginAttempt(bool last);
};

// The status a walk ends with when it never got past its first page, from
// what that page's attempts met; sourceEmpty: no text of the page was kept.
std::uint8_t FirstPageStatus(const TPageAttempt &page, bool sourceEmpty);

}  // namespace skiffmark
