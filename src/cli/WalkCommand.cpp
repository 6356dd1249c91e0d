// "walk": a session walked to its end without a window, with progress on
// standard error, Ctrl+C to stop, then saving and exports.
#include "CliSettings.h"
#include "CliUserInterface.h"

#include "crawl/SiteStatus.h"
#include "crawl/SiteWalker.h"
#include "export/TextExport.h"
#include "platform/GuiLoop.h"
#include "text/StringUtil.h"
#include "workspace/Workspace.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <thread>

namespace skiffmark::cli {

namespace {

std::atomic<int> g_interrupts{0};

extern "C" void OnInterrupt(int)
{
    g_interrupts.fetch_add(1);
}

struct TExport {
    std::string kind;
    std::string file;
};

struct TWalkRequest {
    std::string sessionFile;
    std::string saveFile;
    std::vector<std::string> urls;
    std::vector<std::pair<std::string, std::string>> settings;
    std::vector<TExport> exports;
    bool quiet = false;
};

const char *const kExportKinds[] = {"urls-txt", "sites-txt"};

bool ParseWalkArguments(const std::vector<std::string> &arguments, TWalkRequest &request)
{
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string &argument = arguments[i];
        auto value = [&]() -> const std::string * {
            if (i + 1 == arguments.size()) {
                std::cerr << "skiffmark-cli: " << argument << " needs a value\n";
                return nullptr;
            }
            return &arguments[++i];
        };
        if (argument == "--session" || argument == "--save") {
            const std::string *file = value();
            if (!file)
                return false;
            (argument == "--session" ? request.sessionFile : request.saveFile) = *file;
        } else if (argument == "--set") {
            const std::string *setting = value();
            if (!setting)
                return false;
            const auto equals = setting->find('=');
            if (equals == std::string::npos || equals == 0) {
                std::cerr << "skiffmark-cli: --set needs OPTION=VALUE, not '" << *setting << "'\n";
                return false;
            }
            request.settings.emplace_back(setting->substr(0, equals), setting->substr(equals + 1));
        } else if (argument == "--export") {
            const std::string *spec = value();
            if (!spec)
                return false;
            const auto colon = spec->find(':');
            const std::string kind = spec->substr(0, colon);
            if (colon == std::string::npos || colon + 1 == spec->size() ||
                std::find(std::begin(kExportKinds), std::end(kExportKinds), kind) == std::end(kExportKinds)) {
                std::cerr << "skiffmark-cli: --export needs KIND:FILE with KIND urls-txt or sites-txt, not '" << *spec
                          << "'\n";
                return false;
            }
            request.exports.push_back({kind, spec->substr(colon + 1)});
        } else if (argument == "--quiet") {
            request.quiet = true;
        } else if (!argument.empty() && argument[0] == '-') {
            std::cerr << "skiffmark-cli: unknown walk option '" << argument << "'\n";
            return false;
        } else {
            request.urls.push_back(argument);
        }
    }
    return true;
}

bool ApplySettings(TOptions &options, const TWalkRequest &request)
{
    for (const auto &[name, value] : request.settings) {
        try {
            if (!options.FindParameter(name).SetFromText(value)) {
                std::cerr << "skiffmark-cli: '" << value << "' is not a value for option " << name << '\n';
                return false;
            }
        } catch (const EUnkonwnOptionParameter &error) {
            std::cerr << "skiffmark-cli: " << error.what() << '\n';
            return false;
        }
    }
    return true;
}

class TProgress {
public:
    explicit TProgress(bool quiet) : m_quiet(quiet), m_start(std::chrono::steady_clock::now()) {}

