// One row of the site list: the site record it owns and what the row shows.
#pragma once

#include "crawl/SiteItem.h"

#include <memory>

namespace skiffmark {

class TSiteRow final : public TSiteRowView {
public:
    explicit TSiteRow(std::shared_ptr<TSiteItem> site);
    ~TSiteRow() override;

    void ShowSite(const TSiteRowCells &cells, int imageIndex) override;

    // Shared with a walker that was let go while it still ends its walk.
    std::shared_ptr<TSiteItem> site;
    TSiteRowCells cells;
    int image = 0;
    bool selected = false;
};

// The cells of a row that was just added: nothing known yet.
TSiteRowCells NewSiteRowCells(const std::string &caption, int level);

} // namespace skiffmark
