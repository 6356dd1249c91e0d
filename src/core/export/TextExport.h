// Plain text exports: one line per row, each ended by CR LF.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace skiffmark {

// path with extension appended unless its lower-cased form already holds it.
std::string WithExtension(const std::string &path, const std::string &extension);

// Export error codes: 0 success, 1 the file cannot be created or written.
inline constexpr int kExportOk = 0;
inline constexpr int kExportCannotWrite = 1;

// How an export ended: its code, and the system's reason (errno) when the
// file could not be written.
struct TExportResult {
    int code = kExportOk;
    int errorNumber = 0;
};

// Writes the whole file or nothing, streaming line 0 to count - 1.
TExportResult WriteTextExport(const std::string &path, std::size_t count,
                              const std::function<std::string_view(std::size_t)> &lineAt);

}  // namespace skiffmark
