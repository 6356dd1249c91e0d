/*
 * Splits an installer's parameter string into arguments and starts the installer with posix_spawn.
 * The file is hashed again first: a mismatch deletes it, and a match makes it owner-only before
 * the spawn.
 */
#include "core/update/Installer.h"

#include "core/update/Sha256.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <spawn.h>
#include <unistd.h>

extern char **environ;

namespace skiffmark {

std::vector<std::string> SplitInstallerParameters(std::string_view parameters)
{
    std::vector<std::string> arguments;
    std::string current;
    bool inArgument = false;
    bool quoted = false;
    for (const char c : parameters) {
        // Quote characters are dropped and only toggle grouping, but "" alone still makes an empty
        // argument. E.g. /S "a b" x gives "/S", "a b", "x"; an unclosed quote runs to the end.
        if (c == '"') {
            quoted = !quoted;
            inArgument = true;
        } else if (!quoted && (c == ' ' || c == '\t' || c == '\r' || c == '\n')) {
            if (inArgument)
                arguments.push_back(std::move(current));
            current.clear();
            inArgument = false;
        } else {
            current.push_back(c);
            inArgument = true;
        }
    }
    if (inArgument)
        arguments.push_back(std::move(current));
    return arguments;
}

TInstallerStart StartInstaller(const std::string &path, const std::string &expectedSha256,
                               const std::vector<std::string> &arguments, std::string &error)
{
    const std::optional<std::string> digest = FileSha256Hex(path);
    if (!digest) {
        error = "The installer " + path + " cannot be read.";
        return TInstallerStart::Missing;
    }
    std::error_code ignored;
    if (!SameDigest(*digest, expectedSha256)) {
        error = "The installer " + path + " is not the one the release announced (SHA-256 " + *digest +
                "); it was deleted.";
        std::filesystem::remove(path, ignored);
        return TInstallerStart::DigestDiffers;
    }
    // Owner read, write and execute replace every other permission bit. A failure here is ignored
    // and left to the spawn to report.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace,
                                 ignored);

    std::vector<char *> argv;
    // argv[0] is the path. The pointers refer to path and arguments, which outlive the spawn call.
    argv.push_back(const_cast<char *>(path.c_str()));
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Its own session: the installer lives on when the program ends.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t child = 0;
    // The path is used as given, with no PATH search, and the child gets this process's
    // environment. posix_spawn returns an error number rather than setting errno, hence
    // strerror(result).
    const int result = posix_spawn(&child, path.c_str(), nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (result != 0) {
        error = "The installer " + path + " cannot be started: " + std::strerror(result);
        return TInstallerStart::CannotStart;
    }
    return TInstallerStart::Started;
}

}  // namespace skiffmark
