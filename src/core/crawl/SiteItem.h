// One site of the session: its start URL, level, settings, walk status and
// the counters and timings its walker reports.
#pragma once

#include "core/crawl/SiteCounters.h"
#include "core/crawl/SiteWalkerCapabilities.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace skiffmark {

class TURI;

// What a site (and the session around it) needs of the walker working on it.
class TSiteWalkerLink {
public:
    virtual ~TSiteWalkerLink() = default;
    virtual void PublishState() = 0;
    // Ends the walk quickly; the walker still finishes its walk.
    virtual void ForceStop() = 0;
    // Lets the walker go: it ends on its own and never again touches its
    // site, the views or the log.
    virtual void Detach() = 0;
    // A page of this walker's site that another walk reported.
    virtual bool QueuePage(const TURI &uri, std::string_view rawLink, std::string_view pageURL) = 0;
};

using TSiteRowCells = std::array<std::string, 10>;

// The row of the site list that shows a site (owned by the list).
class TSiteRowView {
public:
    virtual ~TSiteRowView() = default;
    virtual void ShowSite(const TSiteRowCells &cells, int imageIndex) = 0;
};

// The counters are the site's own fields (site.PagesVisited) and come from
// its walker as one copy.
class TSiteItem : public TSiteCounters {
public:
    TSiteWalkerCapabilities Capabilities;
    std::uint8_t Level = 0;
    std::string URL;
    std::string QueryURL;
    std::string SiteRoot;  // the site's identity
    std::string DocumentURL;
    std::uint8_t Status = 0;
    std::string StatusText;
    TSiteRowView *ListItem = nullptr;
    // Raised by the walker's thread after a stack overflow.
    std::atomic<std::int32_t> StackFactor{2};

    TSiteItem() = default;
    TSiteItem(const TSiteItem &) = delete;
    TSiteItem &operator=(const TSiteItem &) = delete;

    TSiteCounters &Counters() { return *this; }
    const TSiteCounters &Counters() const { return *this; }

    // Stores the status; the walker (if any) publishes it, else the row is
    // rewritten. Status 0 also resets the record for a new walk.
    void SetStatus(std::uint8_t status);

    // The walker now working on the site. The link is guarded: the walker
    // sets and clears it from its own thread while the GUI thread reads it,
    // and a reader keeps the walker alive for as long as it holds the pointer.
    std::shared_ptr<TSiteWalkerLink> Walker() const;
    void SetWalker(std::shared_ptr<TSiteWalkerLink> walker);
    // Clears the link only if it still points at walker.
    void ClearWalker(const TSiteWalkerLink *walker);

    // Rewrites the row (when there is one) from the record, as SetStatus does.
    void ShowInRow() const;

private:
    mutable std::mutex m_walkerLock;
    std::shared_ptr<TSiteWalkerLink> m_walker;
};

// What tells sites apart: the address of the folder of the site's start page,
// its host in ASCII form (so that "bücher.example" and "xn--bcher-kva.example"
// are one site).
std::string SiteRootOf(const TURI &uri);

// A new site of the session: a copy of settings, the level, the URL forms
// taken from url, status "queued" and the counters of a site never walked.
std::shared_ptr<TSiteItem> MakeSiteItem(const std::string &url, std::uint8_t level,
                                        const TSiteWalkerCapabilities &settings);

// The ten cells of a site's row. currentURL fills cell 8 while the status is
// "walking" ("-" otherwise or when empty); withStatusDetail appends the
// status text to cell 9 when the status is "inaccessible : no response".
TSiteRowCells SiteRowCells(const TSiteItem &site, const std::string &currentURL, bool withStatusDetail);

}  // namespace skiffmark
