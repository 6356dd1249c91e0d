// skiffmark-cli: the headless front-end over the same core as the windows.
#include "cli/CliSettings.h"
#include "cli/CommandTable.h"

#include "core/i18n/Messages.h"
#include "core/platform/Version.h"

#include <iostream>
#include <string>
#include <vector>

using namespace skiffmark;
using namespace skiffmark::cli;

int main(int argc, char **argv)
{
    // argv[0], the program's own name, is skipped; every later argument is copied as a string.
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    std::string hivePath;
    std::string commandName;
    std::vector<std::string> commandArguments;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string &argument = arguments[i];
        // Once a command name is seen, every later argument goes to the command, including ones
        // starting with '-'. So in "export --help" the "--help" is passed to the command instead
        // of printing usage.
        if (!commandName.empty()) {
            commandArguments.push_back(argument);
        } else if (argument == "--help" || argument == "-h") {
            std::cout << CliUsage();
            return kExitOk;
        } else if (argument == "--version") {
            std::cout << kProductName << ' ' << VersionWithBuild() << '\n';
            return kExitOk;
        } else if (argument == "--hive") {
            // A trailing "--hive" has no file name after it to take.
            if (i + 1 == arguments.size()) {
                std::cerr << "skiffmark-cli: --hive needs a file name\n";
                return kExitUsage;
            }
            // The pre-increment consumes the file name, so it is not read as a command even if it
            // starts with '-'.
            hivePath = arguments[++i];
        } else if (!argument.empty() && argument[0] == '-') {
            std::cerr << "skiffmark-cli: unknown option '" << argument << "'\n" << CliUsage();
            return kExitUsage;
        } else {
            // An empty argument lands here and leaves commandName empty, so the next argument can
            // still be taken as the command.
            commandName = argument;
        }
    }
    // With no command at all, usage goes to standard output and the exit is a success.
    if (commandName.empty()) {
        std::cout << CliUsage();
        return kExitOk;
    }
    const TCliCommand *command = FindCliCommand(commandName);
    if (!command) {
        std::cerr << "skiffmark-cli: unknown command '" << commandName << "'\n" << CliUsage();
        return kExitUsage;
    }

    try {
        // Loading the settings sits inside the try, so a failure there is reported as
        // kExitFailure, just like an exception thrown by the command.
        TSettings settings = LoadSettings(hivePath, command->readsSettingsOnly);
        return command->run(settings, commandArguments);
    } catch (const std::exception &error) {
        std::cerr << "skiffmark-cli: " << error.what() << '\n';
        return kExitFailure;
    }
}
