/*
 * Tests the atomic file writer: TAtomicFileWriter writes into a temporary file beside the target
 * and Commit replaces the target with it, while WriteFileAtomically does both in one call. Each
 * call clears temporaries left by writers that died, keeps those of writers still at work in this
 * or another process, and leaves names that only resemble the temporary-name shape. Other tests
 * check that symbolic links are followed to the file they point to, that failures report errno
 * values, and that CheckFolderCanBeMade tests a folder path without creating it. Forked child
 * processes act as concurrent writers and as writers that crash.
 */
#include "core/platform/AtomicFile.h"
#include "support/TempHive.h"
#include "support/Unprivileged.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

using namespace skiffmark;
using namespace skiffmark::test;

namespace {

// Names of the entries directly inside folder, without recursing; a set makes comparisons
// independent of listing order.
std::set<std::string> FileNames(const std::string &folder)
{
    std::set<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// The temporary file a writer of target has open, by its name.
std::string TemporaryOf(const std::string &folder, const std::set<std::string> &before)
{
    // Returns the first name not in before, which is the new temporary file when exactly one entry
    // has appeared; an empty string means nothing new appeared.
    for (const auto &name : FileNames(folder)) {
        if (before.count(name) == 0)
            return name;
    }
    return {};
}

// A writer killed with SIGKILL in the middle of its file: it leaves its
// temporary file behind, as a crash or a power loss does.
void KilledWriter(const std::string &target)
{
    // fork makes the killed writer a separate process, so the test process survives the SIGKILL.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TAtomicFileWriter writer(target);
        // 3u << 20 is 3 MiB, 3,145,728 bytes.
        writer.Write(std::string(3u << 20, 'x'));  // past the buffer: bytes reach the file
        // SIGKILL cannot be caught, so no destructor or cleanup of the writer runs and its
        // temporary file stays in the folder.
        kill(getpid(), SIGKILL);
        // Reached only if the kill did not take effect; _exit skips the exit handlers and static
        // destructors the child inherited from the test process.
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // The child must have died by a signal rather than by exiting for the leftover to be that of a
    // crashed writer.
    ASSERT_TRUE(WIFSIGNALED(status));
}

// One WriteFileAtomically must remove both the killed child's temporary and a hand-made file of
// the same shape, and nothing else.
TEST(AtomicFileTest, TheNextWriteRemovesTemporaryFilesOfKilledWriters)
{
    TTempDirectory folder;
    const std::string target = folder.File("walk.zolx");
    KilledWriter(target);
    // The target has not been created yet, so the single entry is the killed writer's temporary.
    ASSERT_EQ(FileNames(folder.Path()).size(), 1u) << "the killed writer left its file";
    // A leading dot, the target's name, a dot and six letters or digits: the shape of a temporary
    // of walk.zolx.
    WriteWholeFile(folder.File(".walk.zolx.Qw3rTy"), "left by an earlier crash");

    // Files that only look alike, and another target's, are not ours to remove.
    const std::vector<std::string> others = {".walk.zolx.ab12",       ".walk.zolx.bak",     "walk.zolx.Ab12Cd",
                                             ".walk.zolx.Ab12Cd.old", ".other.zolx.Ab12Cd", ".walk.zolx.Ab-2Cd"};
    // Each differs from that shape in one way: a four-character suffix, a three-letter suffix, no
    // leading dot, an extra extension, another target's name, or a hyphen in the suffix.
    for (const auto &name : others)
        WriteWholeFile(folder.File(name), "keep");

    ASSERT_EQ(WriteFileAtomically(target, "new"), TFileWriteResult::Ok);
    std::set<std::string> expected(others.begin(), others.end());
    expected.insert("walk.zolx");
    // Only the target and the look-alikes remain.
    EXPECT_EQ(FileNames(folder.Path()), expected);
    EXPECT_EQ(ReadWholeFile(target), "new");
}

// Temporaries of uncommitted writers, in a child process and in this one, must survive a
// WriteFileAtomically of the same target; each writer then commits in turn and the last commit
// wins.
TEST(AtomicFileTest, AWriterStillAtWorkKeepsItsTemporaryFile)
{
    TTempDirectory folder;
    const std::string target = folder.File("links.xls");
    WriteWholeFile(target, "old");

    // Another process writing the same file, waiting before its commit.
    int toChild[2];
    // toChild carries the go byte to the child; toParent tells the parent the child has written.
    int toParent[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(toParent), 0);
    // Listed before fork, so the child's temporary is the one new name found later.
    const auto before = FileNames(folder.Path());
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TAtomicFileWriter writer(target);
        writer.Write("from the other process");
        char go = 0;
        // The child reports ready only after its Write, then blocks until the parent sends a byte;
        // a failed pipe step makes it exit with 1 without committing.
        const bool told = write(toParent[1], "r", 1) == 1 && read(toChild[0], &go, 1) == 1;
        _exit(told && writer.Commit() == TFileWriteResult::Ok ? 0 : 1);
    }
    char ready = 0;
    // Blocks until the child has written, so its temporary exists when the folder is listed.
    ASSERT_EQ(read(toParent[0], &ready, 1), 1);
    const std::string othersTemporary = TemporaryOf(folder.Path(), before);
    ASSERT_FALSE(othersTemporary.empty());

    {
        // And a writer of this process that has not committed yet.
        const auto withOther = FileNames(folder.Path());
        // Listing withOther first separates this writer's temporary from the child's.
        TAtomicFileWriter pending(target);
        pending.Write("pending");
        const std::string pendingTemporary = TemporaryOf(folder.Path(), withOther);
        ASSERT_FALSE(pendingTemporary.empty());

        // This call clears the leftovers of dead writers but must treat both open temporaries as
        // live.
        ASSERT_EQ(WriteFileAtomically(target, "mine"), TFileWriteResult::Ok);
        // Three entries: the target and the two live temporaries.
        EXPECT_EQ(FileNames(folder.Path()), (std::set<std::string>{"links.xls", othersTemporary, pendingTemporary}));
        EXPECT_EQ(ReadWholeFile(target), "mine");
        EXPECT_EQ(pending.Commit(), TFileWriteResult::Ok);
        // A writer opened before the last write still replaces the target when it commits.
        EXPECT_EQ(ReadWholeFile(target), "pending");
    }

    // Releases the child, whose commit then replaces "pending" with its own text.
    ASSERT_EQ(write(toChild[1], "g", 1), 1);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadWholeFile(target), "from the other process");
    // After both commits no temporary is left.
    EXPECT_EQ(FileNames(folder.Path()), std::set<std::string>{"links.xls"});
    for (int fd : {toChild[0], toChild[1], toParent[0], toParent[1]})
        close(fd);
}

