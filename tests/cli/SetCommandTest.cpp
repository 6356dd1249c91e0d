// "set": values checked against their ranges, and a save that did not happen
// said as such.
#include "RunCli.h"
#include "support/TempHive.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace skiffmark;
using namespace skiffmark::test;

namespace {

// Runs options and returns the line that starts with name and a tab, up to the next tab. For
// "\nThreadsMax\t25\t..." the tab search starts name size + 2 past the LF, just after the first
// tab, and the result is "ThreadsMax\t25". An absent option yields an empty string.
std::string OptionLine(const std::string &hive, const std::string &name)
{
    const TCliRun run = RunCli("--hive " + hive + " options");
    const auto at = run.output.find("\n" + name + "\t");
    if (at == std::string::npos)
        return {};
    return run.output.substr(at + 1, run.output.find('\t', at + name.size() + 2) - at - 1);
}

// A set argument string and a piece of the message its refusal must print.
struct TRefusedCase {
    const char *arguments;
    const char *said;
};

TEST(SetCommandTest, AValueOutOfItsRangeIsRefusedWithTheRangeAndNothingIsSaved)
{
    TTempDirectory directory;
    const std::string hive = directory.File("registry.sqlite");
    // Some cases give a valid value such as ThreadsMax=11 or Language=1 before the bad one,
    // showing that one refused value drops the whole command; the AcceptedPrototypes case is
    // quoted so the shell passes the | instead of making a pipe.
    const TRefusedCase kCases[] = {
        {"ThreadsMax=0", "'0' is out of range for option ThreadsMax: allowed 5 to 200"},
        {"Language=1 Language=2", "'2' is out of range for option Language: allowed 0 to 1"},
        {"AgentAdaptativeFactor=30", "allowed 0, 20, 40, 60"},
        {"WalkerDefaultDepthSite=0", "allowed 1 to 10"},
        {"RobotsMode=3", "'3' is out of range for option RobotsMode: allowed 0 to 2"},
        {"RobotsAgentToken=Bot7", "'Bot7' is out of range for option RobotsAgentToken: allowed A-Z a-z - _"},
        {"'AcceptedPrototypes=http|gopher2'",
         "'http|gopher2' is out of range for option AcceptedPrototypes: allowed all|"},
        {"ThreadsMax=11 ThreadsMax=many", "'many' is not a value for option ThreadsMax"},
        {"ThreadsMax=11 NoSuchOption=1", "NoSuchOption is not a parameter value."},
        {"ThreadsMax", "set needs OPTION=VALUE, not 'ThreadsMax'"},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.arguments);
        const TCliRun run = RunCli("--hive " + hive + " set " + c.arguments);
        EXPECT_EQ(run.exitCode, 2) << run.output;
        EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
        // After every refusal ThreadsMax and Language still read 25 and 0, so nothing from the
        // refused command was stored.
        EXPECT_EQ(OptionLine(hive, "ThreadsMax"), "ThreadsMax\t25");
        EXPECT_EQ(OptionLine(hive, "Language"), "Language\t0");
    }
    // Two values at once: 200 is the top of the range, and ALL is stored as lower-case all.
    // Language=1 below turns messages French, including the confirmation of the command that set
    // it.
    const TCliRun saved = RunCli("--hive " + hive + " set ThreadsMax=200 AcceptedTypes=ALL");
    EXPECT_EQ(saved.exitCode, 0) << saved.output;
    EXPECT_EQ(saved.output, "skiffmark-cli: 2 option(s) saved to " + hive + "\n");
    EXPECT_EQ(OptionLine(hive, "ThreadsMax"), "ThreadsMax\t200");
    EXPECT_EQ(OptionLine(hive, "AcceptedTypes"), "AcceptedTypes\tall");
    // From now on in French, this message too.
    EXPECT_EQ(RunCli("--hive " + hive + " set Language=1").output,
              "skiffmark-cli: 1 option(s) enregistrée(s) dans " + hive + "\n");
}

TEST(SetCommandTest, ASettingsFileThatCannotTakeTheValuesIsNamedAndNothingIsSaidSaved)
{
    TTempDirectory directory;
    const std::string damaged = directory.File("damaged.sqlite");
    // A text file that SQLite cannot open as a database.
    WriteWholeFile(damaged, "not a database at all");
    const TCliRun run = RunCli("--hive " + damaged + " set ThreadsMax=11");
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("the options were not saved to " + damaged + ": it is not a settings file"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("option(s) saved"), std::string::npos);
    // The file is left byte for byte as it was.
    EXPECT_EQ(ReadWholeFile(damaged), "not a database at all");

    // Held by another program for the whole run.
    const std::string locked = directory.File("locked.sqlite");
    // The first set creates the settings file with ThreadsMax 11.
    ASSERT_EQ(RunCli("--hive " + locked + " set ThreadsMax=11").exitCode, 0);
    sqlite3 *holder = nullptr;
    ASSERT_EQ(sqlite3_open(locked.c_str(), &holder), SQLITE_OK);
    // An exclusive transaction held by this process keeps the file locked while the second set
    // runs; the rollback after it releases the lock before the check.
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    const TCliRun held = RunCli("--hive " + locked + " set ThreadsMax=12");
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    EXPECT_EQ(held.exitCode, 1) << held.output;
    EXPECT_NE(held.output.find("the options were not saved to " + locked + ": it is locked by another program"),
              std::string::npos)
        << held.output;
    // The locked run changed nothing, so ThreadsMax stays 11.
    EXPECT_EQ(OptionLine(locked, "ThreadsMax"), "ThreadsMax\t11");
}

TEST(SetCommandTest, AProxyPasswordThatNoSecretStoreKeepsIsNotSaidSaved)
{
    TTempDirectory directory;
    const std::string hive = directory.File("registry.sqlite");
    // env -u DBUS_SESSION_BUS_ADDRESS runs the program with that variable removed, so that no
    // secret store answers.
    const TCliRun run =
        RunCli("--hive " + hive + " set ThreadsMax=11 ProxyPassword=secret", {}, "-u DBUS_SESSION_BUS_ADDRESS");
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("no secret store answers, and the proxy password is never written to the settings file " +
                              hive + ": nothing was saved"),
              std::string::npos)
        << run.output;
    // ThreadsMax, asked for in the same command, is not saved either, and the password text
    // appears nowhere in the settings file.
    EXPECT_EQ(OptionLine(hive, "ThreadsMax"), "ThreadsMax\t25");
    EXPECT_EQ(ReadWholeFile(hive).find("secret"), std::string::npos);
}

}  // namespace
