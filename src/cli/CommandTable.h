// The headless program's command line in one table: each command with its
// synopsis, help and handler, the global options and the exit codes. The
// dispatch in main() and the help text are both read from it.
#pragma once

#include "cli/CliSettings.h"

#include <string>
#include <string_view>
#include <vector>

namespace skiffmark::cli {

// A switch or argument in the help: its name column and its help, one line
// per entry of help (written already wrapped, as it is shown).
struct TCliOptionHelp {
    const char *name;
    std::vector<const char *> help;
};

struct TCliCommand {
    const char *name;
    // What follows the name in the help, one entry per line.
    std::vector<const char *> synopsis;
    std::vector<const char *> help;
    std::vector<TCliOptionHelp> options;
    // A command that only reads the settings must not write them back.
    bool readsSettingsOnly;
    int (*run)(TSettings &settings, const std::vector<std::string> &arguments);
};

struct TCliExitCode {
    TExitCode code;
    std::vector<const char *> help;
};

const std::vector<TCliCommand> &CliCommands();
const std::vector<TCliOptionHelp> &CliGlobalOptions();
const std::vector<TCliExitCode> &CliExitCodes();

// Null when no command has that name.
const TCliCommand *FindCliCommand(std::string_view name);

// The whole --help text.
std::string CliUsage();
// "skiffmark-cli: usage: " and the command with its synopsis on one line.
std::string CliCommandUsage(const TCliCommand &command);

}  // namespace skiffmark::cli
