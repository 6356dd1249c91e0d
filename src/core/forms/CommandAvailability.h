// Which commands of the main window are available, as a function of the
// session's state.
#pragma once

#include <cstddef>

namespace skiffmark {

struct TWorkspaceFacts {
    bool ribbonEnabled = true;  // false while a busy operation runs
    bool running = false;
    bool runEnded = false;
    std::size_t siteRows = 0;
    std::size_t selectedRows = 0;
    std::size_t resultRows = 0;
    bool selectedRowHasScannedPage = false;  // the one selected row's column 8 is not "-"
    std::size_t shownRows = 0;               // the rows the site filter lets through
};

struct TCommandStates {
    bool NewSession = false, SaveSession = false, OpenSession = false, AddSession = false, SaveSessionAs = false;
    bool AddSite = false, PasteSite = false, DeleteSite = false, CutSite = false, CopySite = false;
    bool EditSite = false, Explore = false, ExplorePage = false, ReinjectSite = false;
    bool SelectAll = false, SelectNone = false, SelectInvert = false;
    bool Execute = false, Stop = false;
    bool Options = false, RuleLists = false, ModeLists = false;
    bool SiteExportMenu = false, ResultExportMenu = false, SiteImportMenu = false;
    bool RefreshRates = false, Display = false, Close = false, About = false, WhatsNew = false, HelpLinks = false;
    bool Update = false;

    bool operator==(const TCommandStates &) const = default;
};

TCommandStates CommandAvailability(const TWorkspaceFacts &facts);

}  // namespace skiffmark
