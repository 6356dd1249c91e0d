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

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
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
    std::vector<int> numbers;  // template, report, or report and template
    std::string file;
};

struct TWalkRequest {
    std::string sessionFile;
    std::string saveFile;
    std::string logFile;
    std::vector<std::string> urls;
    std::vector<std::pair<std::string, std::string>> settings;
    std::vector<TExport> exports;
    bool quiet = false;
};

// KIND or KIND=ARGUMENTS before the colon.
const char *const kExportKinds[] = {"sites-txt", "sites-xml", "sites-xls",       "sites-htf", "sites-clip",
                                    "urls-txt",  "urls-xml",  "urls-simple-xls", "urls-xls",  "urls-htf",
                                    "urls-clip"};

bool IsClipboardKind(const std::string &kind)
{
    return kind == "sites-clip" || kind == "urls-clip";
}

// The indexes a kind takes after "=": a template, a report, or a report and a template.
bool ParseKindArguments(const std::string &kind, const std::string &arguments, std::vector<int> &numbers)
{
    const std::size_t expected = kind == "sites-htf" || kind == "urls-xls" ? 1 : kind == "urls-htf" ? 2 : 0;
    numbers.clear();
    if (expected == 0)
        return arguments.empty();
    for (const auto &piece : Split(arguments, ',')) {
        int number = 0;
        if (!ParseInt32(piece, number) || number < 0)
            return false;
        numbers.push_back(number);
    }
    return numbers.size() == expected;
}

// KIND[=ARGUMENTS][:FILE], as --export takes it.
bool ParseExport(const std::string &exportArgument, TExport &item)
{
    const auto colon = exportArgument.find(':');
    const std::string head = exportArgument.substr(0, colon);
    const auto equals = head.find('=');
    item.kind = head.substr(0, equals);
    item.file = colon == std::string::npos ? std::string() : exportArgument.substr(colon + 1);
    const bool known = std::find(std::begin(kExportKinds), std::end(kExportKinds), item.kind) != std::end(kExportKinds);
    const bool fileGiven = IsClipboardKind(item.kind) ? item.file.empty() : !item.file.empty();
    if (!known || !fileGiven ||
        !ParseKindArguments(item.kind, equals == std::string::npos ? "" : head.substr(equals + 1), item.numbers)) {
        std::cerr << "skiffmark-cli: '" << exportArgument << "' is not an export (see --help)\n";
        return false;
    }
    return true;
}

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
        if (argument == "--session" || argument == "--save" || argument == "--log") {
            const std::string *file = value();
            if (!file)
                return false;
            (argument == "--session" ? request.sessionFile
                                     : argument == "--save" ? request.saveFile : request.logFile) = *file;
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
            std::cerr << "skiffmark-cli: unknown walk option '" << argument << "'\n";
            return false;
        } else {
            request.urls.push_back(argument);
        }
    }
    return true;
}

bool CheckTemplate(TWorkspace &workspace, int index)
{
    if (workspace.Options().Templates().Template(index))
        return true;
    std::cerr << "skiffmark-cli: there is no template " << index << " (0 to "
              << workspace.Options().Templates().Count() - 1 << ")\n";
    return false;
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

// The session log as it grows, one line each, to a file or standard error.
class TLogStream {
public:
    ~TLogStream()
    {
        if (m_file && m_file != stderr)
            std::fclose(m_file);
    }

    bool Open(const std::string &path)
    {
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
        if (!m_file)
            return;
        std::fwrite(line.data(), 1, line.size(), m_file);
        std::fputc('\n', m_file);
    }

    bool Close()
    {
        if (!m_file || m_file == stderr)
            return true;
        const bool ok = std::ferror(m_file) == 0;
        FILE *file = m_file;
        m_file = nullptr;
        return std::fclose(file) == 0 && ok;
    }

private:
    FILE *m_file = nullptr;
};

// What an export has written so far, on standard error in steps of ten percent.
class TExportProgress {
public:
    explicit TExportProgress(bool quiet) : m_quiet(quiet) {}

    void Begin(const TExport &item)
    {
        m_label = item.kind + (item.file.empty() ? std::string() : " " + item.file);
        m_shownTenth = -1;
    }

    void Show(const TWorkspace &workspace, const TStatusBar &bar)
    {
        if (m_quiet || !workspace.Flags().Exporting || !bar.progressVisible)
            return;
        const int tenth = std::min(bar.progress, 100) / 10;
        if (tenth == m_shownTenth)
            return;
        m_shownTenth = tenth;
        std::fprintf(stderr, "export %s: %d%%\n", m_label.c_str(), std::min(bar.progress, 100));
    }

private:
    bool m_quiet;
    std::string m_label;
    int m_shownTenth = -1;
};

bool RunExport(TWorkspace &workspace, TCliUserInterface &ui, const TExport &item)
{
    const std::string &kind = item.kind;
    if (kind == "sites-txt")
        return workspace.ExportSitesAsText(WithExtension(item.file, ".txt"));
    if (kind == "sites-xml")
        return workspace.ExportSitesAsXML(WithExtension(item.file, ".xml"));
    if (kind == "sites-xls")
        return workspace.ExportSitesAsXLS(WithExtension(item.file, ".xls"));
    if (kind == "sites-htf")
        return CheckTemplate(workspace, item.numbers[0]) && workspace.ExportSitesAsHTF(item.numbers[0], item.file);
    if (kind == "urls-txt")
        return workspace.ExportResultsAsText(WithExtension(item.file, ".txt"));
    if (kind == "urls-xml")
        return workspace.ExportResultsAsXML(WithExtension(item.file, ".xml"));
    if (kind == "urls-simple-xls")
        return workspace.ExportResultsAsSimpleXLS(WithExtension(item.file, ".xls"));
    if (kind == "urls-xls") {
        if (item.numbers[0] > 5) {
            std::cerr << "skiffmark-cli: there is no report " << item.numbers[0] << " (0 to 5)\n";
            return false;
        }
        return workspace.ExportResultsAsXLS(item.numbers[0], WithExtension(item.file, ".xls"));
    }
    if (kind == "urls-htf") {
        if (item.numbers[0] > 3) {
            std::cerr << "skiffmark-cli: there is no text report " << item.numbers[0] << " (0 to 3)\n";
            return false;
        }
        return CheckTemplate(workspace, item.numbers[1]) &&
               workspace.ExportResultsAsHTF(item.numbers[0], item.numbers[1], item.file);
    }
    // The clipboard of the headless program is standard output.
    const bool copied = kind == "sites-clip" ? workspace.ExportSitesToClipboard() : workspace.ExportResultsToClipboard();
    if (copied)
        std::cout << ui.Clipboard() << std::flush;
    return copied;
}

} // namespace

