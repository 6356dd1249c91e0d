/*
 * Checks what the startup checks do for given machine facts and stored options. Each case builds a
 * fresh TWorkspaceHarness, sets options by name, and calls RunStartupChecks with the workspace,
 * options, UI, facts and two callbacks. It then inspects the dialog instructions the UI recorded,
 * which callbacks ran, the returned plan and the options left behind. Scripted UI answers and a
 * saved session file set up the cases that need a dialog answered or a session reopened.
 */
#include "core/config/MRUList.h"
#include "core/i18n/Messages.h"
#include "core/platform/Version.h"
#include "core/workspace/StartupChecks.h"
#include "support/WorkspaceHarness.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace skiffmark;
using namespace skiffmark::test;

namespace {

// One row of the outcome table, checked field by field after RunStartupChecks.
struct TCheckCase {
    const char *name;
    // The third value is tlsAvailable; the first two decide the resolution dialog, which 1024 by
    // 768 and 800 by 600 bring up and 1920 by 1080 does not.
    TStartupFacts facts;
    // Written to the AlertOnMonoProcessor option; the cases with it true expect the
    // single-processor message.
    bool monoProcessor;
    // With AutoUpdate this picks the callback: first launch or an older stored version calls the
    // second, the same version with AutoUpdate calls the first, and the same version without it
    // calls neither.
    std::string storedVersion;
    bool autoUpdate;
    std::vector<std::string> instructions;  // of the dialogs shown, in order
    bool silentUpdate;
    bool afterInstallation;
};

// The version outcomes come first, then each dialog alone, then all three dialogs at once.
TEST(StartupChecksTest, DialogsAndActionsFollowTheFactsAndTheStoredVersion)
{
    SetLanguage(kLanguageEnglish);
    const std::string running = FullVersion();
    const TCheckCase kCases[] = {
        {"first start ever", {1920, 1080, true}, false, "first launch", true, {}, false, true},
        {"same version again", {1920, 1080, true}, false, running, true, {}, true, false},
        {"same version, no update check", {1920, 1080, true}, false, running, false, {}, false, false},
        {"update installed", {1920, 1080, true}, false, "Skiffmark 3.6.0.1", true, {}, false, true},
        {"small screen", {1024, 768, true}, false, running, false, {MessageText(Msg::ScreenResolution)}, false, false},
        {"single processor",
         {1920, 1080, true},
         true,
         running,
         false,
         {MessageText(Msg::SingleProcessorComputer)},
         false,
         false},
        {"no TLS", {1920, 1080, false}, false, running, false, {MessageText(Msg::InitializationError)}, false, false},
        {"everything at once",
         {800, 600, false},
         true,
         running,
         false,
         {MessageText(Msg::ScreenResolution), MessageText(Msg::SingleProcessorComputer),
          MessageText(Msg::InitializationError)},
         false,
         false},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        // A fresh harness per case keeps one case's option writes, including the rewritten
        // Version, out of the next.
        TWorkspaceHarness harness;
        harness.Set("AlertOnMonoProcessor", c.monoProcessor);
        harness.Set("Version", c.storedVersion);
        harness.Set("AutoUpdate", c.autoUpdate);
        bool silent = false;
        bool installed = false;
        // The first callback marks the silent update, the second the first start after an
        // installation.
        RunStartupChecks(harness.Workspace(), harness.Options(), harness.UI(), c.facts,
                         {[&] { silent = true; }, [&] { installed = true; }});
        // Compared as a whole vector, so the order resolution, single processor, initialization
        // error is part of the rule.
        EXPECT_EQ(harness.UI().Instructions(), c.instructions);
        EXPECT_EQ(silent, c.silentUpdate);
        EXPECT_EQ(installed, c.afterInstallation);
        // In every case, first launch and older versions included, the stored version ends up as
        // the running one.
        EXPECT_EQ(harness.Options().String(Opt::Version), running);
        EXPECT_EQ(harness.Options().Boolean(Opt::AgentHandleSSL), c.facts.tlsAvailable);
    }
}

TEST(StartupChecksTest, TheSingleProcessorAlertCanBeSilenced)
{
    for (const bool ticked : {true, false}) {
        SCOPED_TRACE(ticked);
        TWorkspaceHarness harness;
        harness.Set("AlertOnMonoProcessor", true);
        harness.Set("CheckForAlert", true);
        // Consumed by the one dialog: OK, with the verification box ticked or not.
        harness.UI().answers.push_back({kAnswerOK, ticked});
        RunStartupChecks(harness.Workspace(), harness.Options(), harness.UI(), {}, {});
        ASSERT_EQ(harness.UI().dialogs.size(), 1u);
        EXPECT_FALSE(harness.UI().dialogs[0].verificationText.empty());
        // Ticking the box turns the alert off for later starts; leaving it unticked keeps it on.
        EXPECT_EQ(harness.Options().Boolean(Opt::AlertOnMonoProcessor), !ticked);
    }
}

TEST(StartupChecksTest, TheLastSessionIsOpenedAgainWhenAsked)
{
    TTempDirectory folder;
    const std::string path = folder.File("last.zolx");
    {
        TWorkspaceHarness maker;
        ASSERT_TRUE(maker.Add("http://www.kept.example/"));
        ASSERT_TRUE(maker.Workspace().Session().SaveSessionFile(path));
    }
    for (const bool autoOpen : {true, false}) {
        SCOPED_TRACE(autoOpen);
        TWorkspaceHarness harness;
        // Touch puts the saved file among the recent sessions, where the checks look for the last
        // session.
        harness.Options().RecentSessions().Touch(path);
        harness.Set("AutoOpenSession", autoOpen);
        const TStartupPlan plan = RunStartupChecks(harness.Workspace(), harness.Options(), harness.UI(), {}, {});
        EXPECT_EQ(plan.openLastSession, autoOpen);
        // The row count shows the checks themselves load the session when AutoOpenSession is on,
        // besides reporting it in the plan.
        EXPECT_EQ(harness.Workspace().SiteList().RowCount(), autoOpen ? 1u : 0u);
    }
}

}  // namespace