struct TLinkCase {
    const char *name;
    // The links to make, link name -> what it points to, in the order made.
    std::vector<std::pair<std::string, std::string>> links;
    const char *written;  // the link the writer is given
    const char *target;   // the file that must get the content (relative to the folder)
};

TEST(AtomicFileTest, WritingThroughASymbolicLinkReplacesWhatItPointsTo)
{
    // Each case gets a fresh folder holding real.xls and elsewhere/real.xls, both containing "old"
    // with mode 0640.
    const TLinkCase kCases[] = {
        {"link to a file beside it", {{"out.xls", "real.xls"}}, "out.xls", "real.xls"},
        {"link to a file in another folder", {{"out.xls", "elsewhere/real.xls"}}, "out.xls", "elsewhere/real.xls"},
        {"link with a path from the root", {{"out.xls", "@/elsewhere/real.xls"}}, "out.xls", "elsewhere/real.xls"},
        {"link to a link",
         {{"middle.xls", "elsewhere/real.xls"}, {"out.xls", "middle.xls"}},
         "out.xls",
         "elsewhere/real.xls"},
        {"link from another folder, relative to its own",
         {{"elsewhere/out.xls", "../real.xls"}},
         "elsewhere/out.xls",
         "real.xls"},
        {"link to a file not made yet", {{"out.xls", "elsewhere/new.xls"}}, "out.xls", "elsewhere/new.xls"},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        TTempDirectory folder;
        std::filesystem::create_directory(folder.File("elsewhere"));
        for (const char *existing : {"real.xls", "elsewhere/real.xls"}) {
            WriteWholeFile(folder.File(existing), "old");
            std::filesystem::permissions(folder.File(existing), std::filesystem::perms(0640));
        }
        for (const auto &[link, pointee] : c.links) {
            // A pointee starting with '@' becomes an absolute path: "@/elsewhere/real.xls" turns
            // into the folder path followed by "/elsewhere/real.xls"; other pointees are stored as
            // written and resolve relative to the link's own folder.
            const std::string to = pointee[0] == '@' ? folder.Path() + pointee.substr(1) : pointee;
            std::filesystem::create_symlink(to, folder.File(link));
        }
        // Listings are taken after the links exist, so only a newly created target may add an
        // entry.
        const auto before = FileNames(folder.Path());
        const auto beforeElsewhere = FileNames(folder.File("elsewhere"));

        ASSERT_EQ(WriteFileAtomically(folder.File(c.written), "new"), TFileWriteResult::Ok);
        EXPECT_EQ(ReadWholeFile(folder.File(c.target)), "new");
        EXPECT_EQ(ReadWholeFile(folder.File(c.written)), "new");  // read through the link
        // Every link must still be a link, so the write replaced the file at the end of the chain
        // and not the link itself.
        for (const auto &[link, pointee] : c.links)
            EXPECT_TRUE(std::filesystem::is_symlink(folder.File(link))) << link;
        // Nothing left beside the link or the file, and the file kept its permissions.
        std::set<std::string> expected = before;
        std::set<std::string> expectedElsewhere = beforeElsewhere;
        const std::string target = c.target;
        // A target under elsewhere/ is expected in that folder's listing by the name after its
        // 10-character prefix "elsewhere/".
        if (target.rfind("elsewhere/", 0) == 0)
            expectedElsewhere.insert(target.substr(10));
        else
            expected.insert(target);
        EXPECT_EQ(FileNames(folder.Path()), expected);
        EXPECT_EQ(FileNames(folder.File("elsewhere")), expectedElsewhere);
        // Only files that existed before had mode 0640 to keep, so the new.xls target is skipped.
        if (target.find("new") == std::string::npos) {
            EXPECT_EQ(std::filesystem::status(folder.File(c.target)).permissions() & std::filesystem::perms::all,
                      std::filesystem::perms(0640));
        }
    }
}

