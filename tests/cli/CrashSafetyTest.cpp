// skiffmark-cli killed with SIGKILL at random moments while it writes: the
// file on disk must always be the old complete one or the new complete one.
#include "core/platform/AtomicFile.h"
#include "support/TempHive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <signal.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace skiffmark;
using namespace skiffmark::test;

namespace {

using TClock = std::chrono::steady_clock;

// Starts skiffmark-cli with its output thrown away.
pid_t StartCli(const std::vector<std::string> &arguments)
{
    // Forks and execs the CLI. The child builds argv from the caller's strings, which stay valid
    // in its copy of memory until execv.
    const pid_t child = fork();
    if (child == 0) {
        std::vector<char *> argv;
        argv.push_back(const_cast<char *>(SKIFFMARK_CLI_PATH));
        for (const auto &argument : arguments)
            argv.push_back(const_cast<char *>(argument.c_str()));
        argv.push_back(nullptr);
        // If /dev/null cannot be opened, the child keeps the inherited output.
        if (FILE *null = std::fopen("/dev/null", "w")) {
            dup2(fileno(null), STDOUT_FILENO);
            dup2(fileno(null), STDERR_FILENO);
        }
        execv(SKIFFMARK_CLI_PATH, argv.data());
        // Reached only when execv fails.
        _exit(127);
    }
    return child;
}

// Runs to the end; returns how long it took, or -1 s when it failed.
std::chrono::milliseconds RunCliToEnd(const std::vector<std::string> &arguments)
{
    // The time includes fork and exec. Callers check count() >= 0 to tell success from the -1000
    // ms failure value.
    const auto start = TClock::now();
    int status = 0;
    waitpid(StartCli(arguments), &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::chrono::milliseconds(-1000);
    return std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - start);
}

bool HasTemporaryFile(const std::string &folder, const std::string &target)
{
    // A writer's temporary file is named "." + target + "." plus a suffix. For example, target
    // "walk.zolx" is matched by any name starting with ".walk.zolx.".
    const std::string prefix = "." + target + ".";
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind(prefix, 0) == 0)
            return true;
    }
    return false;
}

// Kills the run after delay, counted from its start, or with afterWriteBegins
// from the moment its temporary file appears; true when it was killed rather
// than finished first.
bool RunCliAndKill(const std::vector<std::string> &arguments, std::chrono::microseconds delay,
                   const std::string &folder = {}, const std::string &target = {})
{
    const pid_t child = StartCli(arguments);
    // With a target, polls every 200 µs for the temporary file. If the child exits before one
    // appears, it is reaped and the trial counts as not killed.
    if (!target.empty()) {
        int status = 0;
        while (!HasTemporaryFile(folder, target)) {
            if (waitpid(child, &status, WNOHANG) == child)
                return false;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    std::this_thread::sleep_for(delay);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    // True only when SIGKILL landed first. A child that had already exited normally reports
    // WIFEXITED instead.
    return WIFSIGNALED(status);
}

std::string Contents(const std::string &path)
{
    std::string content;
    ReadWholeFile(path, content);
    return content;
}

void WriteUrlList(const std::string &path, int count)
{
    std::ofstream file(path);
    for (int i = 0; i < count; ++i)
        file << "http://www.site" << i % 997 << ".example/dir/page" << i << ".html\n";
}

// Removes the temporary files a killed writer left beside target; how many there were.
int RemoveLeftovers(const std::string &folder, const std::string &target)
{
    // Clearing leftovers keeps a stale temporary file from satisfying the next trial's wait, and
    // lets each trial count its own.
    int count = 0;
    const std::string prefix = "." + target + ".";
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind(prefix, 0) == 0) {
            std::filesystem::remove(entry.path());
            ++count;
        }
    }
    return count;
}

struct TKillTrials {
    int trials = 0;
    int killed = 0;
    // Counts trials that left a temporary file, and so were killed inside the write.
    int killedWhileWriting = 0;  // a temporary file was left behind
    int sawNew = 0;
};

// Puts the old file in place, then kills writers of the new one at random
// moments over the whole run and checks the file after each kill.
TKillTrials KillWhileWriting(const TTempDirectory &folder, const std::string &target,
                             const std::vector<std::string> &writeOld, const std::vector<std::string> &writeNew,
                             int trials)
{
    const std::string path = folder.File(target);
    // Writing new first and then old captures both expected contents, and leaves the old file in
    // place.
    EXPECT_GE(RunCliToEnd(writeNew).count(), 0);
    const std::string fresh = Contents(path);
    EXPECT_GE(RunCliToEnd(writeOld).count(), 0);
    const std::string old = Contents(path);
    EXPECT_FALSE(old.empty());
    EXPECT_NE(old, fresh);
    // Times a complete new write, with at least 1 ms so the ranges below are never empty. It is
    // then followed by an old write to restore the starting state.
    const auto fullRun = std::chrono::duration_cast<std::chrono::microseconds>(
        std::max(RunCliToEnd(writeNew), std::chrono::milliseconds(1)));
    RunCliToEnd(writeOld);

    // Half the kills anywhere in the run, half once the writing has begun.
    std::mt19937 random(20261212);
    // Spans 0 to 110% of a full run, so some kills fall after the writer has already finished. For
    // example, a 200 ms run gives 0 to 220000 µs.
    std::uniform_int_distribution<long> anywhere(0, fullRun.count() * 11 / 10);
    std::uniform_int_distribution<long> writing(0, fullRun.count() / 4);
    TKillTrials result;
    for (int trial = 0; trial < trials; ++trial) {
        ++result.trials;
        const bool killed =
            trial % 2 == 0 ? RunCliAndKill(writeNew, std::chrono::microseconds(anywhere(random)))
                           : RunCliAndKill(writeNew, std::chrono::microseconds(writing(random)), folder.Path(), target);
        result.killed += killed ? 1 : 0;
        const std::string now = Contents(path);
        const bool complete = now == old || now == fresh;
        EXPECT_TRUE(complete) << "trial " << trial << ": " << now.size() << " bytes, old " << old.size() << ", new "
                              << fresh.size();
        // Stops at the first torn file rather than testing further from a broken state.
        if (!complete)
            break;
        result.killedWhileWriting += RemoveLeftovers(folder.Path(), target) > 0 ? 1 : 0;
        if (now == fresh) {
            ++result.sawNew;
            // After a completed new write, the old file is put back so the next trial can again
            // tell old from new.
            RunCliToEnd(writeOld);
        }
    }
    std::printf("%d kills, %d of them while the file was written, %d left the new file\n", result.killed,
                result.killedWhileWriting, result.sawNew);
    return result;
}

class CrashSafetyTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A short and a long list make the old and new outputs differ, and make the new write take
        // long enough to be hit.
        WriteUrlList(folder.File("few.txt"), 3);
        WriteUrlList(folder.File("many.txt"), 20000);
    }
    std::vector<std::string> Cli(std::vector<std::string> arguments) const
    {
        // Every command gets the fixture's own settings file in front of its arguments.
        arguments.insert(arguments.begin(), {"--hive", folder.File("registry.sqlite")});
        return arguments;
    }
    TTempDirectory folder;
};

TEST_F(CrashSafetyTest, SessionFileIsOldOrNewWhateverTheMomentOfTheKill)
{
    const auto result = KillWhileWriting(
        folder, "walk.zolx", Cli({"import", folder.File("few.txt"), "--save", folder.File("walk.zolx")}),
        Cli({"import", folder.File("many.txt"), "--save", folder.File("walk.zolx")}), 24);
    EXPECT_GT(result.killed, 0);
    EXPECT_GT(result.killedWhileWriting, 0) << "no kill fell inside the write";
}

TEST_F(CrashSafetyTest, ExportsAreOldOrNewWhateverTheMomentOfTheKill)
{
    for (const char *kind : {"sites-xls", "sites-xml"}) {
        SCOPED_TRACE(kind);
        // The file name follows the kind, for example "sites-xls" gives sites.xls.
        const std::string target = std::string("sites.") + (kind == std::string("sites-xls") ? "xls" : "xml");
        const std::string exportArgument = std::string(kind) + ":" + folder.File(target);
        const auto result =
            KillWhileWriting(folder, target, Cli({"import", folder.File("few.txt"), "--export", exportArgument}),
                             Cli({"import", folder.File("many.txt"), "--export", exportArgument}), 16);
        EXPECT_GT(result.killed, 0);
        EXPECT_GT(result.killedWhileWriting, 0) << "no kill fell inside the write";
    }
}

TEST_F(CrashSafetyTest, OptionsSavedAllOrNothingWhateverTheMomentOfTheKill)
{
    const std::vector<std::string> oldValues = {"ThreadsMax=11", "AgentRetry=1", "AgentReadTimeOut=7000",
                                                "LoggingVerbose=0", "WalkerDefaultMaxPage=33"};
    const std::vector<std::string> newValues = {"ThreadsMax=22", "AgentRetry=2", "AgentReadTimeOut=9000",
                                                "LoggingVerbose=2", "WalkerDefaultMaxPage=66"};
    auto setCommand = [&](const std::vector<std::string> &values) {
        std::vector<std::string> arguments = {"set"};
        arguments.insert(arguments.end(), values.begin(), values.end());
        return Cli(arguments);
    };
    // The option list as the program prints it, through a file.
    auto listed = [&] {
        const std::string out = folder.File("options.txt");
        const std::string command = std::string(SKIFFMARK_CLI_PATH) + " --hive " + folder.File("registry.sqlite") +
                                    " options > " + out + " 2>/dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0);
        return Contents(out);
    };
    const auto fullRun = RunCliToEnd(setCommand(newValues));
    ASSERT_GE(fullRun.count(), 0);
    const std::string fresh = listed();
    ASSERT_GE(RunCliToEnd(setCommand(oldValues)).count(), 0);
    const std::string old = listed();
    ASSERT_NE(old, fresh);

    std::mt19937 random(1212);
    // The bound is fullRun in milliseconds × 1100 µs, which is 110% of a run. For example, 50 ms
    // gives 0 to 55000 µs.
    std::uniform_int_distribution<long> delay(0, std::max<long>(1, fullRun.count()) * 1100);
    int killed = 0;
    for (int trial = 0; trial < 40; ++trial) {
        killed += RunCliAndKill(setCommand(newValues), std::chrono::microseconds(delay(random))) ? 1 : 0;
        const std::string now = listed();
        // The printed options must be entirely the old set or entirely the new set, never a mix of
        // the five values.
        ASSERT_TRUE(now == old || now == fresh) << "trial " << trial << ":\n" << now;
        if (now == fresh) {
            ASSERT_GE(RunCliToEnd(setCommand(oldValues)).count(), 0);
        }
    }
    EXPECT_GT(killed, 0);
}

}  // namespace
