/*
 * Tests the three update jobs and their shared base against a local HTTPS update server. The
 * checker reads the release document, the downloader fetches and verifies an installer of the
 * chosen kind, and the waiter and updater count their steps through an injected pause. Most tests
 * call Run on the test's own thread, so the results can be read as soon as it returns. The cancel
 * and error tests instead pass a shared job to TUpdateJob::Start and poll Finished or Ended.
 * Handlers held by a gate block until the test opens that gate, which it does before leaving.
 */
#include "core/update/Sha256.h"
#include "core/update/UpdateJobs.h"
#include "support/TempHive.h"
#include "support/UpdateServer.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace skiffmark {
namespace {

using test::TGate;
using test::TTestPage;
using test::TUpdateServer;

// Lists the entry names directly in the folder, without descending into subfolders. The tests
// compare the list only with an empty list or a single name, so the iteration order never matters.
std::vector<std::string> FilesIn(const std::string &folder)
{
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

// Runs a checker synchronously and returns its reading, copying the failure flag and text into the
// out-parameters. The cause is copied only when a pointer is given. Every check, whether or not it
// fails, must end at kFinished.
TUpdateReading Check(const TUpdateSettings &settings, bool &failed, std::string &failure,
                     TUpdateFailure *cause = nullptr)
{
    TUpdateChecker checker(settings);
    checker.Run();
    EXPECT_EQ(checker.Progress(), TUpdateJob::kFinished);
    failed = checker.CheckFailed();
    failure = checker.FailureText();
    if (cause)
        *cause = checker.Failure();
    return checker.Reading();
}

TEST(UpdateChecker, FindsTheNewerReleaseOnTheServerWithTheUpdateRequestHeaders)
{
    // Two releases are published, so the check must pass over R001 and pick R003. The digest it
    // reports is that of the install-kind installer, not the at-exit one, and its parameters keep
    // their inner quotes as given.
    TUpdateServer server;
    server.Publish("R001", "old", "old");
    server.Publish("R003", "new installer", "new installer at exit", "--mode \"quiet install\"");
    server.Start();
    bool failed = true;
    std::string failure;
    const TUpdateReading reading = Check(server.Settings(), failed, failure);
    ASSERT_FALSE(failed) << failure;
    ASSERT_TRUE(reading.Found()) << UpdateFindingText(reading.finding);
    EXPECT_EQ(reading.release.id, "R003");
    EXPECT_EQ(reading.release.name, "Skiffmark R003");
    EXPECT_EQ(reading.release.parameters, "--mode \"quiet install\"");
    EXPECT_EQ(reading.release.sha256, Sha256Hex("new installer"));

    // A check makes exactly one request: to the document path, with the check's referer, the
    // update user agent and no cookie.
    const auto requests = server.Site().Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/Skiffmark.xml");
    EXPECT_EQ(requests[0].referer, "~|CheckUpdate");
    EXPECT_EQ(requests[0].userAgent, UpdateUserAgent());
    EXPECT_NE(requests[0].userAgent.find(" version "), std::string::npos);
    EXPECT_TRUE(requests[0].cookie.empty());
}

// Each way the document can fail to arrive makes the check fail.
TEST(UpdateChecker, ADocumentThatCannotBeFetchedFailsTheCheck)
{
    TUpdateServer server;
    server.Site().Page("/missing.xml", TTestPage(404, "gone"));
    server.Site().Redirect("/moved.xml", "/Skiffmark.xml");
    // 3u << 20 is 3145728 bytes of filler served with status 200, so the checker must report it as
    // too large, with status 0, rather than as a status failure.
    server.Site().Page("/huge.xml", TTestPage(200, std::string(3u << 20, 'x'), "text/xml"));
    TGate gate;
    // The handler blocks until the gate opens, so in the "stalls" case the 300 ms read timeout is
    // what ends the check.
    server.Site().Handler("/stall.xml",
                          [waiter = gate.Waiter()](const httplib::Request &, httplib::Response &response) {
                              waiter();
                              response.set_content("late", "text/xml");
                          });
    server.Start();
    using TKind = TUpdateFailure::TKind;
    // One row per way the fetch can fail. change edits a fresh copy of the server's settings, and
    // kind and status give the cause the checker must report. Status is 0 for causes that carry no
    // HTTP answer, while the 404 and the unfollowed 302 carry theirs.
    struct TCase {
        const char *name;
        std::function<void(TUpdateSettings &)> change;
        TKind kind;  // the cause the dialog's details name
        int status;
    };
    const std::vector<TCase> cases = {
        {"not found", [&](TUpdateSettings &s) { s.documentAddress = server.Site().URL("/missing.xml"); }, TKind::Status,
         404},
        {"redirected", [&](TUpdateSettings &s) { s.documentAddress = server.Site().URL("/moved.xml"); }, TKind::Status,
         302},
        {"too large", [&](TUpdateSettings &s) { s.documentAddress = server.Site().URL("/huge.xml"); }, TKind::TooLarge,
         0},
        {"stalls",
         [&](TUpdateSettings &s) {
             s.documentAddress = server.Site().URL("/stall.xml");
             s.readTimeoutMs = 300;
         },
         TKind::Connection, 0},
        {"plain http",
         [&](TUpdateSettings &s) {
             // Same host and port, but over plain http, which must end as a connection failure.
             s.documentAddress = "http://127.0.0.1:" + std::to_string(server.Site().Port()) + "/Skiffmark.xml";
         },
         TKind::Connection, 0},
        {"untrusted certificate", [&](TUpdateSettings &s) { s.caFile.clear(); }, TKind::Connection, 0},
        {"nobody listening", [&](TUpdateSettings &s) { s.documentAddress = "https://127.0.0.1:1/Skiffmark.xml"; },
         TKind::Connection, 0},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts again from the server's own settings, so one case's change never
        // carries into the next.
        TUpdateSettings settings = server.Settings();
        c.change(settings);
        bool failed = false;
        std::string failure;
        TUpdateFailure cause;
        const TUpdateReading reading = Check(settings, failed, failure, &cause);
        EXPECT_TRUE(failed);
        EXPECT_FALSE(failure.empty());
        EXPECT_FALSE(reading.Found());
        EXPECT_EQ(cause.kind, c.kind);
        EXPECT_EQ(cause.status, c.status);
        if (c.kind == TKind::Connection) {
            EXPECT_FALSE(cause.detail.empty()) << "the library's own words";
        }
    }
    // Opening the gate lets the stalled handler return, so the server can stop when the test ends.
    gate.Open();
    // Only the document itself was asked for over http: never the redirect's target.
    EXPECT_EQ(server.Site().CountRequests("GET", "/Skiffmark.xml"), 0);
}

TEST(UpdateChecker, AnEmptyDocumentIsNoUpdateNotAFailure)
{
    TUpdateServer server;
    // An empty body is a readable document that holds no software block. The finding says so, and
    // the check does not count as failed.
    server.SetDocument("");
    server.Start();
    bool failed = true;
    std::string failure;
    const TUpdateReading reading = Check(server.Settings(), failed, failure);
    EXPECT_FALSE(failed) << failure;
    EXPECT_EQ(reading.finding, TUpdateFinding::NoSoftwareBlock);
}

TEST(UpdateDownloader, WritesTheVerifiedInstallerOfTheChosenKindAsAnExecutableFile)
{
    TUpdateServer server;
    // The install kind is 200000 bytes and the download-only kind is the text "at exit", so the
    // content check tells the two apart.
    const std::string installer(200000, 'i');
    server.Publish("R003", installer, "at exit");
    server.Start();
    TUpdateChecker checker(server.Settings());
    checker.Run();
    ASSERT_TRUE(checker.Found());
    // Both kinds are downloaded in turn to the same target, skiffmark-update-R003.run, so the
    // second download replaces the first.
    for (const char *suffix : {kInstallSuffix, kDownloadOnlySuffix}) {
        TUpdateDownloader downloader(server.Settings(), checker.Reading().release, suffix);
        downloader.Run();
        ASSERT_FALSE(downloader.DownloadFailed()) << downloader.FailureText();
        EXPECT_EQ(downloader.Progress(), TUpdateJob::kFinished);
        EXPECT_EQ(downloader.TargetFile(), server.InstallerFolder() + "skiffmark-update-R003.run");
        EXPECT_EQ(test::ReadWholeFile(downloader.TargetFile()),
                  std::string(suffix) == kInstallSuffix ? installer : "at exit");
        // The written file must be executable by its owner and must not be writable by others.
        const auto permissions = std::filesystem::status(downloader.TargetFile()).permissions();
        EXPECT_EQ(permissions & std::filesystem::perms::owner_exec, std::filesystem::perms::owner_exec);
        EXPECT_EQ(permissions & std::filesystem::perms::others_write, std::filesystem::perms::none);
    }
    // Only the target name is left in the folder, so neither download leaves a partial or side
    // file behind.
    EXPECT_EQ(FilesIn(server.InstallerFolder()), std::vector<std::string>{"skiffmark-update-R003.run"});
    // The requests come in order: the check, then the install kind at .run with the download
    // referer, then the download-only kind at _NR.run.
    const auto requests = server.Site().Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].path, "/releases/skiffmark-R003.run");
    EXPECT_EQ(requests[1].referer, "~|DownloadUpdate");
    EXPECT_EQ(requests[2].path, "/releases/skiffmark-R003_NR.run");
}

