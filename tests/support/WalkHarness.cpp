/*
 * TRecordingHost takes the walker's host calls and records log lines, reported sites, result rows
 * and robots refusals, merging repeated links into existing rows. TWalkHarness makes options on a
 * temporary hive, builds site items from them and starts a TSiteWalker against a host. Walk starts
 * a walk, then turns the host's loop until no walker thread remains or the timeout passes, so the
 * walker's calls into the host run on the test's thread.
 */
#include "support/WalkHarness.h"

#include "core/config/StartupLists.h"

#include <algorithm>
#include <stdexcept>

namespace skiffmark::test {

void TRecordingHost::AppendLog(const std::vector<std::string> &lines)
{
    log.insert(log.end(), lines.begin(), lines.end());
}

bool TRecordingHost::InsertSite(const std::string &url, std::uint8_t level, const TSiteWalkerCapabilities &)
{
    // With acceptSites false every reported site is refused and none is recorded.
    if (!acceptSites)
        return false;
    insertedSites.push_back({url, level});
    return true;
}

void TRecordingHost::AddFoundItems(const TFoundItems &found, std::vector<std::uint32_t> &madeRows)
{
    // madeRows receives the indexes within found.items of the items that opened a new row; items
    // merged into an existing row are left out.
    for (std::size_t i = 0; i < found.items.size(); ++i) {
        if (AddFoundItem(std::string(found.items[i].item), std::string(found.pageURL), found.items[i].category,
                         found.items[i].linkSource))
            madeRows.push_back(static_cast<std::uint32_t>(i));
    }
}

bool TRecordingHost::AddFoundItem(const std::string &link, const std::string &pageURL, std::int32_t category,
                                  std::uint8_t linkSource)
{
    // A link may own several rows. A row's page list takes pages while it is under 50000
    // characters; after that, the link's next page opens a new row. For example, a row at 49990
    // characters still takes "|" plus the page, and from then on it is passed over.
    auto &indexes = m_rowsByLink[link];
    for (std::size_t index : indexes) {
        if (rows[index].pages.size() < 50000) {
            rows[index].pages += "|" + pageURL;
            return false;
        }
    }
    indexes.push_back(rows.size());
    rows.push_back({link, category, pageURL, linkSource});
    return true;
}

bool TRecordingHost::LogHas(const std::string &text) const
{
    return std::find(log.begin(), log.end(), text) != log.end();
}

const TRecordingHost::TResultRow *TRecordingHost::Row(const std::string &link) const
{
    const auto found = m_rowsByLink.find(link);
    // Returns the link's first row, or null for a link never added; the pointer holds only until
    // rows grows again.
    return found == m_rowsByLink.end() ? nullptr : &rows[found->second.front()];
}

TWalkHarness::TWalkHarness()
    : m_options(
          std::make_unique<TOptions>(m_hive.Hive(), m_secrets, TOptionEnvironment(), StandardListHooks(m_hive.Hive())))
{
    Set("AgentSpeedFactor", std::int32_t{0});
    Set("AgentAdaptativeUse", false);
    Set("AgentHumanBehaviour", false);
    Set("LoggingVerbose", std::int32_t{2});
    Set("WalkerDefaultDepthSite", std::int32_t{1});
    Set("AgentRetry", std::int32_t{0});
    Set("AgentReadTimeOut", std::int32_t{3000});
    // The walks that are about robots.txt ask for it; the others count every request.
    Set("RobotsMode", std::int32_t{kRobotsIgnore});
}

std::shared_ptr<TSiteItem> TWalkHarness::MakeSite(const std::string &url, std::uint8_t level)
{
    auto site = MakeSiteItem(url, level, TSiteWalkerCapabilities::Create(*m_options));
    site->ListItem = &row;
    return site;
}

std::shared_ptr<TSiteWalker> TWalkHarness::Start(const std::shared_ptr<TSiteItem> &site, TRecordingHost &host)
{
    TSiteWalkerStart start;
    start.proxy = TSiteWalkerProxyOptions::Create(*m_options);
    start.logLevel = m_options->Integer(Opt::LoggingVerbose);
    start.booster = m_options->Boolean(Opt::ThreadsBooster);
    start.affinityMask = static_cast<std::uint32_t>(m_options->Integer(Opt::AffinityMask));
    start.clock = clock;
    start.agentFactory = agentFactory;
    std::string error;
    // A null walker throws with the reason Create gave, so no test goes on after a walk that never
    // began.
    auto walker = TSiteWalker::Create(site, start, host, *m_options, error);
    if (!walker)
        throw std::runtime_error("walker not started: " + error);
    return walker;
}

void TWalkHarness::WaitForEnd(TRecordingHost &host, std::chrono::seconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Serves the walker's calls every 20 ms; passing the deadline ends only the wait, and nothing
    // here stops the walker.
    host.Loop().RunUntil(
        [&] { return TSiteWalker::RunningThreads() == 0 || std::chrono::steady_clock::now() > deadline; },
        std::chrono::milliseconds(20), nullptr);
}

std::chrono::milliseconds TWalkHarness::Walk(const std::shared_ptr<TSiteItem> &site, TRecordingHost &host,
                                             std::chrono::seconds timeout)
{
    const auto start = std::chrono::steady_clock::now();
    Start(site, host);
    WaitForEnd(host, timeout);
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
}

}  // namespace skiffmark::test
