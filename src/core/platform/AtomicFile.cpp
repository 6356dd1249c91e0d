#include "platform/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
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

} // namespace

TAtomicFileWriter::TAtomicFileWriter(std::string path) : m_path(std::move(path))
{
    const std::filesystem::path target(m_path);
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    m_temporary = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    m_fd = ::mkstemp(m_temporary.data());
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
}

TAtomicFileWriter::~TAtomicFileWriter()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_committed && !m_temporary.empty() && m_fd >= 0)
        ::unlink(m_temporary.c_str());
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

bool TAtomicFileWriter::Flush()
{
    if (!m_failed && !WriteAll(m_fd, m_buffer))
        m_failed = true;
    m_buffer.clear();
    return !m_failed;
}

TFileWriteResult TAtomicFileWriter::Commit()
{
    if (m_fd < 0)
        return TFileWriteResult::CannotCreate;
    const bool written = Flush() && ::fsync(m_fd) == 0;
    const bool closed = ::close(m_fd) == 0;
    m_fd = -1;
    if (!written || !closed || ::rename(m_temporary.c_str(), m_path.c_str()) != 0) {
        ::unlink(m_temporary.c_str());
        return TFileWriteResult::CannotWrite;
    }
    m_committed = true;
    // The new name itself must reach the disk.
    const std::filesystem::path target(m_path);
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    const int directory = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory >= 0) {
        ::fsync(directory);
        ::close(directory);
    }
    return TFileWriteResult::Ok;
}

TFileWriteResult WriteFileAtomically(const std::string &path, std::string_view content)
{
    TAtomicFileWriter writer(path);
    if (!writer.Opened())
        return TFileWriteResult::CannotCreate;
    writer.Write(content);
    return writer.Commit();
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

} // namespace skiffmark