// Whatever goes wrong, nothing is left under the installer's name or beside it.
TEST(UpdateDownloader, AFailedDownloadLeavesNothingBehind)
{
    TUpdateServer server;
    server.Publish("R003", "the real installer", "x");
    // R004 is published with a digest that does not match its bytes, so its download must fail
    // verification.
    server.Publish("R004", "tampered bytes", "x", "", Sha256Hex("what was announced"));
    // The handler sends a 1000-byte part of the announced 100000. The provider then returns false
    // on its next call, ending the body early.
    server.Site().Handler("/releases/skiffmark-R005.run", [](const httplib::Request &, httplib::Response &response) {
        // Announces more than it sends, then drops the connection.
        response.set_content_provider(100000, "application/octet-stream",
                                      [](std::size_t offset, std::size_t, httplib::DataSink &sink) {
                                          if (offset > 0)
                                              return false;
                                          const std::string part(1000, 'c');
                                          sink.write(part.data(), part.size());
                                          return true;
                                      });
    });
    server.Start();
    TUpdateChecker checker(server.Settings());
    checker.Run();
    TUpdateRelease good = checker.Reading().release;
    ASSERT_EQ(good.id, "R003");
    // Each failing release is a copy of the good one with one field changed. Their urls have no
    // .run ending: as the R005 handler's path shows, the downloader adds it for the install kind.
    TUpdateRelease tampered = good;
    tampered.id = "R004";
    tampered.url = server.Site().URL("/releases/skiffmark-R004");
    tampered.sha256 = Sha256Hex("what was announced");
    TUpdateRelease cut = good;
    cut.id = "R005";
    cut.url = server.Site().URL("/releases/skiffmark-R005");
    TUpdateRelease missing = good;
    missing.url = server.Site().URL("/releases/nothing-here");
    TUpdateRelease unsafeName = good;
    // An id with a parent-folder step must fail without anything being written outside the
    // installer folder.
    unsafeName.id = "../R3";

    struct TCase {
        const char *name;
        TUpdateRelease release;
        std::function<void(TUpdateSettings &)> change;
    };
    const std::vector<TCase> cases = {
        {"digest differs", tampered, {}},
        {"cut short", cut, {}},
        {"not on the server", missing, {}},
        {"too large", good, [](TUpdateSettings &s) { s.maxInstallerBytes = 5; }},
        {"folder cannot be written", good,
         [&](TUpdateSettings &s) { s.installerFolder = server.Folder() + "/no/such"; }},
        {"unsafe release id", unsafeName, {}},
    };
    for (const TCase &c : cases) {
        TUpdateSettings settings = server.Settings();
        if (c.change)
            c.change(settings);
        // A stale installer from an earlier attempt must not pass for this one.
        std::ofstream(settings.installerFolder + "skiffmark-update-" + c.release.id + ".run") << "stale";
        // After a failure the folder must be empty, so the stale file under the target name must
        // go as well. The check is skipped for the unsafe id, whose stale name does not fall
        // inside the folder.
        TUpdateDownloader downloader(settings, c.release, kInstallSuffix);
        downloader.Run();
        EXPECT_TRUE(downloader.DownloadFailed()) << c.name;
        EXPECT_FALSE(downloader.FailureText().empty()) << c.name;
        EXPECT_EQ(downloader.Progress(), TUpdateJob::kFinished) << c.name;
        if (c.release.id != unsafeName.id) {
            EXPECT_TRUE(FilesIn(server.InstallerFolder()).empty()) << c.name;
        }
        // Recreating the folder gives each case an empty start, whatever the previous case left.
        std::filesystem::remove_all(server.InstallerFolder());
        std::filesystem::create_directories(server.InstallerFolder());
    }
    // The installer folder must still exist, and no R3.run may appear in the server folder above
    // it, where the unsafe id would lead.
    EXPECT_TRUE(std::filesystem::exists(server.Folder() + "/install"));
    EXPECT_FALSE(std::filesystem::exists(server.Folder() + "/R3.run"));
}

