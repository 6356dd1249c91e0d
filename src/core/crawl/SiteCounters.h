// What a site's row shows of its walk: the counters and the page times. The
// walker keeps its own copy while it walks and hands it to the site whole.
#pragma once

#include <climits>
#include <cstdint>

namespace skiffmark {

struct TSiteCounters {
    static constexpr std::int32_t kNoMinTime = INT32_MAX;

    std::int32_t MinTime = 0;
    std::int32_t MaxTime = 0;
    std::int32_t AvgTime = 0;
    std::int32_t SitesDetected = 0;
    std::int32_t PagesQueued = 0;
    std::int32_t PagesVisited = 0;
    std::int32_t ItemsFound = 0;
    std::int32_t PagesRefused = 0;
    std::int32_t PagesRobotsRefused = 0;  // not fetched because robots.txt refuses them
    std::int32_t SpareCount = 0;
    std::int32_t LinksIgnored = 0;

    // A walk that has timed no page yet.
    static TSiteCounters OfNewWalk();
    // A site queued again: no time, nothing counted.
    static TSiteCounters OfQueuedSite();
    // A site never walked: no time, and "?" for what only a walk finds.
    static TSiteCounters OfNewSite();

    // Takes one more page time into the minimum, maximum and running average;
    // timedPages counts the pages timed before this one.
    void AddPageTime(std::int32_t time, std::int32_t timedPages);
};

}  // namespace skiffmark
