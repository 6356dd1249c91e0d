// skiffmark-cli: the headless front-end over the same core as the windows.
#include "config/Options.h"
#include "i18n/Messages.h"
#include "platform/Hive.h"
#include "platform/SecretStore.h"
#include "platform/Version.h"
#include "rules/StartupLists.h"
#include "text/StringUtil.h"

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

using namespace skiffmark;

namespace {

enum TExitCode { kExitOk = 0, kExitFailure = 1, kExitUsage = 2 };

const char *const kUsage =
    "usage: skiffmark-cli [--hive FILE] COMMAND [ARGUMENTS]\n"
    "\n"
    "Skiffmark walks web sites and collects the links it finds in their pages.\n"
    "\n"
    "commands:\n"
    "  options                      every option: name, tab, current value, tab, key path\n"
    "  messages [--lang en|fr] [ID...]\n"
    "                               catalogue texts: id, tab, text (all ids when none is given);\n"
    "                               line breaks inside a text are shown as \\r and \\n escapes\n"
    "\n"
    "global options:\n"
    "  --hive FILE                  settings file (default: $SKIFFMARK_HIVE, else\n"
    "                               $XDG_CONFIG_HOME/Orvendel/registry.sqlite)\n"
    "  --version                    print the version and exit\n"
    "  --help                       print this help and exit\n";

// The settings of one run of the program: the hive, the secret store and the option store.
struct TSettings {
    std::unique_ptr<THive> hive;
    std::unique_ptr<TSecretStore> secrets;
    std::unique_ptr<TOptions> options;
};

TSettings LoadSettings(const std::string &hivePath)
{
    TSettings settings;
    settings.hive = THive::Open(hivePath.empty() ? THive::DefaultPath() : hivePath);
    if (settings.hive->Problem() != THiveProblem::None)
        std::cerr << "skiffmark-cli: warning: " << settings.hive->ProblemText() << "\n";
    settings.secrets = CreateDesktopSecretStore();
    settings.options = std::make_unique<TOptions>(*settings.hive, *settings.secrets,
                                                  TOptionEnvironment::OfThisMachine(),
                                                  StandardListHooks(*settings.hive));
    TOptions::SetInstance(settings.options.get());
    return settings;
}

std::string OneLine(const std::string &text)
{
    return ReplaceAll(ReplaceAll(text, "\r", "\\r"), "\n", "\\n");
}

int RunOptions(const TSettings &settings, const std::vector<std::string> &arguments)
{
    if (!arguments.empty()) {
        std::cerr << "skiffmark-cli: options takes no arguments\n";
        return kExitUsage;
    }
    for (const auto &parameter : settings.options->Parameters()) {
        std::cout << parameter->ValueName() << '\t' << OneLine(parameter->DisplayText()) << '\t'
                  << parameter->KeyPath() << '\n';
    }
    return kExitOk;
}

int RunMessages(const std::vector<std::string> &arguments)
{
    int language = CurrentLanguage();
    std::vector<int> ids;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string &argument = arguments[i];
        if (argument == "--lang") {
            if (i + 1 == arguments.size()) {
                std::cerr << "skiffmark-cli: --lang needs en or fr\n";
                return kExitUsage;
            }
            const std::string &code = arguments[++i];
            if (code == "en") {
                language = kLanguageEnglish;
            } else if (code == "fr") {
                language = kLanguageFrench;
            } else {
                std::cerr << "skiffmark-cli: unknown language '" << code << "' (use en or fr)\n";
                return kExitUsage;
            }
            continue;
        }
        int id = 0;
        if (!ParseInt32(argument, id)) {
            std::cerr << "skiffmark-cli: '" << argument << "' is not a message id\n";
            return kExitUsage;
        }
        ids.push_back(id);
    }
    if (ids.empty())
        ids = MessageIds();
    for (int id : ids)
        std::cout << id << '\t' << OneLine(MessageText(id, language)) << '\n';
    return kExitOk;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::string> arguments(argv + 1, argv + argc);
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
    if (command != "options" && command != "messages") {
        std::cerr << "skiffmark-cli: unknown command '" << command << "'\n" << kUsage;
        return kExitUsage;
    }

    try {
        const TSettings settings = LoadSettings(hivePath);
        if (command == "options")
            return RunOptions(settings, commandArguments);
        return RunMessages(commandArguments);
    } catch (const std::exception &error) {
        std::cerr << "skiffmark-cli: " << error.what() << '\n';
        return kExitFailure;
    }
}
