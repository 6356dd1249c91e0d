/*
 * Builds a test session: options on a temporary hive, set to English and to quick walks with no
 * alerts, and a TWorkspace reporting to a scripted interface and driven by one TGuiLoop. RunToEnd
 * starts a run and turns that loop, ticking the thread manager, until the run ends or the time
 * runs out.
 */
#include "support/WorkspaceHarness.h"

#include "core/config/StartupLists.h"
#include "core/crawl/SiteWalker.h"
#include "core/i18n/Messages.h"

namespace skiffmark::test {

TWorkspaceHarness::TWorkspaceHarness()
    : m_options(
          std::make_unique<TOptions>(m_hive.Hive(), m_secrets, TOptionEnvironment(), StandardListHooks(m_hive.Hive())))
{
    SetLanguage(kLanguageEnglish);
    Set("AgentSpeedFactor", std::int32_t{0});
    Set("AgentAdaptativeUse", false);
    Set("AlertOnAffinity", false);
    Set("AlertOnThreads", false);
    Set("WalkerDefaultDepthSite", std::int32_t{0});
    Set("AgentRetry", std::int32_t{0});
    // The workspace is made last because it takes the options, the interface and the loop; m_loop
    // fills both of its loop arguments.
    m_workspace = std::make_unique<TWorkspace>(*m_options, m_ui, m_loop, m_loop);
    // The test servers' own threads live in this process: they must not eat the walkers' budget.
    m_workspace->RunController().SetThreadCounter([] { return 1; });
}

TWorkspaceHarness::~TWorkspaceHarness()
{
    m_workspace.reset();  // serves the walkers' last calls until they are gone
}

bool TWorkspaceHarness::Add(const std::string &url)
{
    return m_workspace->SiteList().InsertSite(false, true, false, -1, 0, Defaults(), url);
}

std::vector<std::string> TWorkspaceHarness::Captions() const
{
    std::vector<std::string> captions;
    for (std::size_t i = 0; i < m_workspace->SiteList().RowCount(); ++i)
        captions.push_back(m_workspace->SiteList().Row(i).cells[0]);
    return captions;
}

std::vector<std::size_t> TWorkspaceHarness::SelectedRows() const
{
    std::vector<std::size_t> selected;
    for (std::size_t i = 0; i < m_workspace->SiteList().RowCount(); ++i) {
        if (m_workspace->SiteList().Row(i).selected)
            selected.push_back(i);
    }
    return selected;
}

bool TWorkspaceHarness::RunToEnd(std::chrono::seconds timeout)
{
    if (!m_workspace->RunController().ExecuteRun())
        return false;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Polls every 250 ms and ticks the thread manager each time. The result is false when the run
    // did not start or was still running at the deadline.
    m_loop.RunUntil([&] { return !m_workspace->Flags().Running || std::chrono::steady_clock::now() > deadline; },
                    std::chrono::milliseconds(250), [&] { m_workspace->RunController().ThreadManagerTick(); });
    return !m_workspace->Flags().Running;
}

}  // namespace skiffmark::test
