// One row of the site list: the site record it owns and what the row shows.
#pragma once

#include "core/crawl/SiteItem.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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
    // Let through by the site filter; a hidden row is never selected.
    bool shown = true;
    // Moves on at every change of the cells or image, so that a view
    // redraws only the rows that changed.
    std::uint64_t revision = 0;
    // Never the same for two rows of the process, so that a view tells a new
    // row from an old one at the same place.
    const std::uint64_t id;
};

// The cells of a row that was just added: nothing known yet.
TSiteRowCells NewSiteRowCells(const std::string &caption, int level);

// Every text the status cell can show, in the current language, so that a
// view can size the column for the longest.
std::vector<std::string> SiteStatusTexts();

}  // namespace skiffmark