TEST(UpdateDownloader, CancelEndsAStalledDownloadWithoutWritingAnything)
{
    TUpdateServer server;
    server.Publish("R003", "installer", "x");
    TGate gate;
    // The installer's handler blocks on the gate, so the download is stalled when it is cancelled.
    server.Site().Handler("/releases/skiffmark-R003.run",
                          [waiter = gate.Waiter()](const httplib::Request &, httplib::Response &response) {
                              waiter();
                              response.set_content("installer", "application/octet-stream");
                          });
    server.Start();
    TUpdateChecker checker(server.Settings());
    checker.Run();
    ASSERT_TRUE(checker.Found());
    // Start takes the job as a shared_ptr and runs it away from the test's thread; error reports
    // why a start failed.
    auto downloader = std::make_shared<TUpdateDownloader>(server.Settings(), checker.Reading().release, kInstallSuffix);
    std::string error;
    ASSERT_TRUE(TUpdateJob::Start(downloader, error)) << error;
    // Waits until the request has reached the server, or the job has already ended, so that Cancel
    // interrupts a download in progress.
    while (server.Site().CountRequests("GET", "/releases/skiffmark-R003.run") == 0 && !downloader->Finished())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    downloader->Cancel();
    while (!downloader->Finished())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The gate opens only after the job has finished, so the cancel alone ended it, without any
    // answer from the server.
    gate.Open();
    EXPECT_TRUE(downloader->DownloadFailed());
    EXPECT_TRUE(FilesIn(server.InstallerFolder()).empty());
}

