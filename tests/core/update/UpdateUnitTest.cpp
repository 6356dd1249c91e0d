/*
 * Drives TUpdateUnit, the dialog-level update flow, through a scripted UI and a recording host
 * over a test workspace. It runs against a local update server whose installers are scripts that
 * write their arguments to a marker file. Answers queued on the harness UI pick command buttons in
 * the offer or cancel progress dialogs, in the order the unit shows them. The tests then read back
 * the dialogs shown, the host's calls, and whether and how the marker was written. The unit
 * fetches server settings through a callback at each check, so it is built only once the server
 * has started.
 */
#include "core/i18n/Messages.h"
#include "core/platform/Version.h"
#include "core/text/Format.h"
#include "core/update/Sha256.h"
#include "core/update/UpdateUnit.h"
#include "support/TempHive.h"
#include "support/UpdateServer.h"
#include "support/WorkspaceHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace skiffmark {
namespace {

using test::TUpdateServer;
using test::TWorkspaceHarness;

// The main window as the update sees it, over the test's workspace.
class TRecordingHost final : public TUpdateHost {
public:
    // Holds the workspace by reference. The fixture passes the harness's workspace, so the harness
    // must be constructed first.
    explicit TRecordingHost(TWorkspace &workspace) : m_workspace(workspace) {}

    void SetRibbonEnabled(bool enabled) override
    {
        ribbon.push_back(enabled);
        m_workspace.Status().SetRibbonEnabled(enabled);
    }
    void BeginSilentCheck() override
    {
        // The status bar state is recorded right after a silent check begins and right after it
        // ends, giving the two states the silent test compares.
        m_workspace.Status().BeginUpdateCheck();
        statusStates.push_back(m_workspace.Status().StatusBar().state);
    }
    void ShowSilentCheckProgress(int progress) override
    {
        // Only progress the status bar actually shows is recorded, so a hidden bar adds nothing to
        // shownProgress.
        m_workspace.Status().ShowUpdateCheckProgress(progress);
        if (m_workspace.Status().StatusBar().progressVisible)
            shownProgress.push_back(m_workspace.Status().StatusBar().progress);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    void EndSilentCheck() override
    {
        m_workspace.Status().EndUpdateCheck();
        statusStates.push_back(m_workspace.Status().StatusBar().state);
    }
    void RefreshViews() override { ++refreshes; }
    void LetEventsRun() override { std::this_thread::sleep_for(std::chrono::milliseconds(2)); }
    void RequestClose() override { ++closeRequests; }
    void ShowWhatsNew() override { ++whatsNew; }

    std::vector<bool> ribbon;
    std::vector<std::string> statusStates;
    std::vector<int> shownProgress;
    int refreshes = 0;
    int closeRequests = 0;
    int whatsNew = 0;

private:
    TWorkspace &m_workspace;
};

class UpdateUnitTest : public testing::Test {
protected:
    // host is declared after harness, so it is initialised from a workspace that already exists;
    // swapping the two members would break this. English is set so that MessageText and the
    // formatted footers match the literals.
    UpdateUnitTest() : host(harness.Workspace())
    {
        SetLanguage(kLanguageEnglish);
        marker = server.Folder() + "/marker";
    }

    // Publishes R003 whose installers write their arguments into the marker.
    void PublishMarkerRelease(const std::string &parameters = "--mode \"quiet install\"")
    {
        // R001 is published alongside, so the check has an older release to pass over. The two
        // marker scripts write to different files, which tells apart the install-now installer and
        // the at-exit one.
        server.Publish("R001", "old", "old");
        server.Publish("R003", TUpdateServer::MarkerScript(marker), TUpdateServer::MarkerScript(marker + "-at-exit"),
                       parameters);
    }
    void StartServer()
    {
        server.Start();
        // The unit asks for settings through the lambda, so it sees the port of the started
        // server. Tests that replace the unit can pass other settings the same way.
        unit =
            std::make_unique<TUpdateUnit>(harness.Options(), harness.UI(), host, [this] { return server.Settings(); });
    }
    std::vector<std::string> Instructions() { return harness.UI().Instructions(); }
    std::vector<std::string> ProgressInstructions()
    {
        std::vector<std::string> shown;
        for (const auto &dialog : harness.UI().progressDialogs)
            shown.push_back(dialog.instruction);
        return shown;
    }

