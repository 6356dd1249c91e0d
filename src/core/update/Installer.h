// Starting a downloaded installer: only a file whose digest is the one the
// release announced, with its parameters as separate arguments and no shell
// in between, in a session of its own so that it outlives the program.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace skiffmark {

// The installer's parameters as arguments: blanks separate them, double
// quotes group blanks into one; nothing else is interpreted.
std::vector<std::string> SplitInstallerParameters(std::string_view parameters);

enum class TInstallerStart {
    Started,
    Missing,
    DigestDiffers,
    CannotStart
};

// Checks the file's digest again and starts it; error tells why it was not.
// A file whose digest differs is deleted: it is no installer of ours.
TInstallerStart StartInstaller(const std::string &path, const std::string &expectedSha256,
                               const std::vector<std::string> &arguments, std::string &error);

}  // namespace skiffmark
