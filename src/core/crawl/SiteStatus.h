// Walk status codes of a site and their texts.
#pragma once

#include <cstdint>
#include <string>

namespace skiffmark {

enum TSiteStatus : std::uint8_t {
    kStatusQueued = 0,
    kStatusWalking = 1,
    kStatusTerminated = 2,
    kStatusNoResponse = 3,
    kStatusBlackListed = 4,
    kStatusWalkerRules = 5,
    kStatusPaused = 6,
    kStatusCanceled = 7,
    kStatusTimeOut = 8,
    kStatusForbidden = 9,  // reserved: no step sets it
    kStatusRootMedia = 10,
    kStatusRedirected = 11,
    kStatusHeaderError = 12,
    kStatusThreadFailure = 13,
    kStatusRecycling = 14,
    kStatusUnknown = 15,         // and every code above but the ones below
    kStatusWaitingForHost = 16,  // the server asked for a pause (429, 503)
};

// Catalogue message of a status code; unknown codes share "unknown".
int SiteStatusMessage(int status);
// The walk of the site is under way (walking, paused or waiting for its host).
inline bool IsWalkingStatus(int status)
{
    return status == kStatusWalking || status == kStatusPaused || status == kStatusWaitingForHost;
}
// The status text in the current language.
std::string SiteStatusText(int status);

}  // namespace skiffmark
