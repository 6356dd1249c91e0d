/*
 * Tests the recent-sessions list (TMRUList) and the address history (TMRHList), each kept under
 * one key of a temporary settings hive. Each test builds a list on a TTempHive and drives it
 * through Remember, Touch, Add, Purge or Save. It then checks the order held in memory, and often
 * what a new list or a reopened hive reads back from the same key. MRU entries are stored as
 * numbered pairs of path and date values, such as "MRU-F00" and "MRU-D00". MRH items are stored as
 * numbered values such as "URL003".
 */
#include "core/config/MRHList.h"
#include "core/config/MRUList.h"
#include "core/i18n/Messages.h"
#include "core/platform/DateTime.h"
#include "support/TempHive.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace skiffmark;
using namespace skiffmark::test;

namespace {

// Each test uses a fresh temporary hive, so lists under these keys never see values left by
// another test.
const std::string kMRUKey = "\\Software\\Orvendel\\Skiffmark\\MRU";
const std::string kMRHKey = "\\Software\\Orvendel\\Skiffmark\\MRH";

// Copies the entry paths in list order, with index 0 as the most recent, so a whole list can be
// compared in one EXPECT_EQ.
std::vector<std::string> Paths(const TMRUList &list)
{
    std::vector<std::string> paths;
    for (const auto &entry : list.Entries())
        paths.push_back(entry.path);
    return paths;
}

// One row: a path remembered first, then "/home/u/beta.zolx", then the touched path, with the
// order expected after that third Remember.
struct TTouchCase {
    const char *listed;
    const char *touched;
    std::vector<std::string> expected;
};

TEST(MRUListTest, PathsCompareExactlyAsTheFileSystemDoes)
{
    const TTouchCase kCases[] = {
        {"/home/u/Alpha.zolx", "/home/u/Alpha.zolx", {"/home/u/Alpha.zolx", "/home/u/beta.zolx"}},
        // Another file on this system: it gets an entry of its own.
        {"/home/u/Report.zolx",
         "/home/u/report.zolx",
         {"/home/u/report.zolx", "/home/u/beta.zolx", "/home/u/Report.zolx"}},
        {"/home/u/Alpha.zolx", "/HOME/U/ALPHA.ZOLX", {"/HOME/U/ALPHA.ZOLX", "/home/u/beta.zolx", "/home/u/Alpha.zolx"}},
    };
    // An exact repeat moves the old entry to the top and leaves two entries. A path that differs
    // only in letter case, as "report" against "Report", is a separate file here and adds a third
    // entry on top.
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.touched);
        TTempHive temp;
        TMRUList list(temp.Hive(), kMRUKey);
        list.Remember(c.listed);
        list.Remember("/home/u/beta.zolx");
        list.Remember(c.touched);
        EXPECT_EQ(Paths(list), c.expected);
        // The list is rebuilt from the hive with no Save call, so Remember must already have
        // written the whole list.
        EXPECT_EQ(Paths(TMRUList(temp.Hive(), kMRUKey)), c.expected);
    }
}

TEST(MRUListTest, TwoProgramsOnOneSettingsFileKeepBothSessions)
{
    TTempHive temp;
    // A second program: its own connection to the same file, its list loaded at its start.
    std::unique_ptr<THive> other = THive::Open(temp.FilePath());
    TMRUList first(temp.Hive(), kMRUKey);
    first.Remember("/s/old.zolx");
    // The second list is built after "/s/old.zolx" was written, so it starts with that one entry.
    TMRUList second(*other, kMRUKey);
    first.Remember("/s/a.zolx");
    // The second list shows "/s/a.zolx", which only the first list remembered. Remember therefore
    // merges what the hive holds into its own list before writing.
    second.Remember("/s/b.zolx");
    EXPECT_EQ(Paths(second), (std::vector<std::string>{"/s/b.zolx", "/s/a.zolx", "/s/old.zolx"}));
    // The reread order keeps "/s/b.zolx" from the other connection. The first list's write merges
    // it rather than overwriting it with its own older view.
    first.Remember("/s/old.zolx");
    EXPECT_EQ(Paths(TMRUList(temp.Reopen(), kMRUKey)),
              (std::vector<std::string>{"/s/old.zolx", "/s/b.zolx", "/s/a.zolx"}));
}

