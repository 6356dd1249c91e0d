/*
 * Tests TRunOptions, a set of option values for one run given as name and text pairs, and how a
 * workspace that holds such a set treats site settings. The fixture's Set checks the pairs against
 * the harness's option store and writes them there, keeping any refusal in m_refusal for the
 * assertions that follow. Once SetRunOptions hands the set to the workspace, site insertions are
 * checked with the run's values, walks use them, and sites keep their own settings. Saved session
 * files write the settings file's values, and with no run options set, the store's current values.
 */
#include "core/config/Options.h"
#include "core/session/ZOLXManager.h"
#include "core/workspace/RunOptions.h"
#include "support/TestSite.h"
#include "support/WorkspaceHarness.h"

#include <gtest/gtest.h>

using namespace skiffmark;
using namespace skiffmark::test;

namespace {

class RunOptionsTest : public testing::Test {
protected:
    // Returns false when a value is refused; the refusal is copied to m_refusal so the test reads
    // it after the call.
    bool Set(const std::vector<std::pair<std::string, std::string>> &settings)
    {
        TRunOptions::TRefusal refusal;
        const bool set = m_run.Set(harness.Options(), settings, refusal);
        m_refusal = refusal;
        return set;
    }
    // A site with settings of its own, as a session file brings it.
    TSiteWalkerCapabilities OwnSettings()
    {
        // Starts from the harness defaults and changes three fields to values that match neither
        // the defaults nor any run values.
        TSiteWalkerCapabilities own = harness.Defaults();
        own.AgentRetry = 7;
        own.WalkerDefaultMaxPage = 99;
        own.WalkerDefaultDepthSite = 2;
        return own;
    }

