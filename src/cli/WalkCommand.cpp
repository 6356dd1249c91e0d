// "walk": a session walked to its end without a window, with progress on
// standard error, Ctrl+C to stop, then saving and exports.
#include "cli/CliSettings.h"
#include "cli/CliUserInterface.h"
#include "cli/CommandTable.h"
#include "cli/ExportRequests.h"

#include "core/crawl/SiteStatus.h"
#include "core/crawl/SiteWalker.h"
#include "core/i18n/Messages.h"
#include "core/platform/GuiLoop.h"
#include "core/text/StringUtil.h"
#include "core/workspace/FileErrorText.h"
#include "core/workspace/RunOptions.h"
#include "core/workspace/Workspace.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <thread>

namespace skiffmark::cli {

namespace {

// Counts the SIGINTs of one walk: the run loop stops the walk at the first, and the watcher thread
// forces the walkers at the second. It is atomic because the handler and both threads use it.
std::atomic<int> g_interrupts{0};

// C linkage suits a handler given to std::signal; it does nothing but add one to the counter.
extern "C" void OnInterrupt(int)
{
    g_interrupts.fetch_add(1);
}

struct TWalkRequest {
    std::string sessionFile;
    std::string saveFile;  // with its extension
    std::string logFile;
    std::vector<std::string> urls;
    std::vector<std::pair<std::string, std::string>> settings;
    std::vector<TExport> exports;
    bool quiet = false;
};

// NAME=VALUE of --set; false (and says why) when it is not that.
bool ParseSetting(const std::string &argument, std::vector<std::pair<std::string, std::string>> &settings)
{
    // Splits at the first "=", so "x=a=b" sets x to "a=b" and "x=" sets it to an empty value; an
    // argument with no "=" or with an empty name is refused.
    const auto equals = argument.find('=');
    if (equals == std::string::npos || equals == 0) {
        Tell(Msg::NeedsOptionValue, {"--set", argument});
        return false;
    }
    settings.emplace_back(argument.substr(0, equals), argument.substr(equals + 1));
    return true;
}

bool ParseWalkArguments(const std::vector<std::string> &arguments, TWalkRequest &request)
{
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string &argument = arguments[i];
        // Returns the option's value and moves i past it, or reports the missing value when the
        // option is the last argument.
        auto value = [&]() -> const std::string * {
            if (i + 1 == arguments.size()) {
                Tell(Msg::NeedsValue, {argument});
                return nullptr;
            }
            return &arguments[++i];
        };
        if (argument == "--session" || argument == "--save" || argument == "--log") {
            const std::string *file = value();
            if (!file)
                return false;
            if (argument == "--session")
                request.sessionFile = *file;
            else if (argument == "--save")
                request.saveFile = SessionTarget(*file);
            else
                request.logFile = *file;
        } else if (argument == "--set") {
            const std::string *setting = value();
            if (!setting || !ParseSetting(*setting, request.settings))
                return false;
        } else if (argument == "--export") {
            const std::string *exportArgument = value();
            if (!exportArgument)
                return false;
            TExport item;
            if (!ParseExport(*exportArgument, item))
                return false;
            request.exports.push_back(std::move(item));
        } else if (argument == "--quiet") {
            request.quiet = true;
        } else if (!argument.empty() && argument[0] == '-') {
            Tell(Msg::UnknownOption, {"walk", argument});
            return false;
        } else {
            request.urls.push_back(argument);
        }
    }
    return true;
}

// The options of --set, checked and held for this run (after which the
// program speaks the language they name).
bool ApplySettings(TOptions &options, const TWalkRequest &request, TRunOptions &runOptions)
{
    TRunOptions::TRefusal refusal;
    try {
        // Set returns true when every value is accepted; otherwise refusal holds the value, the
        // option and the verdict.
        if (runOptions.Set(options, request.settings, refusal))
            return true;
    } catch (const EUnkonwnOptionParameter &error) {
        // An unknown option name arrives as this exception, and its own text is printed.
        std::cerr << "skiffmark-cli: " << error.what() << '\n';
        return false;
    }
    // For a value out of range the message also gives the allowed range from the check.
    if (refusal.check.verdict == TOptionTextVerdict::OutOfRange)
        Tell(Msg::OutOfRangeForOption, {refusal.text, refusal.name, refusal.check.allowed});
    else
        Tell(Msg::NotAValueForOption, {refusal.text, refusal.name});
    return false;
}

// Every file the run will write can be written, before the first request.
bool CheckTargets(const TOptions &options, const std::string &saveFile, const std::vector<TExport> &exports)
{
    if (!saveFile.empty() && !CheckWritable(saveFile))
        return false;
    // all_of stops at the first export that fails, so only that one is reported.
    return std::all_of(exports.begin(), exports.end(), [&](const TExport &item) { return CheckExport(options, item); });
}

// Prints one line of walk totals on standard error: sites done of all sites, pages visited,
// results, elapsed time and pages per second.
class TProgress {
public:
    explicit TProgress(bool quiet) : m_quiet(quiet), m_start(std::chrono::steady_clock::now()) {}

