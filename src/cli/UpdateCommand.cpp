// update-check: what the program's update check finds, printed for scripts.
#include "cli/CliSettings.h"
#include "cli/CommandTable.h"

#include "core/update/UpdateJobs.h"

#include <iostream>

namespace skiffmark::cli {

// Starts from the update settings taken from the options, lets --document and --ca-file replace
// values in them, runs the check once and prints tab-separated name and value lines on standard
// output for scripts. A flag given last without its value, and any other argument, prints the
// usage and returns kExitUsage.
int RunUpdateCheck(const TSettings &settings, const std::vector<std::string> &arguments)
{
    TUpdateSettings update = UpdateSettingsFromOptions(*settings.options);
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string &argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (argument == "--document" && hasValue) {
            update.documentAddress = arguments[++i];
        } else if (argument == "--ca-file" && hasValue) {
            update.caFile = arguments[++i];
        } else {
            std::cerr << "skiffmark-cli: update-check: unexpected '" << argument << "'\n" << CliUsage();
            return kExitUsage;
        }
    }
    // The pauses only pace the windows' progress bars.
    update.pause = [](std::chrono::milliseconds) {};

    // The pause was replaced just above with one that returns at once, so the check does not wait.
    TUpdateChecker checker(update);
    checker.Run();
    std::cout << "document\t" << update.documentAddress << '\n'
              << "build\t" << update.displayName << ' ' << update.releaseCode << '\n';
    // A failed check prints "check failed" on standard output and the reason on standard error,
    // and exits with kExitFailure.
    if (checker.CheckFailed()) {
        std::cout << "result\tcheck failed\n";
        std::cerr << "skiffmark-cli: update-check: " << checker.FailureText() << '\n';
        return kExitFailure;
    }
    const TUpdateReading reading = checker.Reading();
    // Finding no update still exits with kExitOk; the release line is printed only when the
    // reading names a release.
    if (!reading.Found()) {
        std::cout << "result\tno update (" << UpdateFindingText(reading.finding) << ")\n";
        if (!reading.release.id.empty())
            std::cout << "release\t" << reading.release.id << '\n';
        return kExitOk;
    }
    const TUpdateRelease &release = reading.release;
    std::cout << "result\tupdate available\n"
              << "release\t" << release.id << '\n'
              << "name\t" << release.name << '\n'
              << "installer\t" << release.url << kInstallSuffix << '\n'
              << "sha256\t" << release.sha256 << '\n'
              << "installer-at-exit\t" << release.url << kDownloadOnlySuffix << '\n'
              << "sha256-at-exit\t" << release.sha256NoRestart << '\n'
              << "parameters\t" << release.parameters << '\n';
    return kExitOk;
}

}  // namespace skiffmark::cli
