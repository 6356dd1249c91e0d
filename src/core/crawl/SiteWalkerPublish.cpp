// What the walker hands to the GUI thread: its state for the site's row, the
// log lines and the statuses of the pages it fetched.
#include "core/crawl/SiteWalker.h"

#include "core/crawl/WalkerHost.h"
#include "core/platform/GuiLoop.h"

namespace skiffmark {

void TSiteWalker::PublishState()
{
    std::uint8_t status = 0;
    std::string url;
    {
        std::lock_guard guard(m_stateLock);
        // Nothing changed since the last publish: skipping here spares a wait on the GUI thread
        // for a row that would look the same.
        if (m_status == m_publishedStatus && m_currentURL == m_publishedURL)
            return;
        m_publishedStatus = m_status;
        m_publishedURL = m_currentURL;
        status = m_status;
        url = m_currentURL;
    }
    // Status and address are captured as the values taken under the lock above; text and counters
    // are read later on the GUI thread, under the lock again, so they may be newer than these two.
    RunOnGuiThread([this, status, url] {
        TSiteItem &site = m_site;
        {
            std::lock_guard guard(m_stateLock);
            site.Status = status;
            site.StatusText = m_statusText;
            site.Counters() = m_counters;
        }
        if (site.ListItem)
            site.ListItem->ShowSite(SiteRowCells(site, url, true), status);
    });
}

void TSiteWalker::RunOnGuiThread(const std::function<void()> &work)
{
    if (m_detached)
        return;
    // Both queues are swapped out before the GUI work runs, so each batch of log lines and page
    // statuses is handed over once and the walker can keep queueing meanwhile.
    std::vector<std::string> pending;
    {
        std::lock_guard guard(m_stateLock);
        pending.swap(m_pendingLog);
    }
    std::vector<std::pair<std::string, TLinkStatus>> statuses;
    statuses.swap(m_pendingPageStatuses);
    m_host.GuiSync().RunAndWait([&] {
        if (m_detached)
            return;  // let go while this call waited its turn
        if (!pending.empty())
            m_host.AppendLog(pending);
        for (const auto &[page, status] : statuses)
            m_host.NotePageStatus(page, status);
        if (work)
            work();
    });
}

void TSiteWalker::FlushLog()
{
    bool empty = true;
    {
        std::lock_guard guard(m_stateLock);
        empty = m_pendingLog.empty();
    }
    if (!empty)
        RunOnGuiThread(nullptr);
}

void TSiteWalker::Log(const std::string &text)
{
    if (m_detached)
        return;
    // On the GUI thread the line goes straight to the host; queueing it would leave it waiting for
    // the next RunOnGuiThread.
    if (m_host.GuiSync().IsGuiThread()) {
        m_host.AppendLog({text});
        return;
    }
    std::lock_guard guard(m_stateLock);
    m_pendingLog.push_back(text);
}

void TSiteWalker::LogDetail(const std::string &text)
{
    // Detail lines need level 2 and summary lines level 1 or 2, so any other level logs nothing
    // through these two.
    if (!StopRequested() && m_logLevel == 2)
        Log(text);
}

void TSiteWalker::LogSummary(const std::string &text)
{
    if (!StopRequested() && (m_logLevel == 1 || m_logLevel == 2))
        Log(text);
}

}  // namespace skiffmark