    void Show(const TWorkspace &workspace, bool force = false)
    {
        const auto now = std::chrono::steady_clock::now();
        // Printed at most once a second unless forced; m_last starts at the clock's epoch, so the
        // first call prints.
        if (m_quiet || (!force && now - m_last < std::chrono::seconds(1)))
            return;
        m_last = now;
        std::size_t done = 0;
        long long pages = 0;
        for (std::size_t i = 0; i < workspace.SiteList().RowCount(); ++i) {
            const TSiteItem &site = *workspace.SiteList().Row(i).site;
            const int status = site.Status;
            // A site counts as done once its status is none of queued, walking, thread failure or
            // recycling.
            done += (status != kStatusQueued && !IsWalkingStatus(status) && status != kStatusThreadFailure &&
                     status != kStatusRecycling)
                        ? 1
                        : 0;
            pages += site.PagesVisited;
        }
        const double seconds = std::chrono::duration<double>(now - m_start).count();
        const auto whole = static_cast<long long>(seconds);
        char elapsed[32];
        // Example: 3725 seconds are printed as 1:02:05; the hours do not wrap.
        std::snprintf(elapsed, sizeof(elapsed), "%lld:%02lld:%02lld", whole / 3600, (whole / 60) % 60, whole % 60);
        char rate[32];
        // Pages per second over the whole run, with one decimal, and 0.0 before any time has
        // passed.
        std::snprintf(rate, sizeof(rate), "%.1f", seconds > 0 ? static_cast<double>(pages) / seconds : 0.0);
        std::cerr << FormatText(
                         MessageText(Msg::WalkProgress),
                         {static_cast<std::int64_t>(done), static_cast<std::int64_t>(workspace.SiteList().RowCount()),
                          static_cast<std::int64_t>(pages), static_cast<std::int64_t>(workspace.Results().Count()),
                          std::string_view(elapsed), std::string_view(rate)})
                  << '\n';
    }

private:
    bool m_quiet;
    std::chrono::steady_clock::time_point m_start;
    std::chrono::steady_clock::time_point m_last{};
};

// The session log as it grows, one line each, to a file or standard error.
class TLogStream {
public:
    ~TLogStream()
    {
        // Standard error is never closed; a file that an early return left open is closed here.
        if (m_file && m_file != stderr)
            std::fclose(m_file);
    }

    bool Open(const std::string &path)
    {
        // "-" sends the log to standard error.
        if (path == "-") {
            m_file = stderr;
            return true;
        }
        m_file = std::fopen(path.c_str(), "w");
        if (!m_file)
            return false;
        // Line by line, so that the file can be followed while the walk goes on.
        std::setvbuf(m_file, nullptr, _IOLBF, 1 << 16);
        return true;
    }

    void Write(std::string_view line)
    {
        // Lines are dropped while no file is open.
        if (!m_file)
            return;
        std::fwrite(line.data(), 1, line.size(), m_file);
        std::fputc('\n', m_file);
    }

    bool Close()
    {
        if (!m_file || m_file == stderr)
            return true;
        // The error flag is read before closing, and m_file is cleared so the destructor does not
        // close it again; the result is true only when neither writing nor closing failed.
        const bool ok = std::ferror(m_file) == 0;
        FILE *file = m_file;
        m_file = nullptr;
        return std::fclose(file) == 0 && ok;
    }

private:
    FILE *m_file = nullptr;
};

}  // namespace