    TWorkspaceHarness harness;
    TRunOptions m_run;
    TRunOptions::TRefusal m_refusal;
};

TEST_F(RunOptionsTest, ValuesAreCheckedAndAnUnknownNameSetsNothing)
{
    // The unknown name comes last, yet ThreadsMax, listed first, stays at 25: the whole call sets
    // nothing.
    EXPECT_THROW(Set({{"ThreadsMax", "10"}, {"NoSuchOption", "1"}}), EUnkonwnOptionParameter);
    EXPECT_EQ(harness.Options().Integer(Opt::ThreadsMax), 25);
    // 0 is outside the allowed 5 to 200.
    EXPECT_FALSE(Set({{"ThreadsMax", "0"}}));
    EXPECT_EQ(m_refusal.name, "ThreadsMax");
    EXPECT_EQ(m_refusal.check.allowed, "5 to 200");
    EXPECT_FALSE(Set({{"AgentRetry", "often"}}));
    EXPECT_EQ(m_refusal.check.verdict, TOptionTextVerdict::NotOfItsKind);
    // A site depth within the allowed most given later on the same line.
    EXPECT_TRUE(Set({{"WalkerDefaultDepthSite", "15"}, {"WalkerAllowedDepthSite", "20"}}));
    EXPECT_EQ(harness.Options().Integer(Opt::WalkerDefaultDepthSite), 15);
    EXPECT_TRUE(Set({{"AcceptedTypes", "ALL"}}));
    // The value is stored in lower case.
    EXPECT_EQ(harness.Options().String(Opt::AcceptedTypes), "all");
}

TEST_F(RunOptionsTest, SitesKeepTheirOwnSettingsAndAreCheckedWithTheRunsOnes)
{
    ASSERT_TRUE(Set({{"AgentRetry", "1"}, {"WalkerDefaultMaxPage", "5"}, {"AgentHandleSSL", "false"}}));
    TWorkspace &workspace = harness.Workspace();
    workspace.SetRunOptions(&m_run);
    // The site comes with its own settings; the run has "AgentHandleSSL" false, and the https site
    // is refused.
    ASSERT_TRUE(workspace.SiteList().InsertSite(false, true, false, -1, 0, OwnSettings(), "http://own.example/"));
    EXPECT_FALSE(workspace.SiteList().InsertSite(false, true, false, -1, 0, OwnSettings(), "https://secure.example/"));
    // A site a walker reports comes with the walker's settings, this run's values in them.
    TSiteWalkerCapabilities reported = OwnSettings();
    // ApplyToSite writes this run's values into the site's settings, here AgentRetry 1.
    m_run.ApplyToSite(reported);
    EXPECT_EQ(reported.AgentRetry, 1);
    ASSERT_TRUE(static_cast<TWalkerHost &>(workspace).InsertSite("http://found.example/", 1, reported));

    const std::vector<TSessionSite> sites = workspace.SiteList().Sites(false);
    ASSERT_EQ(sites.size(), 2u);
    // The inserted site keeps 7 and 99, not the run's 1 and 5.
    EXPECT_EQ(sites[0].settings.AgentRetry, 7);
    EXPECT_EQ(sites[0].settings.WalkerDefaultMaxPage, 99);
    // The reported site: the settings file's values, not this run's.
    EXPECT_EQ(sites[1].settings.AgentRetry, 0);
    EXPECT_EQ(sites[1].settings.WalkerDefaultMaxPage, 20);
    EXPECT_TRUE(sites[1].settings.AgentHandleSSL);
}

TEST_F(RunOptionsTest, TheWalkTakesTheRunsValuesAndTheSiteKeepsItsOwn)
{
    TTestSite site;
    std::string links;
    for (int i = 0; i < 10; ++i)
        links += "<a href=\"p" + std::to_string(i) + ".html\">p</a>";
    site.Html("/", links);
    for (int i = 0; i < 10; ++i)
        site.Html("/p" + std::to_string(i) + ".html", "page");
    site.Start();
    // The run allows 2 pages, though the site's own settings allow 99.
    ASSERT_TRUE(Set({{"WalkerDefaultMaxPage", "2"}}));
    TWorkspace &workspace = harness.Workspace();
    workspace.SetRunOptions(&m_run);
    ASSERT_TRUE(workspace.SiteList().InsertSite(false, true, false, -1, 0, OwnSettings(), site.URL("/")));
    ASSERT_TRUE(harness.RunToEnd());
    int pages = 0;
    for (const auto &request : site.Requests())
        pages += request.method == "GET" && request.path != "/robots.txt" ? 1 : 0;  // robots.txt is no page
    EXPECT_EQ(pages, 2);  // not the 11 its own 99 would let it walk
    EXPECT_EQ(workspace.SiteList().Row(0).site->Capabilities.WalkerDefaultMaxPage, 99);
}

TEST_F(RunOptionsTest, TheGeneralSettingsOfASavedSessionAreTheSettingsFilesValues)
{
    ASSERT_TRUE(Set({{"AgentSpeedFactor", "7"}, {"SiteSlow", "false"}}));
    harness.Workspace().SetRunOptions(&m_run);
    harness.Set("SaveWarningMode", std::int32_t{1});
    harness.Add("http://a.example/");
    TTempDirectory folder;
    ASSERT_TRUE(harness.Workspace().Session().SaveSessionFile(folder.File("s.zolx")));
    const std::string saved = ReadWholeFile(folder.File("s.zolx"));
    // The run's 7 and false do not reach the saved file.
    EXPECT_NE(saved.find("<BehaviourSpeedFactor>0</BehaviourSpeedFactor>"), std::string::npos) << saved;
    EXPECT_NE(saved.find("<SiteSlow>True</SiteSlow>"), std::string::npos);
    // Without a run's options, the store's current values, as always.
    harness.Workspace().SetRunOptions(nullptr);
    // Saves over the same file.
    ASSERT_TRUE(harness.Workspace().Session().SaveSessionFile(folder.File("s.zolx")));
    EXPECT_NE(ReadWholeFile(folder.File("s.zolx")).find("<BehaviourSpeedFactor>7</BehaviourSpeedFactor>"),
              std::string::npos);
}

}  // namespace
