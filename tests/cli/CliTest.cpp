// Runs skiffmark-cli as a user would and checks what it prints.
#include "support/TempHive.h"
#include "text/StringUtil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/wait.h>

using namespace skiffmark;
using namespace skiffmark::test;

namespace {

struct TRun {
    int exitCode = -1;
    std::string output;
};

TRun RunCli(const std::string &arguments)
{
    TRun run;
    const std::string command = std::string(SKIFFMARK_CLI_PATH) + " " + arguments + " 2>&1";
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    std::size_t read = 0;
    while ((read = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        run.output.append(buffer, read);
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::vector<std::string> Lines(const std::string &text)
{
    return Split(text, '\n', false);
}

TEST(CliTest, OptionsListsEveryOptionAndASecondStartReadsThemBack)
{
    TTempDirectory directory;
    const std::string hive = directory.File("registry.sqlite");
    const TRun first = RunCli("--hive " + hive + " options");
    ASSERT_EQ(first.exitCode, 0) << first.output;
    const auto lines = Lines(first.output);
    ASSERT_EQ(lines.size(), 100u) << first.output;
    for (const auto &line : lines)
        EXPECT_EQ(Split(line, '\t').size(), 3u) << line;
    EXPECT_EQ(lines.front(), "ExtendedErrors\ttrue\t\\Software\\Orvendel\\Skiffmark");
    EXPECT_NE(first.output.find("AgentReadTimeOut\t5000\t\\Software\\Orvendel\\Skiffmark\\Walking Options\n"),
              std::string::npos);
    EXPECT_NE(first.output.find("Version\tfirst launch\t"), std::string::npos);

    const TRun second = RunCli("--hive " + hive + " options");
    EXPECT_EQ(second.output, first.output);
}

TEST(CliTest, MessagesInBothLanguages)
{
    TTempDirectory directory;
    const std::string hive = "--hive " + directory.File("registry.sqlite");
    EXPECT_EQ(RunCli(hive + " messages --lang fr 1000 1").output, "1000\tmis en file d'attente\n1\tOK\n");
    EXPECT_EQ(RunCli(hive + " messages --lang en 60 9 204").output,
              "60\tExport URLs as text file\n9\t##########\n204\t\n");
    const TRun all = RunCli(hive + " messages --lang en");
    EXPECT_EQ(all.exitCode, 0);
    EXPECT_GT(Lines(all.output).size(), 800u);
    EXPECT_NE(all.output.find("3063\tFile %s already exists !\\r\\n\\r\\nExporting"), std::string::npos);
}

TEST(CliTest, BadUsageIsReportedWithItsExitCode)
{
    EXPECT_EQ(RunCli("frobnicate").exitCode, 2);
    EXPECT_EQ(RunCli("--hive").exitCode, 2);
    EXPECT_EQ(RunCli("--hive /tmp/x.sqlite messages --lang de").exitCode, 2);
    const TRun version = RunCli("--version");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.output.rfind("Skiffmark 3.7.0 / build", 0), 0u) << version.output;
}

TEST(CliTest, UnreadableHiveIsReportedOnceAndLeftAlone)
{
    TTempDirectory directory;
    const std::string hive = directory.File("registry.sqlite");
    WriteWholeFile(hive, "not a database at all");
    const TRun run = RunCli("--hive " + hive + " options");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.output.find("warning: settings file"), std::string::npos) << run.output;
    EXPECT_EQ(ReadWholeFile(hive), "not a database at all");
}

} // namespace