    TUpdateServer server;
    TWorkspaceHarness harness;
    TRecordingHost host;
    std::unique_ptr<TUpdateUnit> unit;
    std::string marker;
};

TEST_F(UpdateUnitTest, DownloadAndInstallRunsTheCountdownAndStartsTheVerifiedInstaller)
{
    PublishMarkerRelease();
    StartServer();
    // AutoUpdateRT is set to 5, so the countdown dialog opens on "Restart in 5 seconds...".
    harness.Set("AutoUpdateRT", 5);
    harness.UI().answers.push_back({kFirstCommandButton, false});  // download and install
    unit->CheckForUpdate(true);

    EXPECT_EQ(ProgressInstructions(),
              (std::vector<std::string>{MessageText(Msg::UpdateSearching), MessageText(Msg::UpdateDownloading)}));
    ASSERT_EQ(Instructions(), std::vector<std::string>{MessageText(Msg::UpdateAvailable)});
    // The offer names the release, recommends the update in its footer, and holds three command
    // buttons. kFirstCommandButton plus 0, 1 and 2 pick download and install, download only, and
    // do nothing.
    const TTaskDialog &offer = harness.UI().dialogs[0];
    EXPECT_NE(offer.content.find("Skiffmark R003"), std::string::npos);
    EXPECT_EQ(offer.footer, MessageText(Msg::UpdateRecommended));
    EXPECT_EQ(offer.commandButtons.size(), 3u);
    EXPECT_TRUE(unit->Downloaded());
    EXPECT_TRUE(unit->InstallNow());
    // Choosing install asks the host to close once. The ribbon is disabled during the work and
    // enabled again afterwards.
    EXPECT_EQ(host.closeRequests, 1);
    EXPECT_EQ(host.ribbon, (std::vector<bool>{false, true}));
    EXPECT_FALSE(std::filesystem::exists(marker)) << "nothing starts before the countdown";

    // The close request runs the countdown, returns Close and starts the install-kind installer.
    // The quoted words stay together, so --mode "quiet install" reaches the script as two
    // arguments, written one per line.
    EXPECT_EQ(unit->OnCloseRequest(), TUpdateUnit::TCloseDecision::Close);
    EXPECT_EQ(harness.UI().progressDialogs.back().instruction, MessageText(Msg::Restarting));
    // The dialog opens on the whole delay and ends on 0 (the count between is the waiter's own test).
    EXPECT_EQ(harness.UI().progressDialogs.back().footer, "Restart in 5 seconds...");
    ASSERT_FALSE(harness.UI().progressFooters.empty());
    EXPECT_EQ(harness.UI().progressFooters.back().back(), "Restart in 0 seconds...");
    // The installer runs apart from the test, so the test waits for the marker instead of reading
    // it at once.
    TUpdateServer::WaitForFile(marker);
    EXPECT_EQ(test::ReadWholeFile(marker), "--mode\nquiet install\n");
}

TEST_F(UpdateUnitTest, DownloadOnlyStartsTheInstallerAtTheNormalExit)
{
    PublishMarkerRelease("");
    StartServer();
    harness.UI().answers.push_back({kFirstCommandButton + 1, false});  // download only
    unit->CheckForUpdate(true);
    EXPECT_TRUE(unit->Downloaded());
    EXPECT_FALSE(unit->InstallNow());
    EXPECT_EQ(host.closeRequests, 0);
    // With nothing to install now, a close proceeds as usual. The at-exit start then runs the
    // download-only installer, fetched once from its _NR.run path. Its parameters were empty, so
    // its marker is empty.
    EXPECT_EQ(unit->OnCloseRequest(), TUpdateUnit::TCloseDecision::Proceed);
    unit->StartInstallerAtExit();
    TUpdateServer::WaitForFile(marker + "-at-exit");
    EXPECT_EQ(test::ReadWholeFile(marker + "-at-exit"), "");
    EXPECT_EQ(server.Site().CountRequests("GET", "/releases/skiffmark-R003_NR.run"), 1);
}

TEST_F(UpdateUnitTest, ATamperedInstallerIsNeverStarted)
{
    // Published with a digest unlike its bytes, so the download fails verification before anything
    // can start.
    server.Publish("R003", TUpdateServer::MarkerScript(marker), "x", "", Sha256Hex("what the maker published"));
    StartServer();
    harness.UI().answers.push_back({kFirstCommandButton, false});
    unit->CheckForUpdate(true);
    EXPECT_FALSE(unit->Downloaded());
    EXPECT_EQ(host.closeRequests, 0);
    ASSERT_EQ(Instructions(),
              (std::vector<std::string>{MessageText(Msg::UpdateAvailable), MessageText(Msg::UpdateError)}));
    EXPECT_EQ(harness.UI().dialogs.back().content, MessageText(Msg::UpdateDownloadError));
    EXPECT_EQ(harness.UI().dialogs.back().alertCode, "UPD001");
    // The catalogue's text, and the real cause in the details.
    EXPECT_NE(harness.UI().dialogs.back().details.find("SHA-256"), std::string::npos)
        << harness.UI().dialogs.back().details;
    EXPECT_EQ(unit->OnCloseRequest(), TUpdateUnit::TCloseDecision::Proceed);
    unit->StartInstallerAtExit();
    // Nothing is left in the installer folder, and neither the close nor the at-exit start runs
    // anything.
    EXPECT_TRUE(std::filesystem::is_empty(server.InstallerFolder()));
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST_F(UpdateUnitTest, AnInstallerChangedOnDiskAfterItsDownloadIsNotStarted)
{
    PublishMarkerRelease();
    StartServer();
    harness.UI().answers.push_back({kFirstCommandButton + 1, false});
    unit->CheckForUpdate(true);
    ASSERT_TRUE(unit->Downloaded());
    // Appending a line after the download changes the file's digest. StartInstallerAtExit must
    // hash the file again, refuse it, name its path in the details and delete it.
    std::ofstream(unit->InstallerFile(), std::ios::app) << "echo replaced > '" << marker << "'\n";
    const std::string installer = unit->InstallerFile();
    unit->StartInstallerAtExit();
    EXPECT_EQ(Instructions().back(), MessageText(Msg::UpdateError));
    EXPECT_EQ(harness.UI().dialogs.back().details,
              FormatText(MessageText(Msg::UpdateCauseInstallerChanged), {installer}));
    EXPECT_FALSE(unit->Downloaded());
    EXPECT_FALSE(std::filesystem::exists(installer)) << "a rejected installer is deleted";
    // The check ran the digest before any start: the marker can never come.
    EXPECT_FALSE(std::filesystem::exists(marker));
    EXPECT_FALSE(std::filesystem::exists(marker + "-at-exit"));
}

TEST_F(UpdateUnitTest, CancelledCountdownAbortsTheUpdateAndKeepsTheProgramOpen)
{
    PublishMarkerRelease();
    StartServer();
    harness.UI().answers.push_back({kFirstCommandButton, false});
    unit->CheckForUpdate(true);
    ASSERT_TRUE(unit->InstallNow());
    // The countdown's progress dialog is answered with cancel. The close is refused, an aborted
    // notice is shown, and the unit forgets both the download and the install-now choice.
    harness.UI().progressAnswers.push_back(TDialogAnswer{kAnswerCancel, false});
    EXPECT_EQ(unit->OnCloseRequest(), TUpdateUnit::TCloseDecision::Refuse);
    EXPECT_EQ(Instructions().back(), MessageText(Msg::UpdateAborted));
    EXPECT_EQ(harness.UI().dialogs.back().content, MessageText(Msg::UpdateAbortedContent));
    EXPECT_FALSE(unit->Downloaded());
    EXPECT_FALSE(unit->InstallNow());
    // The next close is an ordinary one, and nothing is installed at exit.
    EXPECT_EQ(unit->OnCloseRequest(), TUpdateUnit::TCloseDecision::Proceed);
    unit->StartInstallerAtExit();
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST_F(UpdateUnitTest, DoingNothingOrCancellingOffersAndDownloadsNothing)
{
    PublishMarkerRelease();
    StartServer();
    // "Do nothing" on the offer.
    harness.UI().answers.push_back({kFirstCommandButton + 2, false});
    unit->CheckForUpdate(true);
    // The search dialog cancelled: no offer at all.
    harness.UI().progressAnswers.push_back(TDialogAnswer{kAnswerCancel, false});
    unit->CheckForUpdate(true);
    // The download dialog cancelled.
    harness.UI().answers.push_back({kFirstCommandButton, false});
    // The first progress dialog, the search, gets no scripted answer; the second, the download, is
    // cancelled.
    harness.UI().progressAnswers = {std::nullopt, TDialogAnswer{kAnswerCancel, false}};
    unit->CheckForUpdate(true);
    // Of the three checks, only the first and the third reach an offer, giving two UpdateAvailable
    // dialogs, and the ribbon ends enabled.
    EXPECT_FALSE(unit->Downloaded());
    EXPECT_EQ(Instructions(),
              (std::vector<std::string>{MessageText(Msg::UpdateAvailable), MessageText(Msg::UpdateAvailable)}));
    EXPECT_EQ(host.ribbon.back(), true);
    EXPECT_EQ(host.closeRequests, 0);
}

TEST_F(UpdateUnitTest, UpToDateAndFailedChecks)
{
    server.Publish("R001", "old", "old");
    StartServer();
    // With only R001 on the server the check finds no update and shows the up-to-date dialog, with
    // alert code UPD002.
    unit->CheckForUpdate(true);
    ASSERT_EQ(Instructions(), std::vector<std::string>{MessageText(Msg::NoUpdate)});
    EXPECT_EQ(harness.UI().dialogs[0].content, MessageText(Msg::UpToDate));
    EXPECT_EQ(harness.UI().dialogs[0].alertCode, "UPD002");

    // Silent: the status bar follows the check, then says "Ready"; no dialog.
    unit->CheckForUpdate(false);
    EXPECT_EQ(Instructions().size(), 1u);
    EXPECT_EQ(host.statusStates,
              (std::vector<std::string>{MessageText(Msg::VerifyingUpdates), MessageText(Msg::Ready)}));
    EXPECT_FALSE(host.shownProgress.empty());
    // The progress a silent check shows never goes back.
    EXPECT_TRUE(std::is_sorted(host.shownProgress.begin(), host.shownProgress.end()));
    EXPECT_TRUE(harness.Workspace().Status().Commands().Update) << "the ribbon is back";

    // The server unreachable: the error, in both modes.
    unit = std::make_unique<TUpdateUnit>(harness.Options(), harness.UI(), host, [this] {
        TUpdateSettings settings = server.Settings();
        settings.documentAddress = "https://127.0.0.1:1/Skiffmark.xml";
        return settings;
    });
    unit->CheckForUpdate(true);
    unit->CheckForUpdate(false);
    ASSERT_EQ(Instructions().size(), 3u);
    for (std::size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(harness.UI().dialogs[i].instruction, MessageText(Msg::UpdateError));
        EXPECT_EQ(harness.UI().dialogs[i].content, MessageText(Msg::UpdateServerUnreachable));
        EXPECT_EQ(harness.UI().dialogs[i].alertCode, "UPD999");
        // Only the catalogue text before its first '(' is compared, as a prefix of the details;
        // the part from '(' onward is not checked. A text with no '(' would be compared whole.
        const std::string noAnswer =
            MessageText(Msg::UpdateCauseNoAnswer).substr(0, MessageText(Msg::UpdateCauseNoAnswer).find('('));
        EXPECT_EQ(harness.UI().dialogs[i].details.rfind(noAnswer, 0), 0u) << harness.UI().dialogs[i].details;
    }
}

TEST_F(UpdateUnitTest, ASilentCheckThatFindsAReleaseOffersIt)
{
    PublishMarkerRelease();
    StartServer();
    harness.UI().answers.push_back({kFirstCommandButton + 2, false});
    // A silent check that finds a release still shows the offer, but no progress dialog.
    unit->CheckForUpdate(false);
    EXPECT_EQ(Instructions(), std::vector<std::string>{MessageText(Msg::UpdateAvailable)});
    EXPECT_TRUE(harness.UI().progressDialogs.empty());
}

TEST_F(UpdateUnitTest, PostInstallationUpgradesTheRulesThenWelcomesAndShowsWhatIsNew)
{
    StartServer();
    int upgrades = 0;
    // Post-installation runs the upgrade once under an UpdateSetup progress dialog. It then shows
    // a welcome that names the full version, and shows what is new once.
    unit->RunPostInstallation([&] { ++upgrades; });
    EXPECT_EQ(upgrades, 1);
    EXPECT_EQ(ProgressInstructions(), std::vector<std::string>{MessageText(Msg::UpdateSetup)});
    ASSERT_EQ(Instructions(), std::vector<std::string>{MessageText(Msg::Welcome)});
    EXPECT_NE(harness.UI().dialogs[0].content.find(FullVersion() + " is updated and operational."), std::string::npos);
    EXPECT_EQ(host.whatsNew, 1);
    EXPECT_EQ(host.ribbon, (std::vector<bool>{false, true}));
}

}  // namespace
}  // namespace skiffmark