TEST(UpdateWaiter, TheBarFillsInTheGivenSecondsAndTheFooterCountsDown)
{
    for (const int seconds : {5, 10, 30}) {
        // Default settings with only the pause replaced, so no real time passes. Each pause call
        // records the seconds left when they change, and adds up the pause lengths while progress
        // is at most 100.
        TUpdateSettings settings;
        std::chrono::milliseconds paused{0};
        std::vector<int> left;
        std::shared_ptr<TUpdateWaiter> waiter;
        // waiter is captured by reference and assigned below. pause is called only from Run, which
        // comes after that assignment.
        settings.pause = [&](std::chrono::milliseconds length) {
            if (left.empty() || left.back() != waiter->SecondsLeft())
                left.push_back(waiter->SecondsLeft());
            if (waiter->Progress() <= 100)
                paused += length;
        };
        waiter = std::make_shared<TUpdateWaiter>(settings, seconds);
        waiter->Run();
        EXPECT_EQ(waiter->Progress(), TUpdateJob::kFinished);
        // The bar's hundred steps take the seconds; a last second at 100 closes the dialog.
        EXPECT_EQ(paused, std::chrono::milliseconds(seconds * 1000 + 1000)) << seconds;
        // For 5 seconds, the pauses must add up to 6000 ms, and the footer must show 5, 4, 3, 2, 1
        // and 0 in turn, each value once.
        std::vector<int> expected;
        for (int s = seconds; s >= 0; --s)
            expected.push_back(s);
        EXPECT_EQ(left, expected) << seconds;
    }
}

