// Exports of a large result list to every format: seconds, file size and the
// peak memory the export itself adds on top of the loaded session.
//   bench_export [RESULTS]     (default 1000000)
#include "core/config/Options.h"
#include "core/config/StartupLists.h"
#include "core/platform/GuiLoop.h"
#include "core/platform/Hive.h"
#include "core/platform/SecretStore.h"
#include "core/workspace/Workspace.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

using namespace skiffmark;

namespace {

// Stands in for the user: every task dialog is answered OK, file choices and site edits are
// declined, and only the size of the last clipboard text is kept. `Measure` reports that size for
// the clipboard export.
class TSilentUI final : public TUserInterface {
public:
    TDialogAnswer ShowTaskDialog(const TTaskDialog &) override { return {kAnswerOK, true}; }
    std::optional<std::string> ChooseFile(const TFileChoice &) override { return std::nullopt; }
    bool EditSiteSettings(TSiteDialog &) override { return false; }
    void OpenOptionsDialog(const std::string &) override {}
    bool SetClipboardText(const std::string &text) override
    {
        clipboardBytes = text.size();
        return true;
    }
    std::optional<std::string> ClipboardText() override { return std::nullopt; }
    bool OpenAddress(const std::string &) override { return false; }
    std::size_t clipboardBytes = 0;
};

// Resident set in KiB, from /proc/self/status.
long ResidentKiB()
{
    // `std::stol` skips the blanks after "VmRSS:" and stops at the unit. The result is -1 when
    // /proc gives no such line.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

// Runs one export in a child process, so that the child's peak resident set,
// less what it inherited, is what the export alone needed.
void Measure(const char *name, const std::string &path, const std::function<bool()> &run, const TSilentUI &ui)
{
    // Flushing before the fork keeps buffered output from being printed twice, once by each
    // process.
    std::fflush(stdout);
    // Measured just before the fork. The child starts with these pages, and its peak includes
    // them, so they are subtracted.
    const long inherited = ResidentKiB();
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    // The child runs the export and prints the name and size without a newline; the parent
    // finishes the line with the time and the peak. `_exit` skips the destructors of the copied
    // workspace.
    if (child == 0) {
        const bool ok = run();
        std::error_code error;
        const auto size = path.empty() ? ui.clipboardBytes : std::filesystem::file_size(path, error);
        std::printf("%-34s %9.1f MB", name, static_cast<double>(size) / 1e6);
        std::fflush(stdout);
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    rusage usage{};
    // `wait4` reports the child's resource usage. On Linux `ru_maxrss` is in KiB, the same unit as
    // `inherited`, hence the division by 1024. The seconds include the fork and the child's
    // printing.
    wait4(child, &status, 0, &usage);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf(" %8.2f s %+9.1f MB peak%s\n", seconds, static_cast<double>(usage.ru_maxrss - inherited) / 1024.0,
                WIFEXITED(status) && WEXITSTATUS(status) == 0 ? "" : "  FAILED");
    // Each output file is removed after it is measured, so the next export does not start with it
    // on disk.
    if (!path.empty())
        std::filesystem::remove(path);
}

}  // namespace

int main(int argc, char **argv)
{
    const int results = argc > 1 ? std::stoi(argv[1]) : 1'000'000;
    auto hive = THive::OpenInMemory();
    TMemorySecretStore secrets;
    TOptions options(*hive, secrets, TOptionEnvironment(), StandardListHooks(*hive));
    TGuiLoop loop;
    TSilentUI ui;
    TWorkspace workspace(options, ui, loop, loop);
    // One hundred sites, matching the i % 100 site numbers in the links below.
    for (int site = 0; site < 100; ++site)
        workspace.SiteList().InsertSite(false, true, false, -1, 0, TSiteWalkerCapabilities::Create(options),
                                        "http://www.site" + std::to_string(site) + ".example/");
    // Links of several kinds, each found on one or two pages.
    const char *const kinds[] = {"http://www.site%d.example/dir/page%d.html", "https://cdn%d.example/img/i%d.png",
                                 "ftp://files%d.example/pub/a%d.zip", "mailto:user%d@mail%d.example"};
    const std::int32_t categories[] = {1, 20, 40, 9};
    char link[128];
    const long loadStart = ResidentKiB();
    for (int i = 0; i < results; ++i) {
        const int kind = i % 4;
        std::snprintf(link, sizeof link, kinds[kind], i % 100, i);
        const std::string page =
            "http://www.site" + std::to_string(i % 100) + ".example/p" + std::to_string(i / 7) + ".html";
        workspace.AddFoundItem(link, page, categories[kind]);
        if (i % 3 == 0)
            workspace.AddFoundItem(link, page + "?again", categories[kind]);
    }
    std::printf("%d results loaded: %+.1f MB resident\n\n", results,
                static_cast<double>(ResidentKiB() - loadStart) / 1024.0);

    const std::string folder = std::filesystem::temp_directory_path() / ("skiffmark-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    // Every export path lies inside the per-process temporary folder, which is removed at the end.
    const auto file = [&](const char *name) { return folder + "/" + name; };

    Measure(
        "URLs as text", file("urls.txt"), [&] { return workspace.Exporter().ExportResultsAsText(file("urls.txt")); },
        ui);
    Measure(
        "URLs to the clipboard", {}, [&] { return workspace.Exporter().ExportResultsToClipboard(); }, ui);
    Measure(
        "URLs as XML", file("urls.xml"), [&] { return workspace.Exporter().ExportResultsAsXML(file("urls.xml")); }, ui);
    Measure(
        "URLs as simple .xls", file("simple.xls"),
        [&] { return workspace.Exporter().ExportResultsAsSimpleXLS(file("simple.xls")); }, ui);
    const char *const reports[] = {
        "simple", "complete", "detailed", "extended", "complete by protocol", "extended by protocol"};
    // The report number passed to the export is also the index of its label, so label and argument
    // stay paired. The .xls reports use numbers 1 to 5 and the HTML reports 0 to 3.
    for (int report = 1; report <= 5; ++report) {
        const std::string name = std::string(".xls report ") + reports[report];
        Measure(
            name.c_str(), file("report.xls"),
            [&] { return workspace.Exporter().ExportResultsAsXLS(report, file("report.xls")); }, ui);
    }
    for (int report = 0; report <= 3; ++report) {
        const std::string name = std::string("HTML report ") + reports[report];
        Measure(
            name.c_str(), file("report.htm"),
            [&] { return workspace.Exporter().ExportResultsAsHTF(report, 0, file("report.htm")); }, ui);
    }
    std::filesystem::remove_all(folder);
    return 0;
}
