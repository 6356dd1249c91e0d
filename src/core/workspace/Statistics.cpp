/*
 * Turns the site list, the result counts and the run figures into fixed statistic slots, each with
 * a number and the text shown for it. Compute sums the per-site counters and groups the site
 * statuses into a few counts. It then derives totals, per-hour rates and rejection percentages
 * from slots that were already filled, so the order of the sets matters. ViewRows lays the slots
 * out, with headings and blank separators, for the statistics view.
 */
#include "core/workspace/Statistics.h"

#include "core/crawl/SiteItem.h"
#include "core/crawl/SiteStatus.h"
#include "core/i18n/Messages.h"
#include "core/text/StringUtil.h"

#include <cstdio>

namespace skiffmark {

void TStat::SetNumber(std::int32_t number)
{
    m_value = number;
    m_text = std::to_string(number);
}

void TStat::SetText(const std::string &text)
{
    m_text = text;
    int parsed = 0;
    // The number follows the text when ParseInt32 reads it, and is 0 when it fails, as with a
    // percentage text.
    m_value = ParseInt32(text, parsed) ? parsed : 0;
}

void TStatistics::Reset()
{
    for (auto &stat : m_stats)
        stat.SetNumber(0);
}

std::string PercentText(double part, double whole)
{
    // The result is the share that was rejected, not kept. For example, part 30 of whole 50 gives
    // 100 - 60 = "40.00%".
    double value = 0;
    if (whole != 0)
        value = 100.0 - part * 100.0 / whole;
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%.2f%%", value);
    return buffer;
}

void TStatistics::Compute(const TStatisticsInput &input)
{
    // One counter per status value. A site whose status is 17 or higher is counted in the total
    // but in no status group.
    std::array<std::int32_t, 17> byStatus{};
    std::int64_t pagesQueued = 0;
    std::int64_t pagesVisited = 0;
    std::int64_t pagesRefused = 0;
    std::int64_t pagesRefusedByRobots = 0;
    std::int64_t spare = 0;
    std::int64_t ignored = 0;
    for (const TSiteItem *site : input.sites) {
        if (site->Status < byStatus.size())
            ++byStatus[site->Status];
        // Negative queued counts are left out of the sum; the other counters are added as they
        // are.
        if (site->PagesQueued > 0)
            pagesQueued += site->PagesQueued;
        pagesVisited += site->PagesVisited;
        pagesRefused += site->PagesRefused;
        pagesRefusedByRobots += site->PagesRobotsRefused;
        spare += site->SpareCount;
        ignored += site->LinksIgnored;
    }
    auto set = [&](TStatIndex index, std::int64_t value) {
        m_stats[index].SetNumber(static_cast<std::int32_t>(value));
    };
    set(kSitesTotal, static_cast<std::int64_t>(input.sites.size()));
    set(kSitesQueued, byStatus[kStatusQueued]);
    set(kSitesWalking, byStatus[kStatusWalking] + byStatus[kStatusPaused] + byStatus[kStatusWaitingForHost]);
    set(kSitesTerminated, byStatus[kStatusTerminated] + byStatus[kStatusRedirected]);
    set(kSitesInaccessible, byStatus[kStatusNoResponse] + byStatus[kStatusHeaderError]);
    set(kSitesRefused, byStatus[kStatusBlackListed] + byStatus[kStatusWalkerRules] + byStatus[kStatusRootMedia]);
    set(kSitesCanceled, byStatus[kStatusCanceled]);
    set(kSitesAborted, byStatus[kStatusTimeOut]);
    set(kSitesForbidden, byStatus[kStatusForbidden]);
    set(kPagesTotal, pagesQueued);
    set(kPagesScanned, pagesVisited);
    set(kPagesRejectedLinks, pagesRefused);
    set(kPagesRejectedItems, spare);
    set(kPagesRefusedByRobots, pagesRefusedByRobots);
    set(kItemsRejected, ignored);
    set(kPagesQueued, pagesQueued - pagesVisited);
    set(kItemsCollected, static_cast<std::int64_t>(input.resultRows));
    set(kItemsTotal, static_cast<std::int64_t>(input.resultRows) + ignored);
    set(kLinksChecked, static_cast<std::int64_t>(input.checkedItems));
    set(kLinksBroken, static_cast<std::int64_t>(input.brokenItems));
    set(kLinksPending, static_cast<std::int64_t>(input.pendingItems));
    // With no elapsed time the per-hour slots are not set, so they keep whatever the last call or
    // Reset left in them. For example, 12 sites terminated over 1.5 hours give 8 sites per hour,
    // cut to a whole number.
    if (input.hoursSinceRunStart > 0) {
        const double hours = input.hoursSinceRunStart;
        set(kSitesPerHour, static_cast<std::int64_t>(m_stats[kSitesTerminated].Value() / hours));
        set(kPagesPerHour, static_cast<std::int64_t>(m_stats[kPagesScanned].Value() / hours));
        set(kItemsPerHour, static_cast<std::int64_t>(m_stats[kItemsCollected].Value() / hours));
    }
    // Sites selectivity is terminated against terminated plus forbidden plus refused. For example,
    // 30, 5 and 15 give "40.00%".
    const double terminated = m_stats[kSitesTerminated].Value();
    m_stats[kSelectivitySites].SetText(
        PercentText(terminated, terminated + m_stats[kSitesForbidden].Value() + m_stats[kSitesRefused].Value()));
    const double scanned = m_stats[kPagesScanned].Value();
    // Pages selectivity is scanned pages against scanned plus rejected-links pages.
    m_stats[kSelectivityPages].SetText(PercentText(scanned, scanned + m_stats[kPagesRejectedLinks].Value()));
    m_stats[kSelectivityItems].SetText(PercentText(m_stats[kItemsCollected].Value(), m_stats[kItemsTotal].Value()));
    set(kSystemThreads, input.processThreads);
    // The limiter slot shows the pressure with a percent sign, for example "45%"; its number is
    // then what ParseInt32 makes of that text.
    m_stats[kSystemLimiter].SetText(std::to_string(input.pressure) + "%");
}

std::vector<TStatistics::TViewRow> TStatistics::ViewRows() const
{
    struct TLayout {
        int message;  // 0: blank separator
        int stat;     // -1: a heading
    };
    // The table gives the view's order, which is not the enum's order. A message of 0 gives a
    // blank label, and a stat of -1 gives a heading row with no value.
    static constexpr TLayout kLayout[] = {
        {0, -1},
        {3103, -1},
        {3104, kSitesTotal},
        {3105, kSitesQueued},
        {3106, kSitesWalking},
        {3107, kSitesTerminated},
        {3108, kSitesInaccessible},
        {3109, kSitesRefused},
        {3110, kSitesCanceled},
        {3111, kSitesAborted},
        {3112, kSitesForbidden},
        {0, -1},
        {3115, -1},
        {3117, kPagesTotal},
        {3118, kPagesQueued},
        {3119, kPagesScanned},
        {3120, kPagesRejectedLinks},
        {3121, kPagesRejectedItems},
        {3139, kPagesRefusedByRobots},
        {0, -1},
        {3122, -1},
        {3123, kItemsTotal},
        {3124, kItemsCollected},
        {3125, kItemsRejected},
        {6284, kLinksChecked},
        {6285, kLinksBroken},
        {6286, kLinksPending},
        {0, -1},
        {3116, -1},
        {3126, kSitesPerHour},
        {3127, kPagesPerHour},
        {3128, kItemsPerHour},
        {0, -1},
        {3129, -1},
        {3130, kSelectivitySites},
        {3131, kSelectivityPages},
        {3132, kSelectivityItems},
        {0, -1},
        {3133, -1},
        {3134, kSystemThreads},
        {3135, kSystemLimiter},
        {3136, kSystemMemory},
    };
    std::vector<TViewRow> rows;
    for (const auto &layout : kLayout) {
        TViewRow row;
        row.label = layout.message ? MessageText(layout.message) : std::string();
        row.heading = layout.stat < 0;
        if (!row.heading)
            row.value = m_stats[static_cast<std::size_t>(layout.stat)].DisplayText();
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace skiffmark