TEST(MRUListTest, SeventeenthSessionPushesTheOldestOut)
{
    TTempHive temp;
    {
        TMRUList list(temp.Hive(), kMRUKey);
        // Touch changes only memory; the explicit Save below writes the list.
        for (int i = 0; i < 17; ++i)
            list.Touch("/s/" + std::to_string(i) + ".zolx");
        list.Save();
        // The capacity is 16. "/s/0.zolx", the oldest of the 17, is the one dropped, and the
        // newest is at index 0.
        EXPECT_EQ(list.Count(), 16);
        EXPECT_EQ(list.Entry(0)->path, "/s/16.zolx");
        EXPECT_EQ(list.Entry(15)->path, "/s/1.zolx");
    }
    // Value names use two-digit indices 00 to 15, so the 16 stored pairs end at F15/D15 and no F16
    // exists.
    EXPECT_TRUE(temp.Hive().ValueExists(kMRUKey, "MRU-F15"));
    EXPECT_TRUE(temp.Hive().ValueExists(kMRUKey, "MRU-D15"));
    EXPECT_FALSE(temp.Hive().ValueExists(kMRUKey, "MRU-F16"));
    TMRUList reloaded(temp.Reopen(), kMRUKey);
    EXPECT_EQ(reloaded.Count(), 16);
    EXPECT_EQ(reloaded.Entry(0)->path, "/s/16.zolx");
    EXPECT_TRUE(reloaded.Changed());
}

TEST(MRUListTest, PurgeKeepsOnlyTheMostRecent)
{
    TTempHive temp;
    TMRUList list(temp.Hive(), kMRUKey);
    int refreshes = 0;
    // After three Touch calls and one Purge, the callback must have fired exactly once in total.
    list.SetRefreshRequest([&] { ++refreshes; });
    for (const char *path : {"/a.zolx", "/b.zolx", "/c.zolx"})
        list.Touch(path);
    list.Purge();
    EXPECT_EQ(Paths(list), std::vector<std::string>{"/c.zolx"});
    EXPECT_EQ(refreshes, 1);
    // The hive must hold no second entry after Purge.
    EXPECT_FALSE(temp.Hive().ValueExists(kMRUKey, "MRU-F01"));
}

TEST(MRUListTest, LoadingStopsAtTheFirstMissingPair)
{
    TTempHive temp;
    // Writes paths F00 to F05 and dates for every index except 3, so index 3 lacks half of its
    // pair.
    for (int i = 0; i < 6; ++i) {
        temp.Hive().WriteString(kMRUKey, "MRU-F0" + std::to_string(i), "/s" + std::to_string(i));
        if (i != 3)
            temp.Hive().WriteBinary(kMRUKey, "MRU-D0" + std::to_string(i), DateTimeBytes(45000.5));
    }
    // An entry whose values cannot be read is skipped, the next index still loads.
    temp.Hive().WriteString(kMRUKey, "MRU-D01", "not a date");
    TMRUList list(temp.Hive(), kMRUKey);
    // Index 1 is skipped because its date is not readable. Index 2 still loads, and loading stops
    // at index 3, so "/s4" and "/s5" never appear.
    EXPECT_EQ(Paths(list), (std::vector<std::string>{"/s0", "/s2"}));
}

TEST(MRUListTest, RememberDatesTheEntryWithTheFileTime)
{
    TTempHive temp;
    TTempDirectory directory;
    const std::string session = directory.File("work.zolx");
    WriteWholeFile(session, "x");
    TMRUList list(temp.Hive(), kMRUKey);
    list.Remember(session);
    // The missing file is remembered last, so it is Entry(0) with date 0.0. The existing file, now
    // Entry(1), is dated with its own time.
    list.Remember(directory.File("missing.zolx"));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Entry(0)->date, 0.0);
    const double age = Now() - list.Entry(1)->date;
    EXPECT_GE(age, 0.0);
    // The file was written just now, so its date must lie at or before Now() and less than 1.0/24
    // earlier.
    EXPECT_LT(age, 1.0 / 24);
}

TEST(MRUListTest, SaveWritesEvenWhenTheKeyWasRemovedMeanwhile)
{
    TTempHive temp;
    TMRUList list(temp.Hive(), kMRUKey);
    list.Touch("/a.zolx");
    // Deletes the parent of the list's key, so Save must create the key again before it writes.
    temp.Hive().DeleteKey("\\Software\\Orvendel\\Skiffmark");
    list.Save();
    EXPECT_EQ(temp.Hive().ReadString(kMRUKey, "MRU-F00").value, "/a.zolx");
}

