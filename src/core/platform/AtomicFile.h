// Files written whole or not at all: the content goes to a temporary file in
// the same folder, is flushed to disk, and only then takes the file's name.
// A path that is a symbolic link is written through: the file it finally
// points to gets the content, by a temporary file in that file's own folder,
// and the link stays a link.
#pragma once

#include <string>
#include <string_view>

namespace skiffmark {

enum class TFileWriteResult {
    Ok,
    CannotCreate,
    CannotWrite
};

// Streams a file into a temporary name and gives it the real name on Commit;
// without a successful Commit the file that was there stays untouched. The
// temporary file is locked while its writer lives; making a writer removes
// the temporary files of the same target that no living writer holds (left
// by a program that was killed while it wrote).
class TAtomicFileWriter {
public:
    explicit TAtomicFileWriter(std::string path);
    ~TAtomicFileWriter();
    TAtomicFileWriter(const TAtomicFileWriter &) = delete;
    TAtomicFileWriter &operator=(const TAtomicFileWriter &) = delete;

    bool Opened() const { return m_fd >= 0; }
    // Buffered; errors are remembered and reported by Commit.
    void Write(std::string_view bytes);
    std::size_t Written() const { return m_written; }
    // Where the content stays until Commit, for a library that writes a file
    // by its name (it must not replace the file, only write into it).
    const std::string &TemporaryPath() const { return m_temporary; }
    TFileWriteResult Commit();
    // The system's error number of the first failure (errno); 0 when none.
    int ErrorNumber() const { return m_errorNumber; }
    // The file the content goes to: the path, or what its links point to.
    const std::string &FinalPath() const { return m_path; }

private:
    bool Flush();
    void Fail();

    std::string m_path;
    std::string m_temporary;
    int m_fd = -1;
    std::string m_buffer;
    bool m_failed = false;
    bool m_committed = false;
    std::size_t m_written = 0;
    int m_errorNumber = 0;
};

// On any failure the file that was there keeps its old content; errorNumber,
// when given, receives the system's error number of the failure.
TFileWriteResult WriteFileAtomically(const std::string &path, std::string_view content, int *errorNumber = nullptr);

// The file a path finally names: each symbolic link of its last part is
// followed (a relative one from the link's own folder), also to a file that
// does not exist yet. ELOOP in errorNumber when the links go round.
std::string FollowSymbolicLinks(const std::string &path, int &errorNumber);

// Whether a file could be written at path as the writer above writes it (a
// folder that exists and takes new files, the path not a folder): 0, or the
// system's error number the writing would fail with.
int CheckFileCanBeWritten(const std::string &path);

// Whether files could be written into the folder path, made first when it is
// missing (with its missing parents): 0, or the system's error number: EEXIST
// when a file that is no folder has its name, ENOTDIR when one has the name
// of a parent, EACCES when the folder, or the nearest parent that exists,
// takes no new entries.
int CheckFolderCanBeMade(const std::string &path);

// Reads a whole file; false when it cannot be opened or read.
bool ReadWholeFile(const std::string &path, std::string &content);

}  // namespace skiffmark
