// The folder the file choosers open in: the one the user last chose from.
#pragma once

#include <string>

namespace skiffmark {

class TOptions;

std::string FileChooserFolder(const TOptions &options);
// Keeps the folder that holds path for the next chooser.
void RememberFolderOf(TOptions &options, const std::string &path);

}  // namespace skiffmark