    void Show(const TWorkspace &workspace, bool force = false)
    {
        const auto now = std::chrono::steady_clock::now();
        if (m_quiet || (!force && now - m_last < std::chrono::seconds(1)))
            return;
        m_last = now;
        std::size_t done = 0;
        long long pages = 0;
        for (std::size_t i = 0; i < workspace.RowCount(); ++i) {
            const TSiteItem &site = *workspace.Row(i).site;
            const int status = site.Status;
            done += (status != kStatusQueued && status != kStatusWalking && status != kStatusPaused &&
                     status != kStatusThreadFailure && status != kStatusRecycling)
                        ? 1
                        : 0;
            pages += site.PagesVisited;
        }
        const double seconds = std::chrono::duration<double>(now - m_start).count();
        const auto whole = static_cast<long long>(seconds);
        std::fprintf(stderr, "sites %zu/%zu done, pages %lld, URLs %zu, %lld:%02lld:%02lld, %.1f pages/s\n", done,
                     workspace.RowCount(), pages, workspace.Results().Count(), whole / 3600, (whole / 60) % 60,
                     whole % 60, seconds > 0 ? static_cast<double>(pages) / seconds : 0.0);
    }

private:
    bool m_quiet;
    std::chrono::steady_clock::time_point m_start;
    std::chrono::steady_clock::time_point m_last{};
};

} // namespace

int RunWalk(TSettings &settings, const std::vector<std::string> &arguments)
{
    TWalkRequest request;
    if (!ParseWalkArguments(arguments, request))
        return kExitUsage;
    TOptions &options = *settings.options;

    TGuiLoop loop;
    TCliUserInterface ui(std::cerr);
    TWorkspace workspace(options, ui, loop, loop);

    if (!request.sessionFile.empty() && !workspace.LoadSessionFile(request.sessionFile))
        return kExitSessionFile;
    // Options given here win over the settings a session file carries.
    if (!ApplySettings(options, request))
        return kExitUsage;
    for (const auto &url : request.urls) {
        if (!workspace.InsertSite(true, true, false, -1, 0, TSiteWalkerCapabilities::Create(options), url))
            return kExitUsage;
    }
    if (workspace.RowCount() == 0) {
        std::cerr << "skiffmark-cli: nothing to walk: give URLs or a session file with sites\n";
        return kExitUsage;
    }

    g_interrupts = 0;
    std::signal(SIGINT, OnInterrupt);
    if (!workspace.ExecuteRun()) {
        std::cerr << "skiffmark-cli: the walk did not start\n";
        return kExitFailure;
    }
    // A second Ctrl+C lets the walkers go instead of waiting for them.
    std::atomic<bool> watching{true};
    std::thread watcher([&] {
        bool forced = false;
        while (watching) {
            if (!forced && g_interrupts >= 2) {
                forced = true;
                loop.Post([&] { options.SetParameter("ThreadsForce", true); });
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });

    TProgress progress(request.quiet);
    bool interrupted = false;
    loop.RunUntil([&] { return !workspace.Flags().Running; }, std::chrono::milliseconds(250), [&] {
        if (g_interrupts > 0 && !interrupted) {
            interrupted = true;
            std::cerr << "skiffmark-cli: stopping the walk...\n";
            workspace.StopRun(true);
            return;
        }
        workspace.ThreadManagerTick();
        progress.Show(workspace);
    });
    progress.Show(workspace, true);
    // Walkers finish their last calls on this thread; serve them until they are gone.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    loop.RunUntil([&] { return TSiteWalker::RunningThreads() == 0 || std::chrono::steady_clock::now() > deadline; },
                  std::chrono::milliseconds(250), nullptr);
    watching = false;
    watcher.join();
    std::signal(SIGINT, SIG_DFL);

    int result = interrupted ? kExitInterrupted : kExitOk;
    if (!request.saveFile.empty() && !workspace.SaveSessionFile(request.saveFile))
        result = kExitFailure;
    for (const auto &item : request.exports) {
        const std::string file = WithExtension(item.file, ".txt");
        const bool written = item.kind == "urls-txt" ? workspace.ExportResultsAsText(file)
                                                     : workspace.ExportSitesAsText(file);
        if (!written)
            result = kExitFailure;
    }
    return result;
}

} // namespace skiffmark::cli
