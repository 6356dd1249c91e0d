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
    kStatusUnknown = 15,  // and every code above
};

// Catalogue message of a status code; codes 15 and above share "unknown".
int SiteStatusMessage(int status);
// The status text in the current language.
std::string SiteStatusText(int status);

} // namespace skiffmark
