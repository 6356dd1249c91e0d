/*
 * Keeps a site's record and turns it into a row of the site list. SetStatus and ShowInRow go
 * through the linked walker when there is one, and otherwise write the row directly. The walker
 * link is read and changed under m_walkerLock, from both the walker's thread and the GUI thread.
 * MakeSiteItem takes every URL form from one parse.
 */
#include "core/crawl/SiteItem.h"

#include "core/crawl/HostName.h"
#include "core/crawl/SiteStatus.h"
#include "core/crawl/URI.h"

namespace skiffmark {

namespace {

std::string CountCell(std::int32_t value)
{
    // -1 is the "?" mark that OfNewSite puts into counters that only a walk can fill.
    return value == -1 ? "?" : std::to_string(value);
}

std::string TimeCell(std::int32_t value)
{
    // The -1 of a site or walk with no time yet, and kNoMinTime, both show as "-".
    return (value < 0 || value == TSiteItem::kNoMinTime) ? "-" : std::to_string(value) + "ms";
}

}  // namespace

void TSiteItem::SetStatus(std::uint8_t status)
{
    Status = status;
    if (status == kStatusQueued) {
        StatusText.clear();
        Counters() = TSiteCounters::OfQueuedSite();
    }
    // Walker() copies the shared pointer under the lock, so the walker stays alive for
    // PublishState even if ClearWalker runs meanwhile.
    if (auto walker = Walker())
        walker->PublishState();
    else
        ShowInRow();
}

void TSiteItem::ShowInRow() const
{
    // The status is passed as the row's image index.
    if (ListItem)
        ListItem->ShowSite(SiteRowCells(*this, std::string(), false), Status);
}

std::shared_ptr<TSiteWalkerLink> TSiteItem::Walker() const
{
    std::lock_guard guard(m_walkerLock);
    return m_walker;
}

void TSiteItem::SetWalker(std::shared_ptr<TSiteWalkerLink> walker)
{
    std::lock_guard guard(m_walkerLock);
    m_walker = std::move(walker);
}

void TSiteItem::ClearWalker(const TSiteWalkerLink *walker)
{
    std::lock_guard guard(m_walkerLock);
    // Comparing with the given pointer stops a walker that ends late from clearing the link of a
    // newer walker.
    if (m_walker.get() == walker)
        m_walker.reset();
}

std::string SiteRootOf(const TURI &uri)
{
    return ComparisonForm(uri.BasePath());
}

std::shared_ptr<TSiteItem> MakeSiteItem(const std::string &url, std::uint8_t level,
                                        const TSiteWalkerCapabilities &settings)
{
    auto site = std::make_shared<TSiteItem>();
    site->Capabilities = settings.Clone();
    site->Level = level;
    site->URL = url;
    const TURI uri = ParseURI(url);
    site->SiteRoot = SiteRootOf(uri);
    site->DocumentURL = uri.BaseDocument();
    site->QueryURL = uri.QueryForm();
    // SetStatus sets the queued-site counters, which the next line overwrites with OfNewSite's -1
    // marks. ListItem and the walker are still unset, so no row is written here.
    site->SetStatus(kStatusQueued);
    site->Counters() = TSiteCounters::OfNewSite();
    return site;
}

TSiteRowCells SiteRowCells(const TSiteItem &site, const std::string &currentURL, bool withStatusDetail)
{
    TSiteRowCells cells;
    cells[0] = site.URL;
    cells[1] = std::to_string(site.Level);
    cells[2] = CountCell(site.SitesDetected);
    cells[3] = CountCell(site.PagesVisited) + " / " + CountCell(site.PagesQueued);
    cells[4] = CountCell(site.ItemsFound);
    cells[5] = TimeCell(site.MinTime);
    cells[6] = TimeCell(site.AvgTime);
    cells[7] = TimeCell(site.MaxTime);
    // The current URL shows only while walking or waiting for the host.
    cells[8] = ((site.Status == kStatusWalking || site.Status == kStatusWaitingForHost) && !currentURL.empty())
                   ? currentURL
                   : "-";
    cells[9] = SiteStatusText(site.Status);
    if (withStatusDetail && site.Status == kStatusNoResponse)
        cells[9] += site.StatusText;
    return cells;
}

}  // namespace skiffmark
