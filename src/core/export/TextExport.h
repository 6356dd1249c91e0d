// Plain text exports: one line per row, each ended by CR LF.
#pragma once

#include <string>
#include <vector>

namespace skiffmark {

// The lines joined, each followed by CR LF.
std::string TextLines(const std::vector<std::string> &lines);

// path with extension appended unless its lower-cased form already holds it.
std::string WithExtension(const std::string &path, const std::string &extension);

// Export error codes: 0 success, 1 the file cannot be created or written.
inline constexpr int kExportOk = 0;
inline constexpr int kExportCannotWrite = 1;

// Writes the whole file or nothing.
int WriteTextExport(const std::string &path, const std::vector<std::string> &lines);

} // namespace skiffmark
