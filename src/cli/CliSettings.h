// What every command of the headless program shares: exit codes and the
// settings of one run (hive, secret store, option store with its lists).
#pragma once

#include "core/config/Options.h"
#include "core/platform/Hive.h"
#include "core/platform/SecretStore.h"
#include "core/text/Format.h"

#include <memory>
#include <string>
#include <vector>

namespace skiffmark::cli {

enum TExitCode {
    kExitOk = 0,
    kExitFailure = 1,      // something asked for could not be done (save, export, walk start, a refused URL)
    kExitUsage = 2,        // bad command line: unknown option, bad value, no URL could be added
    kExitSessionFile = 3,  // the session file could not be read
    kExitInterrupted = 130,
};

struct TSettings {
    std::unique_ptr<THive> hive;
    std::unique_ptr<TSecretStore> secrets;
    std::unique_ptr<TOptions> options;
};

// Opens the hive (reporting once what went wrong with it) and runs the
// option store's start-up load. readOnly: for a command that only reads, the
// settings are read into memory and nothing is written back (not even the
// defaults of a first start).
TSettings LoadSettings(const std::string &hivePath, bool readOnly = false);

int RunOptions(const TSettings &settings, const std::vector<std::string> &arguments);
int RunMessages(const std::vector<std::string> &arguments);
// Changes options and saves them to the settings file, all in one go.
int RunSet(TSettings &settings, const std::vector<std::string> &arguments);
int RunWalk(TSettings &settings, const std::vector<std::string> &arguments);
int RunImport(TSettings &settings, const std::vector<std::string> &arguments);
// Checks for a newer release and prints what was found; writes nothing.
int RunUpdateCheck(const TSettings &settings, const std::vector<std::string> &arguments);

// One line of the program's own on standard error: "skiffmark-cli: " and the
// catalogue text of message, in the interface language, filled with arguments.
void Tell(int message, std::initializer_list<TFormatArgument> arguments = {});

}  // namespace skiffmark::cli
