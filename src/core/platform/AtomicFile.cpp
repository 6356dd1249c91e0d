#include "core/platform/AtomicFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace skiffmark {

namespace {

bool WriteAll(int fd, std::string_view content)
{
    std::size_t written = 0;
    while (written < content.size()) {
        const ssize_t result = ::write(fd, content.data() + written, content.size() - written);
        if (result < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        written += static_cast<std::size_t>(result);
    }
    return true;
}

constexpr const char *kRandomPart = "XXXXXX";

std::filesystem::path FolderOf(const std::string &path)
{
    const std::filesystem::path target(path);
    return target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
}

// "." + the target's name + "." + the six letters or digits of mkstemp.
std::string TemporaryPrefix(const std::string &path)
{
    return "." + std::filesystem::path(path).filename().string() + ".";
}

bool IsTemporaryName(const std::string &name, const std::string &prefix)
{
    const std::size_t randomLength = std::strlen(kRandomPart);
    if (name.size() != prefix.size() + randomLength || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// A writer holds a lock on its temporary file as long as it lives; a file of
// our naming that nobody holds was left by a writer that was killed (or by a
// power loss) and is removed.
void RemoveStaleTemporaryFiles(const std::string &path, const std::string &ownTemporary)
{
    const std::filesystem::path folder = FolderOf(path);
    const std::string prefix = TemporaryPrefix(path);
    const std::string ownName = std::filesystem::path(ownTemporary).filename().string();
    std::error_code error;
    std::filesystem::directory_iterator entry(folder, error);
    for (const std::filesystem::directory_iterator end; !error && entry != end; entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (name == ownName || !IsTemporaryName(name, prefix))
            continue;
        const std::string candidate = entry->path().string();
        const int fd = ::open(candidate.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat opened {};
        struct stat named {};
        // Only our own regular files, unlocked, and still under that name.
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(candidate.c_str(), &named) == 0 &&
            named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) {
            ::unlink(candidate.c_str());
        }
        ::close(fd);
    }
}

}  // namespace

std::string FollowSymbolicLinks(const std::string &path, int &errorNumber)
{
    // As many links as the system itself follows before it gives up.
    constexpr int kMostLinks = 40;
    errorNumber = 0;
    std::filesystem::path current(path);
    for (int link = 0; link < kMostLinks; ++link) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return current.string();
        std::error_code error;
        const std::filesystem::path target = std::filesystem::read_symlink(current, error);
        if (error) {
            errorNumber = error.value();
            return current.string();
        }
        current = target.is_absolute() ? target : (FolderOf(current.string()) / target).lexically_normal();
    }
    errorNumber = ELOOP;
    return current.string();
}

TAtomicFileWriter::TAtomicFileWriter(std::string path)
{
    // Renaming onto the link itself would replace it: the file it names is replaced instead.
    m_path = FollowSymbolicLinks(path, m_errorNumber);
    if (m_errorNumber != 0)
        return;
    const std::string pattern = (FolderOf(m_path) / (TemporaryPrefix(m_path) + kRandomPart)).string();
    for (int attempt = 0; attempt < 8; ++attempt) {
        m_temporary = pattern;
        m_fd = ::mkstemp(m_temporary.data());
        if (m_fd < 0) {
            m_errorNumber = errno;
            return;
        }
        // Locked before anything else: a writer that cleans up the same folder
        // may only have taken the file in the moment between its making and the
        // lock, and then it is gone (no link left): make another.
        struct stat made {};
        if (::flock(m_fd, LOCK_EX) == 0 && ::fstat(m_fd, &made) == 0 && made.st_nlink == 0) {
            ::close(m_fd);
            m_fd = -1;
            continue;
        }
        break;
    }
    if (m_fd < 0)
        return;
    // Keep the permissions of the file being replaced; a new file gets the usual ones.
    struct stat existing {};
    if (::stat(m_path.c_str(), &existing) == 0) {
        ::fchmod(m_fd, existing.st_mode & 07777);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(m_fd, 0666 & ~mask);
    }
    RemoveStaleTemporaryFiles(m_path, m_temporary);
}

TAtomicFileWriter::~TAtomicFileWriter()
{
    if (m_fd >= 0) {
        if (!m_committed)
            ::unlink(m_temporary.c_str());
        ::close(m_fd);
    }
}

void TAtomicFileWriter::Write(std::string_view bytes)
{
    if (m_fd < 0 || m_failed)
        return;
    m_buffer.append(bytes);
    m_written += bytes.size();
    if (m_buffer.size() >= (1u << 20))
        Flush();
}

void TAtomicFileWriter::Fail()
{
    if (!m_failed)
        m_errorNumber = errno;
    m_failed = true;
}

bool TAtomicFileWriter::Flush()
{
    if (!m_failed && !WriteAll(m_fd, m_buffer))
        Fail();
    m_buffer.clear();
    return !m_failed;
}

TFileWriteResult TAtomicFileWriter::Commit()
{
    if (m_fd < 0)
        return TFileWriteResult::CannotCreate;
    bool written = Flush();
    if (written && ::fsync(m_fd) != 0) {
        Fail();
        written = false;
    }
    // Renamed while still locked, so that no other writer takes it for a stale file.
    bool renamed = false;
    if (written) {
        renamed = ::rename(m_temporary.c_str(), m_path.c_str()) == 0;
        if (!renamed)
            Fail();
    }
    if (!renamed)
        ::unlink(m_temporary.c_str());
    ::close(m_fd);  // what it wrote reached the disk with fsync
    m_fd = -1;
    if (!renamed)
        return TFileWriteResult::CannotWrite;
    m_committed = true;
    // The new name itself must reach the disk.
    const std::filesystem::path folder = FolderOf(m_path);
    const int directory = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory >= 0) {
        ::fsync(directory);
        ::close(directory);
    }
    return TFileWriteResult::Ok;
}

TFileWriteResult WriteFileAtomically(const std::string &path, std::string_view content, int *errorNumber)
{
    TAtomicFileWriter writer(path);
    TFileWriteResult result = TFileWriteResult::CannotCreate;
    if (writer.Opened()) {
        writer.Write(content);
        result = writer.Commit();
    }
    if (errorNumber)
        *errorNumber = writer.ErrorNumber();
    return result;
}

int CheckFileCanBeWritten(const std::string &path)
{
    int errorNumber = 0;
    const std::string target = FollowSymbolicLinks(path, errorNumber);
    if (errorNumber != 0)
        return errorNumber;
    struct stat info {};
    if (::stat(target.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        return EISDIR;
    const std::filesystem::path folder = FolderOf(target);
    if (::stat(folder.c_str(), &info) != 0)
        return errno;
    if (!S_ISDIR(info.st_mode))
        return ENOTDIR;
    // The temporary file is made in the folder, then renamed there.
    return ::access(folder.c_str(), W_OK | X_OK) == 0 ? 0 : errno;
}

int CheckFolderCanBeMade(const std::string &path)
{
    std::filesystem::path folder = path.empty() ? std::filesystem::path(".") : std::filesystem::path(path);
    bool missing = false;
    for (;;) {
        struct stat info {};
        if (::stat(folder.c_str(), &info) == 0) {
            if (!S_ISDIR(info.st_mode))
                return missing ? ENOTDIR : EEXIST;
            return ::access(folder.c_str(), W_OK | X_OK) == 0 ? 0 : errno;
        }
        if (errno != ENOENT || folder == ".")
            return errno;
        // "a/b/" names the folder b; its parent is a.
        const std::filesystem::path parent =
            folder.filename().empty() ? folder.parent_path().parent_path() : folder.parent_path();
        if (parent.empty() || parent == folder)
            folder = ".";
        else
            folder = parent;
        missing = true;
    }
}

bool ReadWholeFile(const std::string &path, std::string &content)
{
    FILE *file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    content.clear();
    char buffer[1 << 16];
    std::size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        content.append(buffer, read);
    const bool failed = std::ferror(file) != 0;
    return std::fclose(file) == 0 && !failed;
}

}  // namespace skiffmark
