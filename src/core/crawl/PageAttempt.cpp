/*
 * Resets the walk state of TPageAttempt at three depths (page, header answer, attempt) and folds
 * the flags a first page gathered into one status code, with FirstPageStatus letting each later
 * flag override the ones checked before it.
 */
#include "core/crawl/PageAttempt.h"

#include "core/crawl/SiteStatus.h"

namespace skiffmark {

// Only the timing, redirect target, pause count and failed restart; accepted, blacklisted,
// robotsRefused and the header flags keep their values.
void TPageAttempt::BeginPage(TClock::TTimePoint now)
{
    failed = false;
    start = now;
    redirectTarget.clear();
    hostPauses = 0;
}

void TPageAttempt::BeginHeaderAttempt()
{
    redirected = refused = got4xx = slow = false;
}

bool TPageAttempt::BeginAttempt(bool last)
{
    lastAttempt = last;
    retry = false;
    uncounted = false;
    return lastAttempt;
}

std::uint8_t FirstPageStatus(const TPageAttempt &page, bool sourceEmpty)
{
    // The later checks say more about the page: they win.
    std::uint8_t status = kStatusTerminated;
    if (sourceEmpty)
        status = kStatusUnknown;
    if (page.failed)
        status = kStatusNoResponse;
    // A page that both failed and got a 4xx ends as kStatusHeaderError.
    if (page.got4xx)
        status = kStatusHeaderError;
    if (page.redirected)
        status = kStatusRedirected;
    if (page.refused)
        status = kStatusRootMedia;
    if (!page.accepted)
        status = kStatusWalkerRules;
    if (page.blacklisted)
        status = kStatusBlackListed;
    if (page.robotsRefused)
        status = kStatusForbidden;
    return status;
}

}  // namespace skiffmark
