// The statistics of a session: 26 values computed from the site list, the
// results and the run, and the rows of the statistics view.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace skiffmark {

class TSiteItem;

// One statistics value: a number and the text shown for it.
class TStat {
public:
    void SetNumber(std::int32_t number);
    void SetText(const std::string &text);
    std::int32_t Value() const { return m_value; }
    const std::string &Text() const { return m_text; }
    std::string DisplayText() const { return m_text + " "; }
    std::uint8_t Flag() const { return m_flag; }

private:
    std::int32_t m_value = 0;
    std::string m_text = "0";
    std::uint8_t m_flag = 0;
};

enum TStatIndex : std::size_t {
    kSitesTotal,
    kSitesQueued,
    kSitesWalking,
    kSitesTerminated,
    kSitesInaccessible,
    kSitesRefused,
    kSitesCanceled,
    kSitesAborted,
    kSitesForbidden,
    kPagesTotal,
    kPagesQueued,
    kPagesScanned,
    kPagesRejectedLinks,
    kPagesRejectedItems,
    kItemsTotal,
    kItemsCollected,
    kItemsRejected,
    kSitesPerHour,
    kPagesPerHour,
    kItemsPerHour,
    kSelectivitySites,
    kSelectivityPages,
    kSelectivityItems,
    kSystemThreads,
    kSystemLimiter,
    kSystemMemory,
    kPagesRefusedByRobots,
    kLinksChecked,
    kLinksBroken,
    kLinksPending,
    kStatCount,
};

struct TStatisticsInput {
    std::vector<const TSiteItem *> sites;
    std::size_t resultRows = 0;
    // Items by link status: checked (broken among them) and waiting for a check.
    std::size_t checkedItems = 0;
    std::size_t brokenItems = 0;
    std::size_t pendingItems = 0;
    double hoursSinceRunStart = 0;  // whole days included
    int processThreads = -1;
    int pressure = 0;
};

class TStatistics {
public:
    void Reset();
    void Compute(const TStatisticsInput &input);
    const TStat &Stat(TStatIndex index) const { return m_stats[index]; }

    struct TViewRow {
        std::string label;
        std::string value;
        bool heading = false;  // headings and blank separators are drawn in bold
    };
    // The rows of the statistics view in the current language.
    std::vector<TViewRow> ViewRows() const;

private:
    std::array<TStat, kStatCount> m_stats;
};

// "37.50%": two decimals, a zero divisor giving "0.00%".
std::string PercentText(double part, double whole);

}  // namespace skiffmark
