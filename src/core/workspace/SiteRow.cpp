#include "workspace/SiteRow.h"

#include "crawl/SiteStatus.h"

namespace skiffmark {

TSiteRow::TSiteRow(std::shared_ptr<TSiteItem> record) : site(std::move(record))
{
    site->ListItem = this;
}

TSiteRow::~TSiteRow()
{
    if (site && site->ListItem == this)
        site->ListItem = nullptr;
}

void TSiteRow::ShowSite(const TSiteRowCells &shown, int imageIndex)
{
    cells = shown;
    image = imageIndex;
}

TSiteRowCells NewSiteRowCells(const std::string &caption, int level)
{
    return {caption, std::to_string(level), "?", "? / ?", "?", "-", "-", "-", "-", SiteStatusText(kStatusQueued)};
}

} // namespace skiffmark
