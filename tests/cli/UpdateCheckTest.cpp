// skiffmark-cli update-check against an update server the test starts.
#include "RunCli.h"
#include "core/update/Sha256.h"
#include "support/TempHive.h"
#include "support/UpdateServer.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace skiffmark;
using namespace skiffmark::test;

namespace {

// All four checks in this test share one hive path; the path is quoted so it stays a single
// argument on the command line, and the extra arguments follow the update-check command.
TCliRun RunUpdateCheck(const std::string &hive, const std::string &arguments)
{
    return RunCli("--hive '" + hive + "' update-check " + arguments);
}

TEST(UpdateCheckTest, PrintsTheReleaseFoundOrWhyThereIsNone)
{
    TUpdateServer server;
    // Two releases are published, and the check is expected to report R004. Its two payloads
    // differ, so the two digests checked below can tell sha256 apart from sha256-at-exit.
    server.Publish("R001", "old", "old");
    server.Publish("R004", "installer", "installer at exit", "--quiet");
    // A document whose only software block names another product, so the check finds nothing that
    // applies to this one.
    server.Site().Page("/other.xml", TTestPage(200, "<software name=\"Skiffmark 3.8\">\n</software>", "text/xml"));
    server.Start();
    TTempDirectory directory;
    const std::string hive = directory.File("registry.sqlite");
    // Passing the server's CA file is what makes its TLS certificate trusted; the third run leaves
    // it out.
    const std::string trust = "--ca-file '" + server.Settings().caFile + "'";

    const TCliRun found = RunUpdateCheck(hive, "--document " + server.Settings().documentAddress + " " + trust);
    ASSERT_EQ(found.exitCode, 0) << found.output;
    EXPECT_NE(found.output.find("result\tupdate available\n"), std::string::npos) << found.output;
    EXPECT_NE(found.output.find("release\tR004\n"), std::string::npos);
    EXPECT_NE(found.output.find("sha256\t" + Sha256Hex("installer") + "\n"), std::string::npos);
    EXPECT_NE(found.output.find("sha256-at-exit\t" + Sha256Hex("installer at exit") + "\n"), std::string::npos);
    EXPECT_NE(found.output.find("installer\t" + server.Site().URL("/releases/skiffmark-R004.run") + "\n"),
              std::string::npos);

    const TCliRun none = RunUpdateCheck(hive, "--document " + server.Site().URL("/other.xml") + " " + trust);
    EXPECT_EQ(none.exitCode, 0);
    EXPECT_NE(none.output.find("result\tno update (the document has no block for this product)\n"), std::string::npos)
        << none.output;

    // Without the test's authority the server is not trusted: nothing is read.
    const TCliRun untrusted = RunUpdateCheck(hive, "--document " + server.Settings().documentAddress);
    // Exit codes seen here: 0 whether or not an update is found, 1 when the document cannot be
    // read, 2 for an argument the command does not know.
    EXPECT_EQ(untrusted.exitCode, 1);
    EXPECT_NE(untrusted.output.find("result\tcheck failed\n"), std::string::npos) << untrusted.output;

    const TCliRun bad = RunUpdateCheck(hive, "--bogus");
    EXPECT_EQ(bad.exitCode, 2);
    // Only the document was asked for; the check writes no settings.
    EXPECT_EQ(server.Site().CountRequests("GET", "/releases/skiffmark-R004.run"), 0);
    // This is checked after all four runs, including the refused one, so none of them created the
    // hive file.
    EXPECT_FALSE(std::filesystem::exists(hive));
}

}  // namespace
