// skiffmark-cli: the headless front-end over the same core as the windows.
#include "CliSettings.h"

#include "i18n/Messages.h"
#include "platform/Version.h"

#include <iostream>
#include <string>
#include <vector>

using namespace skiffmark;
using namespace skiffmark::cli;

int main(int argc, char **argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    std::string hivePath;
    std::string command;
    std::vector<std::string> commandArguments;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string &argument = arguments[i];
        if (!command.empty()) {
            commandArguments.push_back(argument);
        } else if (argument == "--help" || argument == "-h") {
            std::cout << kUsage;
            return kExitOk;
        } else if (argument == "--version") {
            std::cout << kProductName << ' ' << VersionWithBuild() << '\n';
            return kExitOk;
        } else if (argument == "--hive") {
            if (i + 1 == arguments.size()) {
                std::cerr << "skiffmark-cli: --hive needs a file name\n";
                return kExitUsage;
            }
            hivePath = arguments[++i];
        } else if (!argument.empty() && argument[0] == '-') {
            std::cerr << "skiffmark-cli: unknown option '" << argument << "'\n" << kUsage;
            return kExitUsage;
        } else {
            command = argument;
        }
    }
    if (command.empty()) {
        std::cout << kUsage;
        return kExitOk;
    }
    if (command != "options" && command != "messages" && command != "walk" && command != "import" &&
        command != "set" && command != "update-check") {
        std::cerr << "skiffmark-cli: unknown command '" << command << "'\n" << kUsage;
        return kExitUsage;
    }

    try {
        // Listing options or messages only reads the settings: it must not write them.
        TSettings settings =
            LoadSettings(hivePath, command == "options" || command == "messages" || command == "update-check");
        if (command == "options")
            return RunOptions(settings, commandArguments);
        if (command == "messages")
            return RunMessages(commandArguments);
        if (command == "import")
            return RunImport(settings, commandArguments);
        if (command == "update-check")
            return RunUpdateCheck(settings, commandArguments);
        if (command == "set")
            return RunSet(settings, commandArguments);
        return RunWalk(settings, commandArguments);
    } catch (const std::exception &error) {
        std::cerr << "skiffmark-cli: " << error.what() << '\n';
        return kExitFailure;
    }
}
