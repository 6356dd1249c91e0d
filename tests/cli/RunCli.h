// Runs skiffmark-cli as a user would type it and keeps what it prints.
#pragma once

#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace skiffmark::test {

struct TCliRun {
    int exitCode = -1;
    std::string output;  // standard output and standard error
};

// From folder when one is given (as a user who typed the command there);
// environment, when given, goes before the program as `env` takes it
// ("-u NAME", "NAME=VALUE").
inline TCliRun RunCli(const std::string &arguments, const std::string &folder = {}, const std::string &environment = {})
{
    TCliRun run;
    const std::string command = (folder.empty() ? std::string() : "cd '" + folder + "' && ") +
                                (environment.empty() ? std::string() : "env " + environment + " ") +
                                std::string(SKIFFMARK_CLI_PATH) + " " + arguments + " 2>&1";
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    std::size_t read = 0;
    while ((read = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        run.output.append(buffer, read);
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace skiffmark::test