TEST(UpdateWaiter, CancelStopsTheCountdown)
{
    TUpdateSettings settings;
    std::shared_ptr<TUpdateWaiter> waiter;
    int pauses = 0;
    // The tenth pause cancels the countdown, so the bar stays at 10 and the job ends without
    // finishing.
    settings.pause = [&](std::chrono::milliseconds) {
        if (++pauses == 10)
            waiter->Cancel();
    };
    waiter = std::make_shared<TUpdateWaiter>(settings, 10);
    waiter->Run();
    EXPECT_EQ(waiter->Progress(), 10);
    EXPECT_FALSE(waiter->Finished());
    EXPECT_TRUE(waiter->Ended());
}

TEST(UpdateUpdater, RunsTheUpgradeOnceAfterItsTwentySteps)
{
    TUpdateSettings settings;
    std::vector<int> progress;
    std::shared_ptr<TUpdateUpdater> updater;
    int upgrades = 0;
    // Records the progress at each pause. Twenty steps of 5 reach 100 and the upgrade runs there;
    // a twenty-first pause follows, giving 21 entries with 100 at index 19.
    settings.pause = [&](std::chrono::milliseconds) { progress.push_back(updater->Progress()); };
    updater = std::make_shared<TUpdateUpdater>(settings, [&] {
        ++upgrades;
        EXPECT_EQ(updater->Progress(), 100);
    });
    updater->Run();
    EXPECT_EQ(upgrades, 1);
    ASSERT_EQ(progress.size(), 21u);
    EXPECT_EQ(progress.front(), 5);
    EXPECT_EQ(progress[19], 100);
    EXPECT_EQ(updater->Progress(), TUpdateJob::kFinished);
}

}  // namespace
}  // namespace skiffmark

namespace skiffmark {
namespace {

// An error inside a job ends it as a failure; its thread never takes the program down.
TEST(UpdateJob, AnErrorInsideAJobIsAFailureThatFinishesIt)
{
    // Every job here fails by throwing: the agent factory throws for the checker and the
    // downloader, and the upgrade callback throws for the updater.
    test::TTempDirectory folder;
    TUpdateSettings settings;
    settings.installerFolder = folder.Path();
    settings.pause = [](std::chrono::milliseconds) {};
    settings.agentFactory = [](THttpClientSettings, THttpClientEvents *) -> std::unique_ptr<THttpAgent> {
        throw std::runtime_error("no agent today");
    };
    auto checker = std::make_shared<TUpdateChecker>(settings);
    TUpdateRelease release;
    release.id = "R003";
    release.url = "https://127.0.0.1:1/x";
    // Both digests are 64 hex characters, the length of a SHA-256 digest written in hex, and the
    // address points at port 1.
    release.sha256 = release.sha256NoRestart = std::string(64, 'a');
    auto downloader = std::make_shared<TUpdateDownloader>(settings, release, kInstallSuffix);
    auto updater = std::make_shared<TUpdateUpdater>(settings, [] { throw std::runtime_error("rules locked"); });
    // Each job is started on its own thread and polled until it has Ended. All three must count as
    // Finished, and the checker's failure text must be the thrown message word for word.
    for (const std::shared_ptr<TUpdateJob> &job :
         std::vector<std::shared_ptr<TUpdateJob>>{checker, downloader, updater}) {
        std::string error;
        ASSERT_TRUE(TUpdateJob::Start(job, error)) << error;
        while (!job->Ended())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_TRUE(job->Finished());
    }
    EXPECT_TRUE(checker->CheckFailed());
    EXPECT_EQ(checker->FailureText(), "no agent today");
    EXPECT_TRUE(downloader->DownloadFailed());
}

}  // namespace
}  // namespace skiffmark
