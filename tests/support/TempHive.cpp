/*
 * Gives each test a folder of its own under the system temporary directory, removed with its
 * contents when the object goes. A hive is opened on registry.sqlite inside it and can be closed
 * and reopened. Whole files are read and written as raw bytes.
 */
#include "support/TempHive.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace skiffmark::test {

TTempDirectory::TTempDirectory()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "skiffmark-test-XXXXXX").string();
    // mkdtemp fills in the X's in place, so pattern becomes the created path.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    m_path = pattern;
}

TTempDirectory::~TTempDirectory()
{
    std::error_code error;
    // Owner rights are restored first, so removal can enter the folder; errors are only collected,
    // since a destructor must not throw.
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, error);
    std::filesystem::remove_all(m_path, error);
}

// m_directory is declared before m_filePath, so the folder exists when the path is built.
TTempHive::TTempHive() : m_filePath(m_directory.File("registry.sqlite"))
{
    m_hive = THive::Open(m_filePath);
}

THive &TTempHive::Reopen(int busyTimeoutMs)
{
    m_hive.reset();
    m_hive = THive::Open(m_filePath, busyTimeoutMs);
    return *m_hive;
}

std::string ReadWholeFile(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

void WriteWholeFile(const std::string &path, const std::string &content)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << content;
}

}  // namespace skiffmark::test