// A failed write stores the errno value in the optional third argument, and a successful one sets
// it to 0 even when it held -1.
TEST(AtomicFileTest, FailuresTellTheSystemsReason)
{
    TTempDirectory folder;
    // Two links pointing at each other, so resolving either one fails with ELOOP.
    std::filesystem::create_symlink("loop-b", folder.File("loop-a"));
    std::filesystem::create_symlink("loop-a", folder.File("loop-b"));
    struct TCase {
        std::string path;
        int errorNumber;
    };
    const TCase kCases[] = {
        {folder.File("missing/x.txt"), ENOENT},
        {folder.File("loop-a"), ELOOP},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.path);
        int errorNumber = 0;
        EXPECT_NE(WriteFileAtomically(c.path, "x", &errorNumber), TFileWriteResult::Ok);
        EXPECT_EQ(errorNumber, c.errorNumber);
    }
    // The failed write through the loop left the link in place.
    EXPECT_TRUE(std::filesystem::is_symlink(folder.File("loop-a")));
    int errorNumber = -1;
    EXPECT_EQ(WriteFileAtomically(folder.File("fine.txt"), "x", &errorNumber), TFileWriteResult::Ok);
    EXPECT_EQ(errorNumber, 0);
}

// CheckFolderCanBeMade returns 0 when the path is a folder or could be created as one, and
// otherwise the errno value telling why not, without creating anything.
TEST(AtomicFileTest, AFolderToWriteIntoIsCheckedBeforeItIsMade)
{
    TTempDirectory folder;
    WriteWholeFile(folder.File("plain"), "x");
    std::filesystem::create_directory(folder.File("read-only"));
    // 0555 lets others enter and list the folder but not add entries to it.
    std::filesystem::permissions(folder.File("read-only"), std::filesystem::perms(0555));
    // The unprivileged user below must reach the folders.
    std::filesystem::permissions(folder.Path(), std::filesystem::perms(0755));
    struct TCase {
        std::string path;
        int errorNumber;
    };
    const TCase kCases[] = {
        {folder.Path(), 0},
        {folder.File("new"), 0},
        {folder.File("new/deeper/still/"), 0},
        {folder.File("plain"), EEXIST},
        {folder.File("plain/sub"), ENOTDIR},
        {folder.File("plain/sub/deeper"), ENOTDIR},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(CheckFolderCanBeMade(c.path), c.errorNumber);
    }
    EXPECT_FALSE(std::filesystem::exists(folder.File("new")));  // checked, not made
    // A folder that takes no new entries, and one that would be made in it.
    EXPECT_TRUE(RunAsUnprivilegedUser([&] {
        return CheckFolderCanBeMade(folder.File("read-only")) == EACCES &&
               CheckFolderCanBeMade(folder.File("read-only/new/deeper")) == EACCES;
    }));
    std::filesystem::permissions(folder.File("read-only"), std::filesystem::perms(0755));
}

}  // namespace
