/*
 * Builds the starting counters for a new walk, a requeued site and a new site, and folds each page
 * time into the minimum, maximum and average.
 */
#include "core/crawl/SiteCounters.h"

#include <algorithm>

namespace skiffmark {

TSiteCounters TSiteCounters::OfNewWalk()
{
    TSiteCounters counters;
    // With kNoMinTime, the first std::min in AddPageTime takes the page's time, and a MaxTime of
    // -1 lets std::max do the same. With timedPages 0, the -1 average is multiplied away.
    counters.MinTime = kNoMinTime;
    counters.MaxTime = counters.AvgTime = -1;
    return counters;
}

TSiteCounters TSiteCounters::OfQueuedSite()
{
    TSiteCounters counters;
    counters.MinTime = counters.MaxTime = counters.AvgTime = -1;
    return counters;
}

TSiteCounters TSiteCounters::OfNewSite()
{
    TSiteCounters counters;
    counters.SitesDetected = counters.PagesQueued = counters.ItemsFound = -1;
    counters.MinTime = kNoMinTime;
    counters.MaxTime = counters.AvgTime = -1;
    return counters;
}

void TSiteCounters::AddPageTime(std::int32_t time, std::int32_t timedPages)
{
    MinTime = std::min(MinTime, time);
    MaxTime = std::max(MaxTime, time);
    // With AvgTime 100 over 3 pages and a new time of 200, this gives (200 + 300) / 4 = 125; the
    // cast truncates any fraction.
    const double average =
        (static_cast<double>(time) + static_cast<double>(AvgTime) * timedPages) / static_cast<double>(timedPages + 1);
    AvgTime = static_cast<std::int32_t>(average);
}

}  // namespace skiffmark
