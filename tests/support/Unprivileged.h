// File permissions do not bind the superuser: a test of a folder that takes
// no files runs its check as an unprivileged user when the tests run as root.
#pragma once

#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace skiffmark::test {

// Runs check in a child process as the user and group "nobody" (65534) when
// the tests run as root, else here; returns check's verdict. The child must
// reach whatever check touches, and creates no thread.
inline bool RunAsUnprivilegedUser(const std::function<bool()> &check)
{
    if (geteuid() != 0)
        return check();
    const pid_t child = fork();
    if (child == 0) {
        const bool dropped = setgid(65534) == 0 && setuid(65534) == 0;
        _exit(dropped && check() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace skiffmark::test
