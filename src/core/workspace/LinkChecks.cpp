// The checks of collected links: which new results are checked, by whom and
// with which settings; the outcomes written into the results; "Check again".
#include "core/workspace/Workspace.h"

#include "core/config/Options.h"
#include "core/crawl/LinkChecker.h"
#include "core/crawl/URI.h"
#include "core/text/StringUtil.h"

#include <algorithm>

namespace skiffmark {

namespace {

bool IsWebLink(std::string_view item)
{
    return StartsWithIgnoringCase(item, "http://") || StartsWithIgnoringCase(item, "https://");
}

bool IsMailLink(std::string_view item)
{
    return StartsWithIgnoringCase(item, "mailto:");
}

TLinkStatus MailStatus(std::string_view item)
{
    TLinkStatus status;
    status.state = TLinkCheckState::Checked;
    status.failure = MailAddressWellFormed(item) ? TLinkFailure::None : TLinkFailure::BadMailAddress;
    return status;
}

}  // namespace

bool TWorkspace::IsCheckableLink(std::string_view item)
{
    return IsWebLink(item) || IsMailLink(item);
}

void TWorkspace::AddFoundItems(const TFoundItems &found, std::vector<std::uint32_t> &madeRows)
{
    const std::size_t before = madeRows.size();
    const std::size_t firstNewRow = m_results.Count();
    m_results.AddFoundItems(found, madeRows);
    if (!found.checkSettings)
        return;
    // The rows made are the store's last ones, in the order of madeRows.
    for (std::size_t made = before; made < madeRows.size(); ++made) {
        const TFoundItem &item = found.items[madeRows[made]];
        const std::size_t row = firstNewRow + (made - before);
        // A row made because the item's first one is full has its status already.
        if (item.walkerFetches || m_results.LinkStatusOf(row).state != TLinkCheckState::NotChecked)
            continue;
        CheckLink(item.item, found.checkSettings);
    }
}

void TWorkspace::NotePageStatus(const std::string &url, const TLinkStatus &status)
{
    m_results.SetLinkStatus(url, status);
}

void TWorkspace::CheckLink(std::string_view item, const std::shared_ptr<const TSiteWalkerCapabilities> &settings)
{
    if (IsMailLink(item)) {
        m_results.SetLinkStatus(item, MailStatus(item));
        return;
    }
    // Other schemes stay "not checked"; so do the links that come while a run stops.
    if (!IsWebLink(item) || m_flags.Stopping)
        return;
    std::string link(item);
    if (!m_checksWaiting.insert(link).second)
        return;  // asked already, no answer yet
    TLinkStatus pending;
    pending.state = TLinkCheckState::Pending;
    m_results.SetLinkStatus(link, pending);
    LinkChecker().Submit({std::move(link), settings});
}

TLinkChecker &TWorkspace::LinkChecker()
{
    if (!m_linkChecker) {
        TLinkCheckerSettings settings;
        settings.maxThreads = std::max(1, m_options.Integer(Opt::ThreadsMax));
        settings.perHost = 2;
        settings.proxy = TSiteWalkerProxyOptions::Create(m_options);
        settings.clock = &m_runController.Clock();
        settings.agentFactory = m_agentFactory;
        m_linkChecker = std::make_unique<TLinkChecker>(std::move(settings));
    }
    return *m_linkChecker;
}

bool TWorkspace::TakeLinkCheckOutcomes()
{
    if (!m_linkChecker || m_checksWaiting.empty())
        return false;
    const std::vector<TLinkCheckOutcome> outcomes = m_linkChecker->TakeOutcomes();
    for (const TLinkCheckOutcome &outcome : outcomes) {
        if (m_checksWaiting.erase(outcome.url) > 0)
            m_results.SetLinkStatus(outcome.url, outcome.status);
    }
    return !outcomes.empty();
}

void TWorkspace::StopLinkChecks()
{
    if (m_linkChecker) {
        m_linkChecker->Stop();
        // A new run may come with other threads and proxy.
        m_linkChecker.reset();
    }
    // What was asked and not answered is not checked after all.
    for (const std::string &link : m_checksWaiting)
        m_results.SetLinkStatus(link, TLinkStatus());
    m_checksWaiting.clear();
}

std::shared_ptr<const TSiteWalkerCapabilities> TWorkspace::CheckSettingsOfPage(std::string_view page) const
{
    // The site the page belongs to: the row whose address has the page's host.
    const TURI uri = ParseURI(std::string(page));
    for (const auto &row : m_siteList.Rows()) {
        const TURI site = ParseURI(row->site->URL);
        if (!uri.Host.empty() && EqualsIgnoringCase(site.Host, uri.Host) && site.Port == uri.Port)
            return std::make_shared<const TSiteWalkerCapabilities>(row->site->Capabilities.Clone());
    }
    return std::make_shared<const TSiteWalkerCapabilities>(TSiteWalkerCapabilities::Create(m_options));
}

std::size_t TWorkspace::CheckResultsAgain(const std::vector<std::size_t> &rows)
{
    std::size_t asked = 0;
    for (const std::size_t row : rows) {
        if (row >= m_results.Count())
            continue;
        const std::string_view item = m_results.Item(row);
        if (!IsCheckableLink(item))
            continue;
        CheckLink(item, CheckSettingsOfPage(m_results.FirstSource(row)));
        ++asked;
    }
    if (asked > 0)
        m_status.RefreshMainWindow();
    return asked;
}

}  // namespace skiffmark