// Settings are applied and every target checked before the log is opened or anything is walked, so
// a bad argument costs no walk. The session is then loaded, the URLs added, and the walk is served
// on this thread's loop to its end; saving, the exports and closing the log follow. Each step that
// fails returns its own exit code.
int RunWalk(TSettings &settings, const std::vector<std::string> &arguments)
{
    TWalkRequest request;
    if (!ParseWalkArguments(arguments, request))
        return kExitUsage;
    TOptions &options = *settings.options;
    // Before the session is opened: its reading follows them too.
    TRunOptions runOptions;
    // Both failures count as usage errors and come before any file is opened.
    if (!ApplySettings(options, request, runOptions) || !CheckTargets(options, request.saveFile, request.exports))
        return kExitUsage;

    TLogStream log;
    if (!request.logFile.empty() && !log.Open(request.logFile)) {
        // errno here is what the failed fopen left.
        Tell(Msg::CannotWriteLog, {request.logFile, FileErrorText(errno)});
        return kExitFailure;
    }

    TBusyProgress busyProgress(request.quiet);
    TGuiLoop loop;
    TCliUserInterface ui(std::cerr);
    TWorkspace workspace(options, ui, loop, loop);
    workspace.SetRunOptions(&runOptions);
    if (!request.logFile.empty())
        workspace.SetLogListener([&log](std::string_view line) { log.Write(line); });
    workspace.Status().SetStatusBarListener([&](const TStatusBar &bar) { busyProgress.Show(workspace, bar); });

    if (!request.sessionFile.empty()) {
        busyProgress.Begin(request.sessionFile);
        if (!workspace.Session().LoadSessionFile(request.sessionFile))
            return kExitSessionFile;
        // Options given here win over the general settings the file carried.
        runOptions.Reapply(options);
    }
    // Like other crawlers given a list: a refused URL is reported, the others are walked.
    int refused = 0;
    for (const auto &url : request.urls) {
        // Made with the settings file's values: the options of this run are not the site's own.
        TSiteWalkerCapabilities own = TSiteWalkerCapabilities::Create(options);
        runOptions.RestoreSiteDefaults(own);
        // A URL the site list refuses is counted and the walk goes on with the rest.
        if (!workspace.SiteList().InsertSite(true, true, false, -1, 0, own, url))
            ++refused;
    }
    if (workspace.SiteList().RowCount() == 0) {
        // No sites at all: with nothing refused, no URL was given and the session held none;
        // otherwise every URL given was refused.
        Tell(refused == 0 ? Msg::NothingToWalk : Msg::NoUrlAdded);
        return kExitUsage;
    }

    // The counter is cleared and the handler installed before the run starts, so a Ctrl+C during
    // the walk stops it instead of ending the program.
    g_interrupts = 0;
    std::signal(SIGINT, OnInterrupt);
    if (!workspace.RunController().ExecuteRun()) {
        Tell(Msg::WalkNotStarted);
        return kExitFailure;
    }
    // A second Ctrl+C lets the walkers go instead of waiting for them.
    std::atomic<bool> watching{true};
    // Checks every 100 ms and does not change the option itself: it posts the change to the loop
    // once, so the change is made on the loop's thread.
    std::thread watcher([&] {
        bool forced = false;
        while (watching) {
            if (!forced && g_interrupts >= 2) {
                forced = true;
                loop.Post([&] { options.SetParameter(Opt::ThreadsForce, true); });
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });

    TProgress progress(request.quiet);
    bool interrupted = false;
    // Serves the loop until the workspace is no longer running; the first interrupt asks the run
    // to stop and skips that tick, and every other tick drives the thread manager and shows
    // throttled progress.
    loop.RunUntil([&] { return !workspace.Flags().Running; }, std::chrono::milliseconds(250),
                  [&] {
                      if (g_interrupts > 0 && !interrupted) {
                          interrupted = true;
                          Tell(Msg::StoppingWalk);
                          workspace.RunController().StopRun(true);
                          return;
                      }
                      workspace.RunController().ThreadManagerTick();
                      progress.Show(workspace);
                  });
    // Forced, so the final totals appear even within a second of the last line.
    progress.Show(workspace, true);
    // Walkers finish their last calls on this thread; serve them until they are gone.
    workspace.RunController().WaitForWalkerThreads(std::chrono::seconds(10));
    // The watcher stops only once the walkers are gone, so a second Ctrl+C during the wait can
    // still force them.
    watching = false;
    watcher.join();
    // With the default restored, a Ctrl+C while saving or exporting ends the program.
    std::signal(SIGINT, SIG_DFL);

    // An interrupt wins over refused URLs; a failed save, export or log then turns any of these
    // into kExitFailure.
    int result = interrupted ? kExitInterrupted : refused > 0 ? kExitFailure : kExitOk;
    if (!request.saveFile.empty() && !workspace.Session().SaveSessionFile(request.saveFile))
        result = kExitFailure;
    for (const auto &item : request.exports) {
        busyProgress.Begin(item.kind + (item.target.empty() ? std::string() : " " + item.target));
        // With "--log -" the log already goes to standard error, so RunExport does not print the
        // new lines a second time.
        if (!RunExport(workspace, ui, item, request.logFile != "-"))
            result = kExitFailure;
    }
    // The listener is removed before Close, so nothing writes to the log once it is closed.
    workspace.SetLogListener(nullptr);
    if (!log.Close()) {
        Tell(Msg::LogNotWrittenWhole, {request.logFile});
        result = kExitFailure;
    }
    return result;
}

}  // namespace skiffmark::cli

namespace skiffmark::cli {

// Reads sites from a text file, then saves them as a session, writes site-only exports, or both.
// It needs exactly one file and at least one of --save and --export, and it checks every target
// before importing.
int RunImport(TSettings &settings, const std::vector<std::string> &arguments)
{
    const std::string importUsage = CliCommandUsage(*FindCliCommand("import"));
    std::string textFile;
    std::string saveFile;
    std::vector<TExport> exports;
    bool quiet = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string &argument = arguments[i];
        if (argument == "--quiet") {
            quiet = true;
        } else if (argument == "--save" && i + 1 < arguments.size()) {
            saveFile = SessionTarget(arguments[++i]);
        } else if (argument == "--export" && i + 1 < arguments.size()) {
            TExport item;
            if (!ParseExport(arguments[++i], item))
                return kExitUsage;
            // An import yields sites but no walk results, so only the exports IsSiteExport admits
            // are allowed.
            if (!IsSiteExport(item)) {
                Tell(Msg::ImportHasNoLinks);
                return kExitUsage;
            }
            exports.push_back(std::move(item));
        } else if (!argument.empty() && argument[0] != '-' && textFile.empty()) {
            textFile = argument;
        } else {
            std::cerr << importUsage;
            return kExitUsage;
        }
    }
    if (textFile.empty() || (saveFile.empty() && exports.empty())) {
        std::cerr << importUsage;
        return kExitUsage;
    }
    if (!CheckTargets(*settings.options, saveFile, exports))
        return kExitUsage;
    TBusyProgress busyProgress(quiet);
    TGuiLoop loop;
    TCliUserInterface ui(std::cerr);
    TWorkspace workspace(*settings.options, ui, loop, loop);
    workspace.Status().SetStatusBarListener([&](const TStatusBar &bar) { busyProgress.Show(workspace, bar); });
    if (!workspace.Exporter().ImportSitesFromText(textFile))
        return kExitFailure;
    // Each refused line by its number, with the site list's reason, as a walk reports its URLs.
    for (const auto &refused : workspace.SiteList().RefusedLines()) {
        std::string line =
            "skiffmark-cli: " + FormatText(MessageText(Msg::FileLine), {textFile, std::int64_t{refused.line}});
        // With no alert code the reason is printed as it is; with one, the URL error title and the
        // reason are each put on one line and the code follows in brackets.
        if (refused.alertCode.empty())
            line += ": " + refused.reason;
        else
            line += ": " + DialogTextOnOneLine(MessageText(Msg::UrlError)) + ": " +
                    DialogTextOnOneLine(refused.reason) + " [" + refused.alertCode + "]";
        std::cerr << line << '\n';
    }
    if (workspace.SiteList().RowCount() == 0) {
        Tell(Msg::NothingImported, {textFile});
        return kExitFailure;
    }
    if (!saveFile.empty()) {
        if (!workspace.Session().SaveSessionFile(saveFile))
            return kExitFailure;
        Tell(Msg::SitesSaved, {static_cast<std::int64_t>(workspace.SiteList().RowCount()), saveFile});
    }
    for (const auto &item : exports) {
        busyProgress.Begin(item.kind + (item.target.empty() ? std::string() : " " + item.target));
        // Import has no log option, so the lines each export adds to the log are always printed.
        if (!RunExport(workspace, ui, item, true))
            return kExitFailure;
    }
    // Lines refused during the import still make the exit a failure, even after everything has
    // been saved and written.
    return workspace.SiteList().RefusedLines().empty() ? kExitOk : kExitFailure;
}

}  // namespace skiffmark::cli