int RunWalk(TSettings &settings, const std::vector<std::string> &arguments)
{
    TWalkRequest request;
    if (!ParseWalkArguments(arguments, request))
        return kExitUsage;
    TOptions &options = *settings.options;

    TLogStream log;
    if (!request.logFile.empty() && !log.Open(request.logFile)) {
        std::cerr << "skiffmark-cli: cannot write the log to " << request.logFile << ": " << std::strerror(errno)
                  << '\n';
        return kExitFailure;
    }

    TExportProgress exportProgress(request.quiet);
    TGuiLoop loop;
    TCliUserInterface ui(std::cerr);
    TWorkspace workspace(options, ui, loop, loop);
    if (!request.logFile.empty())
        workspace.SetLogListener([&log](std::string_view line) { log.Write(line); });
    workspace.SetStatusBarListener([&](const TStatusBar &bar) { exportProgress.Show(workspace, bar); });

    if (!request.sessionFile.empty() && !workspace.LoadSessionFile(request.sessionFile))
        return kExitSessionFile;
    // Options given here win over the settings a session file carries, also
    // over those each of its sites keeps.
    if (!ApplySettings(options, request))
        return kExitUsage;
    for (const auto &setting : request.settings)
        workspace.ApplyOptionToSites(setting.first);
    // Like other crawlers given a list: a refused URL is reported, the others are walked.
    int refused = 0;
    for (const auto &url : request.urls) {
        if (!workspace.InsertSite(true, true, false, -1, 0, TSiteWalkerCapabilities::Create(options), url))
            ++refused;
    }
    if (workspace.RowCount() == 0) {
        if (refused == 0)
            std::cerr << "skiffmark-cli: nothing to walk: give URLs or a session file with sites\n";
        else
            std::cerr << "skiffmark-cli: nothing to walk: no URL could be added\n";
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

    int result = interrupted ? kExitInterrupted : refused > 0 ? kExitFailure : kExitOk;
    if (!request.saveFile.empty() && !workspace.SaveSessionFile(request.saveFile))
        result = kExitFailure;
    for (const auto &item : request.exports) {
        exportProgress.Begin(item);
        if (!RunExport(workspace, ui, item))
            result = kExitFailure;
    }
    workspace.SetLogListener(nullptr);
    if (!log.Close()) {
        std::cerr << "skiffmark-cli: the log could not be written whole to " << request.logFile << '\n';
        result = kExitFailure;
    }
    return result;
}

} // namespace skiffmark::cli

namespace skiffmark::cli {

int RunImport(TSettings &settings, const std::vector<std::string> &arguments)
{
    constexpr const char *kImportUsage =
        "skiffmark-cli: usage: import FILE.txt [--save FILE.zolx] [--export KIND:FILE]... [--quiet]\n";
    std::string textFile;
    std::string saveFile;
    std::vector<TExport> exports;
    bool quiet = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string &argument = arguments[i];
        if (argument == "--quiet") {
            quiet = true;
        } else if (argument == "--save" && i + 1 < arguments.size()) {
            saveFile = arguments[++i];
        } else if (argument == "--export" && i + 1 < arguments.size()) {
            TExport item;
            if (!ParseExport(arguments[++i], item))
                return kExitUsage;
            if (item.kind.rfind("sites-", 0) != 0) {
                std::cerr << "skiffmark-cli: an import has sites but no found links: export sites-*\n";
                return kExitUsage;
            }
            exports.push_back(std::move(item));
        } else if (!argument.empty() && argument[0] != '-' && textFile.empty()) {
            textFile = argument;
        } else {
            std::cerr << kImportUsage;
            return kExitUsage;
        }
    }
    if (textFile.empty() || (saveFile.empty() && exports.empty())) {
        std::cerr << kImportUsage;
        return kExitUsage;
    }
    TExportProgress exportProgress(quiet);
    TGuiLoop loop;
    TCliUserInterface ui(std::cerr);
    TWorkspace workspace(*settings.options, ui, loop, loop);
    workspace.SetStatusBarListener([&](const TStatusBar &bar) { exportProgress.Show(workspace, bar); });
    if (!workspace.ImportSitesFromText(textFile))
        return kExitFailure;
    const bool complete = ui.ErrorsShown() == 0 && !ui.IncompleteImport();
    if (!saveFile.empty()) {
        if (!workspace.SaveSessionFile(saveFile))
            return kExitFailure;
        std::cerr << "skiffmark-cli: " << workspace.RowCount() << " site(s) saved to " << saveFile << '\n';
    }
    for (const auto &item : exports) {
        exportProgress.Begin(item);
        if (!RunExport(workspace, ui, item))
            return kExitFailure;
    }
    return complete ? kExitOk : kExitFailure;
}

} // namespace skiffmark::cli
