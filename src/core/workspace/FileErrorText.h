// Why a file could not be written, in words of the interface language, for
// the dialogs and messages that name the file.
#pragma once

#include <string>

namespace skiffmark {

// The reason for a system error number (errno), from the catalogue for the
// common ones, else the system's own text.
std::string FileErrorText(int errorNumber);

// "The file "path" could not be written: reason." ended by a dialog line
// break ("\n" written as a backslash and an n).
std::string FileNotWrittenText(const std::string &path, int errorNumber);

}  // namespace skiffmark
