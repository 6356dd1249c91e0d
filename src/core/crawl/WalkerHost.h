// What a walker needs of the session that owns its site. Every call below
// runs on the GUI thread: the walker reaches them through GuiSync().
#pragma once

#include "core/crawl/SiteWalkerCapabilities.h"
#include "core/results/FoundItems.h"
#include "core/results/LinkStatus.h"

#include <cstdint>
#include <string>
#include <vector>

namespace skiffmark {

class TGuiSync;

class TWalkerHost {
public:
    virtual ~TWalkerHost() = default;

    virtual TGuiSync &GuiSync() = 0;
    // Appends lines to the log and selects the last one.
    virtual void AppendLog(const std::vector<std::string> &lines) = 0;
    // A site reported by a walk: added (true), handed to the walker of the
    // site that owns it (that walker's answer), or refused (false).
    virtual bool InsertSite(const std::string &url, std::uint8_t level, const TSiteWalkerCapabilities &settings) = 0;
    // A page's collected links, in order; each link that made a new result row
    // adds its index in found.items to madeRows.
    virtual void AddFoundItems(const TFoundItems &found, std::vector<std::uint32_t> &madeRows) = 0;
    // robots.txt refused url (or would have, in report-only mode), for the
    // reason given: kept so that "Why this address?" can say it.
    virtual void NoteRobotsRefusal(const std::string &url, const std::string &reason)
    {
        (void)url;
        (void)reason;
    }
    // What the walker's own fetch of a page found (walked is set), when its
    // site checks the collected links; told along with the walker's next
    // call to the GUI thread, not in a call of its own.
    virtual void NotePageStatus(const std::string &url, const TLinkStatus &status)
    {
        (void)url;
        (void)status;
    }
};

}  // namespace skiffmark
