/*
 * Tests THive, a settings store of keys and named values kept in an SQLite file. String, integer
 * and binary values are written and read under backslash-separated key paths matched without
 * regard to letter case, and reads return a status with the value. TTransaction groups writes,
 * nests inside an outer one and is undone unless committed. Open reports through Problem when the
 * file is not a database, is read only or is locked; in each case the store keeps working in
 * memory and leaves the file as it was.
 */
#include "core/platform/Hive.h"
#include "support/TempHive.h"
#include "support/Unprivileged.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace skiffmark;
using namespace skiffmark::test;

namespace {

// Key path the tests share, written with a leading backslash and no trailing one.
const char *const kKey = "\\Software\\Orvendel\\Skiffmark";

// The first write creates the file with mode 0600, readable and writable by its owner only, and
// raises no problem.
TEST(HiveTest, FreshFileIsPrivateToTheUser)
{
    TTempHive temp;
    temp.Hive().WriteInteger(kKey, "ThreadsMax", 25);
    struct stat info {};
    ASSERT_EQ(::stat(temp.FilePath().c_str(), &info), 0);
    // Masking with 0777 keeps only the permission bits of st_mode.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(temp.Hive().Problem(), THiveProblem::None);
}

// Each kind, a negative integer and an eight-byte blob included, must read back unchanged after
// Reopen.
TEST(HiveTest, ValuesOfEachKindSurviveAReopen)
{
    TTempHive temp;
    temp.Hive().WriteString(kKey, "Version", "Skiffmark 3.7.0.1");
    temp.Hive().WriteInteger(kKey, "AffinityMask", -2);
    temp.Hive().WriteBinary(kKey, "MRU-D00", {1, 2, 3, 4, 5, 6, 7, 8});

    THive &hive = temp.Reopen();
    EXPECT_EQ(hive.ReadString(kKey, "Version").value, "Skiffmark 3.7.0.1");
    EXPECT_EQ(hive.ReadInteger(kKey, "AffinityMask").value, -2);
    EXPECT_EQ(hive.ReadBinary(kKey, "MRU-D00").value, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
}

// A kind mismatch gives WrongKind rather than a converted value; a missing value and a missing key
// both give Missing.
TEST(HiveTest, ReadingAnotherKindIsAnErrorTheCallerSees)
{
    TTempHive temp;
    temp.Hive().WriteString(kKey, "ThreadsMax", "twenty");
    const auto asInteger = temp.Hive().ReadInteger(kKey, "ThreadsMax");
    EXPECT_EQ(asInteger.status, THiveReadStatus::WrongKind);
    EXPECT_EQ(temp.Hive().ReadString(kKey, "Missing").status, THiveReadStatus::Missing);
    EXPECT_EQ(temp.Hive().ReadString("\\No\\Such\\Key", "Missing").status, THiveReadStatus::Missing);
}

// Key paths match regardless of case and of a missing leading or extra trailing backslash; writing
// a value under another spelling updates it and keeps the name as first written.
TEST(HiveTest, KeysAndValueNamesIgnoreLetterCase)
{
    TTempHive temp;
    THive &hive = temp.Hive();
    hive.WriteInteger("\\Software\\Orvendel\\Skiffmark", "ThreadsMax", 25);
    EXPECT_TRUE(hive.KeyExists("software\\ORVENDEL\\skiffmark\\"));
    EXPECT_EQ(hive.ReadInteger("\\SOFTWARE\\orvendel\\SKIFFMARK", "threadsmax").value, 25);
    hive.WriteInteger("\\software\\orvendel\\skiffmark", "THREADSMAX", 30);
    ASSERT_EQ(hive.ValueNames(kKey).size(), 1u);
    EXPECT_EQ(hive.ValueNames(kKey)[0].name, "ThreadsMax");  // first spelling kept
    EXPECT_EQ(hive.ReadInteger(kKey, "ThreadsMax").value, 30);
}

// OpenKey with false creates neither the key nor any parent; with true it creates the whole chain,
// each level listed as a subkey of the one above.
TEST(HiveTest, OpenKeyCreatesOnlyWhenAsked)
{
    TTempHive temp;
    THive &hive = temp.Hive();
    EXPECT_FALSE(hive.OpenKey("\\A\\B\\C", false));
    EXPECT_FALSE(hive.KeyExists("\\A"));
    EXPECT_TRUE(hive.OpenKey("\\A\\B\\C", true));
    EXPECT_TRUE(hive.KeyExists("\\A\\B"));
    EXPECT_EQ(hive.SubKeyNames("\\A"), std::vector<std::string>{"B"});
    EXPECT_TRUE(hive.ValueNames("\\A\\B\\C").empty());
}

// Deleting a key removes its values and every key below it, but ListTwo, a sibling whose name only
// starts like List, stays.
TEST(HiveTest, DeleteKeyTakesSubkeysButNotSiblingsSharingAPrefix)
{
    TTempHive temp;
    THive &hive = temp.Hive();
    hive.WriteString("\\Root\\List\\RE", "RE001", "(?i)a");
    hive.WriteString("\\Root\\List\\EN", "EN001", "1");
    hive.WriteString("\\Root\\ListTwo", "001", "kept");
    hive.WriteString("\\Root\\List", "Direct", "x");

    // The lower-case spelling still finds \Root\List.
    EXPECT_TRUE(hive.DeleteKey("\\root\\list"));
    EXPECT_FALSE(hive.KeyExists("\\Root\\List"));
    EXPECT_FALSE(hive.KeyExists("\\Root\\List\\RE"));
    EXPECT_FALSE(hive.ValueExists("\\Root\\List\\EN", "EN001"));
    EXPECT_EQ(hive.ReadString("\\Root\\ListTwo", "001").value, "kept");
    EXPECT_EQ(hive.SubKeyNames("\\Root"), std::vector<std::string>{"ListTwo"});
    // DeleteKey returns false when there is nothing to delete.
    EXPECT_FALSE(hive.DeleteKey("\\Root\\List"));  // already gone
}

// ValueNames keeps first-write order; rewriting 001 does not move it to the end.
TEST(HiveTest, ValuesAreListedInTheOrderTheyWereWritten)
{
    TTempHive temp;
    THive &hive = temp.Hive();
    for (const char *name : {"003", "001", "002"})
        hive.WriteString(kKey, name, name);
    hive.WriteString(kKey, "001", "rewritten");
    std::vector<std::string> names;
    for (const auto &value : hive.ValueNames(kKey))
        names.push_back(value.name);
    EXPECT_EQ(names, (std::vector<std::string>{"003", "001", "002"}));
}

// A committed inner transaction inside an uncommitted outer one is undone with it: neither the key
// deletion nor the outer write takes effect.
TEST(HiveTest, TransactionLeftWithoutCommitWritesNothing)
{
    TTempHive temp;
    THive &hive = temp.Hive();
    hive.WriteInteger(kKey, "Kept", 1);
    {
        THive::TTransaction outer(hive);
        hive.WriteInteger(kKey, "Lost", 2);
        {
            THive::TTransaction inner(hive);
            hive.DeleteKey(kKey);
            // This commit is not final; the outer transaction decides.
            inner.Commit();
        }
        // outer ends without Commit, as when an exception leaves the scope
    }
    EXPECT_TRUE(hive.ValueExists(kKey, "Kept"));
    EXPECT_FALSE(hive.ValueExists(kKey, "Lost"));

    {
        THive::TTransaction transaction(hive);
        hive.WriteInteger(kKey, "Committed", 3);
        EXPECT_TRUE(transaction.Commit());
    }
    EXPECT_EQ(temp.Reopen().ReadInteger(kKey, "Committed").value, 3);
}

// A text file that is not SQLite gives NotADatabase with a non-empty explanation.
TEST(HiveTest, FileThatIsNotADatabaseIsLeftUntouched)
{
    TTempDirectory directory;
    const std::string path = directory.File("registry.sqlite");
    const std::string garbage = "this is a text file, not a settings database\n" + std::string(5000, 'x');
    WriteWholeFile(path, garbage);

    auto hive = THive::Open(path);
    EXPECT_EQ(hive->Problem(), THiveProblem::NotADatabase);
    EXPECT_FALSE(hive->ProblemText().empty());
    // The program goes on in memory...
    EXPECT_TRUE(hive->WriteInteger(kKey, "ThreadsMax", 25));
    EXPECT_EQ(hive->ReadInteger(kKey, "ThreadsMax").value, 25);
    hive.reset();
    // ...and never overwrites what it could not read.
    EXPECT_EQ(ReadWholeFile(path), garbage);
}

// With mode 0444 and an unprivileged user, Open reports ReadOnly, reads the stored 42, takes a
// write of 7 in memory only, and leaves the file's bytes unchanged.
TEST(HiveTest, ReadOnlyFileIsReadButNeverWritten)
{
    TTempHive temp;
    temp.Hive().WriteInteger(kKey, "ThreadsMax", 42);
    // Closed before the file's bytes are captured for comparison.
    temp.Close();
    const std::string before = ReadWholeFile(temp.FilePath());
    ASSERT_EQ(::chmod(temp.FilePath().c_str(), 0444), 0);
    // The unprivileged user must be able to reach the parent folder.
    ASSERT_EQ(::chmod(std::filesystem::path(temp.FilePath()).parent_path().c_str(), 0755), 0);

    const bool ok = RunAsUnprivilegedUser([&] {
        auto hive = THive::Open(temp.FilePath());
        bool good = hive->Problem() == THiveProblem::ReadOnly;
        good = good && hive->ReadInteger(kKey, "ThreadsMax").value == 42;
        hive->WriteInteger(kKey, "ThreadsMax", 7);
        good = good && hive->ReadInteger(kKey, "ThreadsMax").value == 7;
        return good;
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(ReadWholeFile(temp.FilePath()), before);
}

// While another connection holds an exclusive transaction, Open reports Locked, shows none of the
// stored values, and its write of 7 never reaches the file, which still reads 42 after the lock is
// released.
TEST(HiveTest, FileLockedByAnotherProcessGivesDefaultsAndIsNotWritten)
{
    TTempHive temp;
    temp.Hive().WriteInteger(kKey, "ThreadsMax", 42);
    temp.Close();

    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(temp.FilePath().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    auto hive = THive::Open(temp.FilePath(), 100);
    EXPECT_EQ(hive->Problem(), THiveProblem::Locked);
    EXPECT_FALSE(hive->ValueExists(kKey, "ThreadsMax"));
    hive->WriteInteger(kKey, "ThreadsMax", 7);
    hive.reset();

    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(temp.Reopen().ReadInteger(kKey, "ThreadsMax").value, 42);
}

// Parent and child each write 150 values to their own key, one transaction per value, through
// separate THive objects on the same file; all 300 values must be present afterwards.
TEST(HiveTest, TwoProcessesWritingTheSameFileLoseNothing)
{
    TTempHive temp;
    temp.Close();
    constexpr int kValuesPerProcess = 150;

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // side names each process's key, so the two writers never touch the same values.
    const std::string side = child == 0 ? "child" : "parent";
    {
        auto hive = THive::Open(temp.FilePath());
        for (int i = 0; i < kValuesPerProcess; ++i) {
            THive::TTransaction transaction(*hive);
            hive->WriteInteger("\\Shared\\" + side, "V" + std::to_string(i), i);
            transaction.Commit();
        }
    }
    // The child's store has been closed on leaving the scope above; _exit then ends the child
    // without running the test framework's teardown.
    if (child == 0)
        _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));

    THive &hive = temp.Reopen();
    EXPECT_EQ(hive.ValueNames("\\Shared\\child").size(), static_cast<std::size_t>(kValuesPerProcess));
    EXPECT_EQ(hive.ValueNames("\\Shared\\parent").size(), static_cast<std::size_t>(kValuesPerProcess));
    // V149 is the child's last value, written when i is kValuesPerProcess - 1.
    EXPECT_EQ(hive.ReadInteger("\\Shared\\child", "V149").value, 149);
}

// Open creates the two missing parent folders, and the written value is found by a second Open.
TEST(HiveTest, MissingFolderIsCreated)
{
    TTempDirectory directory;
    const std::string path = directory.File("deeper/Orvendel/registry.sqlite");
    auto hive = THive::Open(path);
    EXPECT_EQ(hive->Problem(), THiveProblem::None);
    EXPECT_TRUE(hive->WriteString(kKey, "Version", "first launch"));
    hive.reset();
    EXPECT_EQ(THive::Open(path)->ReadString(kKey, "Version").value, "first launch");
}

// SKIFFMARK_HIVE names the file directly; without it the path is built under XDG_CONFIG_HOME. Each
// variable is unset after use, so later tests see the environment without them.
TEST(HiveTest, DefaultPathFollowsTheEnvironment)
{
    setenv("SKIFFMARK_HIVE", "/tmp/explicit.sqlite", 1);
    EXPECT_EQ(THive::DefaultPath(), "/tmp/explicit.sqlite");
    unsetenv("SKIFFMARK_HIVE");
    setenv("XDG_CONFIG_HOME", "/tmp/config-home", 1);
    EXPECT_EQ(THive::DefaultPath(), "/tmp/config-home/Orvendel/registry.sqlite");
    unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
