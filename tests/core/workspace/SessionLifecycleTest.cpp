/*
 * Drives the session file life cycle through TWorkspaceHarness, which records every dialog, file
 * choice and answer the workspace asks of its UI and replays answers queued beforehand. Each test
 * queues answers, files or option values, then calls an open, load, add or save method on the
 * workspace's session. It then checks the site captions, the remembered file name, the
 * recent-sessions list and the last dialog shown. Files are written into a per-fixture temporary
 * folder, often by a second harness, so the workspace under test starts empty.
 */
#include "core/config/Options.h"
#include "core/crawl/SiteStatus.h"
#include "support/WorkspaceHarness.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace skiffmark;
using namespace skiffmark::test;

namespace {

class SessionLifecycleTest : public testing::Test {
protected:
    // Writes a session file from a separate harness so the fixture's own workspace stays empty;
    // saveMode sets that writer's SaveWarningMode, 1 unless a test passes 2. EXPECT_TRUE rather
    // than ASSERT lets the helper still return the path when the save fails, so the calling test
    // goes on and fails on its own checks.
    std::string SavedSession(const std::string &name, const std::vector<std::string> &urls, int saveMode = 1)
    {
        TWorkspaceHarness writer;
        writer.Set("SaveWarningMode", std::int32_t{saveMode});
        for (const auto &url : urls)
            writer.Add(url);
        const std::string path = m_folder.File(name);
        EXPECT_TRUE(writer.Workspace().Session().SaveSessionFile(path));
        return path;
    }
    // Holds every file a test writes; File(name) gives a path inside it and Path() the folder
    // itself, which expected messages and the FavoriteDir option are compared against.
    TTempDirectory m_folder;
    // The workspace under test, fresh for each test; the answers and files queued on its UI are
    // consumed in push order by the calls that follow.
    TWorkspaceHarness harness;
};

TEST_F(SessionLifecycleTest, OpeningAsksBeforeDroppingTheCurrentSession)
{
    const std::string path = SavedSession("a.zolx", {"http://a.example/"});
    harness.Add("http://current.example/");
    // The first answer goes to the question about dropping the current session; No must stop
    // OpenSession before any file chooser opens, so choices stays empty and the current site
    // survives.
    harness.UI().answers.push_back({kAnswerNo, false});
    harness.Workspace().Session().OpenSession();
    EXPECT_TRUE(harness.UI().choices.empty());
    EXPECT_EQ(harness.Captions(), std::vector<std::string>{"http://current.example/"});

    // Yes drops the current session, the command button picks what to load from the file, and the
    // queued path is what the chooser returns.
    harness.UI().answers.push_back({kAnswerYes, false});
    harness.UI().answers.push_back({kFirstCommandButton + 1, false});  // sites only
    harness.UI().files.push_back(path);
    harness.Workspace().Session().OpenSession();
    EXPECT_EQ(harness.Captions(), std::vector<std::string>{"http://a.example/"});
    EXPECT_EQ(harness.Workspace().Session().SessionFileName(), path);
    // The window caption ends with the opened file's stem, "a" from a.zolx.
    EXPECT_EQ(harness.Workspace().Status().Caption(), "Skiffmark 3.7 : a");
    EXPECT_EQ(harness.Options().RecentSessions().Entry(0)->path, path);
    // Opening also remembers the file's folder, with a trailing slash, as the favourite folder.
    EXPECT_EQ(harness.Options().String(Opt::FavoriteDir), m_folder.Path() + "/");
}

TEST_F(SessionLifecycleTest, OpenWarningModeTwoNeverAsksAndKeepsTheSettings)
{
    // The writer saves with AgentSpeedFactor 9 so the file carries a setting that differs from the
    // fresh harness's 0.
    TWorkspaceHarness writer;
    writer.Set("SaveWarningMode", std::int32_t{1});
    writer.Set("AgentSpeedFactor", std::int32_t{9});
    writer.Add("http://a.example/");
    const std::string path = m_folder.File("settings.zolx");
    ASSERT_TRUE(writer.Workspace().Session().SaveSessionFile(path));

    // With OpenWarningMode 2 the load shows no dialog and leaves the current option at 0, ignoring
    // the 9 in the file; mode 1 on the same file applies it.
    harness.Set("OpenWarningMode", std::int32_t{2});
    ASSERT_TRUE(harness.Workspace().Session().LoadSessionFile(path));
    EXPECT_TRUE(harness.UI().dialogs.empty());
    EXPECT_EQ(harness.Options().Integer(Opt::AgentSpeedFactor), 0);
    harness.Set("OpenWarningMode", std::int32_t{1});
    ASSERT_TRUE(harness.Workspace().Session().LoadSessionFile(path));
    EXPECT_EQ(harness.Options().Integer(Opt::AgentSpeedFactor), 9);
}

TEST_F(SessionLifecycleTest, SaveAsAddsTheExtensionOnlyWhenMissing)
{
    harness.Set("SaveWarningMode", std::int32_t{2});
    harness.Add("http://a.example/");
    // A name with no extension gets .zolx appended; a name already ending in .ZOLX is kept as
    // typed, so the extension test ignores letter case.
    harness.UI().files.push_back(m_folder.File("first"));
    harness.Workspace().Session().SaveSessionAs();
    EXPECT_EQ(harness.Workspace().Session().SessionFileName(), m_folder.File("first.zolx"));
    harness.UI().files.push_back(m_folder.File("second.ZOLX"));
    harness.Workspace().Session().SaveSessionAs();
    EXPECT_EQ(harness.Workspace().Session().SessionFileName(), m_folder.File("second.ZOLX"));
    // The last file chooser was asked to confirm before overwriting an existing file.
    EXPECT_TRUE(harness.UI().choices.back().askBeforeOverwrite);
}

TEST_F(SessionLifecycleTest, SavingAnOpenedSessionKeepsItsDescription)
{
    const std::string path = m_folder.File("described.zolx");
    // A hand-made file with CRLF line ends, a Signature naming the manager, and a Description with
    // an author, an English comment in CDATA and PopUp set; its site list is empty.
    WriteWholeFile(path, "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n <ZOLX>\r\n  <Signature>\r\n"
                         "   <Manager>ZOLX Manager</Manager>\r\n  </Signature>\r\n  <Description>\r\n"
                         "   <Author>Ann</Author>\r\n   <Comment Lang=\"en\"><![CDATA[Mine]]></Comment>\r\n"
                         "   <PopUp>True</PopUp>\r\n  </Description>\r\n  <SiteList>\r\n  </SiteList>\r\n </ZOLX>\r\n");
    harness.Set("SaveWarningMode", std::int32_t{2});
    ASSERT_TRUE(harness.Workspace().Session().LoadSessionFile(path));
    EXPECT_EQ(harness.Workspace().Session().Description().author, "Ann");
    // SaveSession writes back to the loaded file name; a fresh harness then reads it, so the
    // checks cover what the save kept rather than what stayed in memory.
    harness.Workspace().Session().SaveSession();
    TWorkspaceHarness again;
    ASSERT_TRUE(again.Workspace().Session().LoadSessionFile(path));
    EXPECT_EQ(again.Workspace().Session().Description(), harness.Workspace().Session().Description());
    EXPECT_EQ(again.Workspace().Session().Description().commentEnglish, "Mine");
    // A description field the file lacked reads back as "-".
    EXPECT_EQ(again.Workspace().Session().Description().mail, "-");
    EXPECT_TRUE(again.Workspace().Session().Description().popUp);
}

TEST_F(SessionLifecycleTest, RepairedFileIsAcceptedOrRefusedByTheOption)
{
    std::string text;
    {
        const std::string path = SavedSession("good.zolx", {"http://a.example/"}, 2);
        text = ReadWholeFile(path);
    }
    const auto at = text.find("<PageRetry>");
    ASSERT_NE(at, std::string::npos);
    // Replaces everything from <PageRetry> up to its closing tag, so the value becomes the
    // non-numeric x while both tags stay whole.
    text.replace(at, text.find("</PageRetry>") - at, "<PageRetry>x");
    const std::string path = m_folder.File("repaired.zolx");
    WriteWholeFile(path, text);

    ASSERT_TRUE(harness.Workspace().Session().LoadSessionFile(path));
    // Setting the option after the load must not reach the site already made from the file.
    harness.Set("AgentRetry", std::int32_t{4});
    EXPECT_EQ(harness.Workspace().SiteList().Row(0).site->Capabilities.AgentRetry,
              0);  // the default when it was loaded
    EXPECT_EQ(harness.UI().dialogs.back().instruction, "File successfully loaded !");

    TWorkspaceHarness strict;
    // With repair turned off the same file is refused: no row, code ZOL005, and no session file
    // name kept.
    strict.Set("TryToCorrectZOLX", false);
    EXPECT_FALSE(strict.Workspace().Session().LoadSessionFile(path));
    EXPECT_EQ(strict.Workspace().SiteList().RowCount(), 0u);
    EXPECT_EQ(strict.UI().dialogs.back().instruction, "Unable to read file !");
    EXPECT_EQ(strict.UI().dialogs.back().alertCode, "ZOL005");
    EXPECT_EQ(strict.Workspace().Session().SessionFileName(), "");
}

TEST_F(SessionLifecycleTest, AddingASessionAppendsItsSitesAndKeepsTheFileName)
{
    const std::string first = SavedSession("first.zolx", {"http://a.example/"});
    const std::string second = SavedSession("second.zolx", {"http://b.example/", "http://c.example/"});
    // Mode 2 keeps the load from asking anything, so no answers need queuing.
    harness.Set("OpenWarningMode", std::int32_t{2});
    ASSERT_TRUE(harness.Workspace().Session().LoadSessionFile(first));
    // Adding appends the second file's sites after the loaded ones, in file order, and leaves the
    // session named after the first file.
    ASSERT_TRUE(harness.Workspace().Session().AddSessionFile(second));
    EXPECT_EQ(harness.Captions(),
              (std::vector<std::string>{"http://a.example/", "http://b.example/", "http://c.example/"}));
    EXPECT_EQ(harness.Workspace().Session().SessionFileName(), first);
    EXPECT_EQ(harness.Options().RecentSessions().Entry(0)->path, first);  // AddToMRU is off
}

TEST_F(SessionLifecycleTest, NotASessionFileAndMissingRecentFile)
{
    const std::string path = m_folder.File("other.zolx");
    // A well-formed file whose manager is another program's; the load fails and also empties the
    // current site list.
    WriteWholeFile(path, "<ZOLX><Signature><Manager>Something else</Manager></Signature></ZOLX>");
    harness.Add("http://current.example/");
    EXPECT_FALSE(harness.Workspace().Session().LoadSessionFile(path));
    EXPECT_EQ(harness.Workspace().SiteList().RowCount(), 0u);
    // The dialog text carries \n as two characters, a backslash and an n, not as a line break.
    EXPECT_EQ(harness.UI().dialogs.back().content,
              "This file is not for Skiffmark. Even if the extension is *. zolx, it is not a session file...\\n");

    // A recent entry for a file that does not exist; with AutoOpenSession on, the start-up opening
    // reports it by bare name and folder.
    harness.Options().RecentSessions().Remember(m_folder.File("gone.zolx"));
    harness.Set("AutoOpenSession", true);
    harness.Workspace().Session().OpenLastSessionAtStartUp();
    EXPECT_EQ(harness.UI().dialogs.back().instruction, "File not found !");
    EXPECT_EQ(harness.UI().dialogs.back().content,
              "Unable to find the session file named \"gone.zolx\" in \"" + m_folder.Path() + "\".\\n");
}

// Runs the test body from another working folder, as a user in another terminal.
class TWorkingFolder {
public:
    // m_previous is taken in the initializer, before the body changes the working folder, so the
    // destructor can put it back even when the test body ends early on an ASSERT.
    explicit TWorkingFolder(const std::string &folder) : m_previous(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~TWorkingFolder() { std::filesystem::current_path(m_previous); }

private:
    std::filesystem::path m_previous;
};

TEST_F(SessionLifecycleTest, SessionsGivenByARelativePathAreKeptByTheirFullPath)
{
    // Both warning modes at 2 so neither the save nor the load asks a question.
    harness.Set("SaveWarningMode", std::int32_t{2});
    harness.Set("OpenWarningMode", std::int32_t{2});
    harness.Add("http://a.example/");
    std::filesystem::create_directory(m_folder.File("work"));
    {
        TWorkingFolder working(m_folder.File("work"));
        // Inside work, a bare relative name is saved and then loaded back through ../work/./, two
        // spellings of the same file.
        ASSERT_TRUE(harness.Workspace().Session().SaveSessionFile("d2.zolx"));
        ASSERT_TRUE(harness.Workspace().Session().LoadSessionFile("../work/./d2.zolx"));
    }
    const std::string full = m_folder.File("work/d2.zolx");
    // After leaving work, the session name is the absolute, normalised path, and the save and the
    // load share one recent entry instead of making two.
    EXPECT_EQ(harness.Workspace().Session().SessionFileName(), full);
    ASSERT_EQ(harness.Options().RecentSessions().Count(), 1);
    EXPECT_EQ(harness.Options().RecentSessions().Entry(0)->path, full);

    // From anywhere else, the recent entry (and the start-up opening) finds the same file.
    harness.Set("AutoOpenSession", true);
    // Kept until the end of the body, so the working folder is restored only when the test ends.
    TWorkingFolder elsewhere(m_folder.Path());
    // Yes answers the single "Closing the current session" question; the recent file is then found
    // by its full path although the working folder differs.
    harness.UI().answers.push_back({kAnswerYes, false});
    harness.Workspace().Session().OpenLastSessionAtStartUp();
    EXPECT_EQ(harness.UI().Instructions(), std::vector<std::string>{"Closing the current session"});
    EXPECT_EQ(harness.Captions(), std::vector<std::string>{"http://a.example/"});
}

TEST_F(SessionLifecycleTest, FailedSaveKeepsTheOldFileAndName)
{
    harness.Set("SaveWarningMode", std::int32_t{2});
    harness.Add("http://a.example/");
    const std::string path = m_folder.File("kept.zolx");
    ASSERT_TRUE(harness.Workspace().Session().SaveSessionFile(path));
    const std::string before = ReadWholeFile(path);
    harness.Add("http://b.example/");
    // The target folder does not exist, so the save fails and the message gives both the folder
    // reason and the writable hint.
    EXPECT_FALSE(harness.Workspace().Session().SaveSessionFile(m_folder.File("missing/folder/x.zolx")));
    EXPECT_EQ(harness.UI().dialogs.back().instruction, "Unable to save file !");
    EXPECT_EQ(
        harness.UI().dialogs.back().content,
        "The file \"" + m_folder.File("missing/folder/x.zolx") +
            "\" could not be written: its folder does "
            "not exist.\\nThis file is not writable. Please, verify that you have rights to execute this command.\\n");
    // A failed save keeps the previous name and leaves the previous file's bytes as they were,
    // without the b site.
    EXPECT_EQ(harness.Workspace().Session().SessionFileName(), path);
    EXPECT_EQ(ReadWholeFile(path), before);
}

TEST_F(SessionLifecycleTest, AFileCutShortIsRefusedAndLeftAsItIs)
{
    const std::string whole = ReadWholeFile(SavedSession("two.zolx", {"http://a.example/", "http://b.example/"}));
    const std::string path = m_folder.File("cut.zolx");
    // Drops the last 40 bytes, enough to cut off the end of the site list.
    const std::string cut = whole.substr(0, whole.size() - 40);
    WriteWholeFile(path, cut);
    harness.Add("http://current.example/");
    EXPECT_FALSE(harness.Workspace().Session().LoadSessionFile(path));
    EXPECT_EQ(harness.Workspace().SiteList().RowCount(), 0u);
    // As in the other refused loads, the current site is gone and no name is kept.
    EXPECT_EQ(harness.Workspace().Session().SessionFileName(), "");
    const TTaskDialog &dialog = harness.UI().dialogs.back();
    EXPECT_EQ(dialog.instruction, "Unable to read file !");
    EXPECT_EQ(dialog.alertCode, "ZOL008");
    // rfind with position 0 checks that the content starts with this sentence.
    EXPECT_EQ(dialog.content.rfind("This file is not whole: its list of sites does not end.", 0), 0u) << dialog.content;
    // Whatever the repair option says: the sites it lost cannot be repaired.
    harness.Set("TryToCorrectZOLX", true);
    // AddSessionFile on the cut file also fails, does not rewrite the file, and adds nothing to
    // the recent list.
    EXPECT_FALSE(harness.Workspace().Session().AddSessionFile(path));
    EXPECT_EQ(ReadWholeFile(path), cut);
    EXPECT_EQ(harness.Options().RecentSessions().Count(), 0);
}

TEST_F(SessionLifecycleTest, SavingThroughASymbolicLinkReplacesTheFileItPointsTo)
{
    harness.Set("SaveWarningMode", std::int32_t{2});
    harness.Add("http://a.example/");
    std::filesystem::create_directory(m_folder.File("store"));
    WriteWholeFile(m_folder.File("store/real.zolx"), "old");
    // The link's target is relative, so it resolves from the link's own folder to store/real.zolx.
    std::filesystem::create_symlink("store/real.zolx", m_folder.File("link.zolx"));
    // Both the session save and the text export write into the file the link points to and leave
    // link.zolx a symbolic link.
    ASSERT_TRUE(harness.Workspace().Session().SaveSessionFile(m_folder.File("link.zolx")));
    EXPECT_TRUE(std::filesystem::is_symlink(m_folder.File("link.zolx")));
    EXPECT_NE(ReadWholeFile(m_folder.File("store/real.zolx")).find("<Url>http://a.example/</Url>"), std::string::npos);
    ASSERT_TRUE(harness.Workspace().Exporter().ExportSitesAsText(m_folder.File("link.zolx")));
    EXPECT_TRUE(std::filesystem::is_symlink(m_folder.File("link.zolx")));
    // The text export holds the single site's address followed by CRLF.
    EXPECT_EQ(ReadWholeFile(m_folder.File("store/real.zolx")), "http://a.example/\r\n");
}

}  // namespace
