/*
 * Holds a site's row cells and image, links the row and its site record both ways, and bumps a
 * revision counter only when ShowSite really changes something.
 */
#include "core/workspace/SiteRow.h"

#include "core/crawl/SiteStatus.h"

#include <atomic>

namespace skiffmark {

namespace {

std::atomic<std::uint64_t> g_nextRowId{1};

}  // namespace

TSiteRow::TSiteRow(std::shared_ptr<TSiteItem> record) : site(std::move(record)), id(g_nextRowId++)
{
    site->ListItem = this;
}

TSiteRow::~TSiteRow()
{
    // The link is cleared only when the site still points at this row, so another row that took
    // over the record stays linked.
    if (site && site->ListItem == this)
        site->ListItem = nullptr;
}

void TSiteRow::ShowSite(const TSiteRowCells &newCells, int imageIndex)
{
    if (cells == newCells && image == imageIndex)
        return;
    cells = newCells;
    image = imageIndex;
    ++revision;
}

TSiteRowCells NewSiteRowCells(const std::string &caption, int level)
{
    return {caption, std::to_string(level), "?", "? / ?", "?", "-", "-", "-", "-", SiteStatusText(kStatusQueued)};
}

std::vector<std::string> SiteStatusTexts()
{
    std::vector<std::string> texts;
    for (int code = kStatusQueued; code <= kStatusWaitingForHost; ++code)
        texts.push_back(SiteStatusText(code));
    return texts;
}

}  // namespace skiffmark
