// Files written whole or not at all: the content goes to a temporary file in
// the same folder, is flushed to disk, and only then takes the file's name.
#pragma once

#include <string>
#include <string_view>

namespace skiffmark {

enum class TFileWriteResult { Ok, CannotCreate, CannotWrite };

// On any failure the file that was there keeps its old content.
TFileWriteResult WriteFileAtomically(const std::string &path, std::string_view content);

// Reads a whole file; false when it cannot be opened or read.
bool ReadWholeFile(const std::string &path, std::string &content);

} // namespace skiffmark
