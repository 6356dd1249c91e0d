// A fresh hive file in its own temporary folder, removed with the fixture.
#pragma once

#include "core/platform/Hive.h"

#include <memory>
#include <string>

namespace skiffmark::test {

class TTempDirectory {
public:
    TTempDirectory();
    ~TTempDirectory();
    TTempDirectory(const TTempDirectory &) = delete;
    TTempDirectory &operator=(const TTempDirectory &) = delete;

    const std::string &Path() const { return m_path; }
    std::string File(const std::string &name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

class TTempHive {
public:
    TTempHive();

    THive &Hive() { return *m_hive; }
    const std::string &FilePath() const { return m_filePath; }
    // Closes and opens the file again, as a second start of the program does;
    // busyTimeoutMs bounds the wait for a lock another connection holds.
    THive &Reopen(int busyTimeoutMs = 5000);
    void Close() { m_hive.reset(); }

private:
    TTempDirectory m_directory;
    std::string m_filePath;
    std::unique_ptr<THive> m_hive;
};

std::string ReadWholeFile(const std::string &path);
void WriteWholeFile(const std::string &path, const std::string &content);

}  // namespace skiffmark::test