TEST(MRUListTest, ARelativePathIsKeptAsItsFullPath)
{
    TTempHive temp;
    TTempDirectory directory;
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(directory.Path());
    TMRUList list(temp.Hive(), kMRUKey);
    list.Remember("d2.zolx");
    // "./sub/../d3.zolx" is resolved against the current directory and normalised to the
    // directory's d3.zolx.
    list.Touch("./sub/../d3.zolx");
    list.Touch("/abs/d4.zolx");
    list.Touch(directory.File("d2.zolx"));  // the same file: moved to the top, not added
    // The working directory is restored before any check, because other tests in the process share
    // it.
    std::filesystem::current_path(previous);
    EXPECT_EQ(Paths(list),
              (std::vector<std::string>{directory.File("d2.zolx"), "/abs/d4.zolx", directory.File("d3.zolx")}));
    // F00 holds the full path, so the resolved form is also what is stored.
    EXPECT_EQ(temp.Hive().ReadString(kMRUKey, "MRU-F00").value, directory.File("d2.zolx"));
}

TEST(MRUListTest, CaptionIsTheFileNameWithoutItsExtension)
{
    // Only the last extension is removed: "My.Sites.zolx" gives "My.Sites", and a name with no
    // extension comes back unchanged.
    EXPECT_EQ(RecentSessionCaption("/home/u/My.Sites.zolx"), "My.Sites");
    EXPECT_EQ(RecentSessionCaption("/home/u/plain"), "plain");
}

TEST(MRHListTest, AddKeepsCaseSensitiveEntriesAndTheCapacity)
{
    TTempHive temp;
    TMRHList history(temp.Hive(), kMRHKey);
    history.Add("http://a.example/");
    history.Add("HTTP://A.EXAMPLE/");
    // The exact text is already held, so this Add adds nothing. IndexOf gives 1 below, so the item
    // also stays under the upper-case one.
    history.Add("http://a.example/");
    EXPECT_EQ(history.Count(), 2);
    EXPECT_EQ(history.IndexOf("http://a.example/"), 1);
    // IndexOf adds an unknown address at the top, returns 0 for it, and so raises the count to 3.
    EXPECT_EQ(history.IndexOf("http://new.example/"), 0);
    EXPECT_EQ(history.Count(), 3);
    for (int i = 0; i < 250; ++i)
        history.Add("http://h" + std::to_string(i) + ".example/");
    // The history keeps 200 items, the newest first. Reading past the end, as Item(200), returns
    // an empty string.
    EXPECT_EQ(history.Count(), 200);
    EXPECT_EQ(history.Item(0), "http://h249.example/");
    EXPECT_EQ(history.Item(200), "");
}

TEST(MRHListTest, HistorySurvivesARestartUpToTheFirstEmptyValue)
{
    TTempHive temp;
    {
        TMRHList history(temp.Hive(), kMRHKey);
        history.Add("http://one.example/");
        history.Add("http://two.example/");
        history.Save();
    }
    // Written after the saved items with a gap before it. The count stays 2 because reading stops
    // at the first empty or missing value.
    temp.Hive().WriteString(kMRHKey, "URL003", "http://after-a-gap.example/");
    TMRHList history(temp.Reopen(), kMRHKey);
    EXPECT_EQ(history.Count(), 2);
    EXPECT_EQ(history.Item(0), "http://two.example/");
}

TEST(MRHListTest, DropPlaceholderRemovesOnlyAPlaceholderOnTop)
{
    TTempHive temp;
    // The placeholder text is set for English, so the language is fixed before "<multiple
    // selection>" is added.
    SetLanguage(kLanguageEnglish);
    TMRHList history(temp.Hive(), kMRHKey);
    history.Add("http://site.example/");
    history.Add("<multiple selection>");
    history.DropPlaceholder();
    // The second call finds a real address on top and leaves it.
    history.DropPlaceholder();
    EXPECT_EQ(history.Count(), 1);
    history.Add("http://");
    history.DropPlaceholder();
    EXPECT_EQ(history.Item(0), "http://site.example/");
}

struct TPictureCase {
    const char *url;
    int picture;
};

TEST(MRHListTest, PictureFollowsSchemeAndDocumentKind)
{
    constexpr TPictureCase kCases[] = {
        {"http://", 0},
        {"<multiple selection>", 0},
        {"http://a.example/", 1},
        {"https://a.example/", 2},
        {"http://a.example/notes.TXT", 3},
        {"https://a.example/server.log", 4},
        {"http://a.example/index.php", 5},
        {"http://a.example/default.asp", 7},
        {"http://a.example/page.php?next=page.htm", 9},
        {"HTTPS://A.EXAMPLE/PAPER.PDF", 12},
        {"ftp://a.example/", 1},
    };
    TTempHive temp;
    SetLanguage(kLanguageEnglish);
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.url);
        TMRHList history(temp.Hive(), kMRHKey);
        // Add puts the new item on top, so Picture(0) is the picture of this address.
        history.Add(c.url);
        EXPECT_EQ(history.Picture(0), c.picture);
    }
}

}  // namespace
