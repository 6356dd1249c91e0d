// The streaming exports (CSV, JSON Lines, .xlsx) of a large result list:
// seconds, file size and the peak memory each export adds to the loaded
// results, for two list sizes, so that flat memory shows as the same figure.
//   bench_streaming_export [RESULTS]     (default 1000000; also a quarter of it)
#include "core/config/Options.h"
#include "core/config/StartupLists.h"
#include "core/export/CsvExport.h"
#include "core/export/JsonLinesExport.h"
#include "core/export/WorkbookLayout.h"
#include "core/export/XlsxWriter.h"
#include "core/platform/AtomicFile.h"
#include "core/platform/Hive.h"
#include "core/platform/SecretStore.h"
#include "core/results/ResultStore.h"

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

long ResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

// Links of several kinds, each found on one or two pages.
void Fill(TResultStore &results, int count)
{
    const char *const kinds[] = {"http://www.site%d.example/dir/page%d.html", "https://cdn%d.example/img/i%d.png",
                                 "ftp://files%d.example/pub/a%d.zip", "mailto:user%d@mail%d.example"};
    const std::int32_t categories[] = {1, 36, 55, 9};
    char link[128];
    for (int i = 0; i < count; ++i) {
        const int kind = i % 4;
        std::snprintf(link, sizeof link, kinds[kind], i % 100, i);
        const std::string page =
            "http://www.site" + std::to_string(i % 100) + ".example/p" + std::to_string(i / 7) + ".html";
        results.AddFoundItem(link, page, categories[kind]);
        if (i % 3 == 0)
            results.AddFoundItem(link, page + "?again", categories[kind]);
    }
}

// Runs one export in a child process: the child's peak resident set, less
// what it inherited, is what the export alone needed.
void Measure(const std::string &name, const std::string &path, const std::function<bool()> &run)
{
    std::fflush(stdout);
    const long inherited = ResidentKiB();
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        const bool ok = run();
        std::error_code error;
        const auto size = std::filesystem::file_size(path, error);
        std::printf("%-34s %9.1f MB", name.c_str(), static_cast<double>(size) / 1e6);
        std::fflush(stdout);
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf(" %8.2f s %+9.1f MB peak%s\n", seconds, static_cast<double>(usage.ru_maxrss - inherited) / 1024.0,
                WIFEXITED(status) && WEXITSTATUS(status) == 0 ? "" : "  FAILED");
    std::filesystem::remove(path);
}

bool Stream(const std::string &path, const std::function<void(const TTextSink &)> &write)
{
    TAtomicFileWriter file(path);
    write([&](std::string_view text) { file.Write(text); });
    return file.Commit() == TFileWriteResult::Ok;
}

void MeasureAll(int count, const std::string &folder)
{
    TResultStore results;
    const long before = ResidentKiB();
    Fill(results, count);
    std::printf("%d results loaded: %+.1f MB resident\n", count, static_cast<double>(ResidentKiB() - before) / 1024.0);
    const auto file = [&](const char *name) { return folder + "/" + name; };
    Measure("URLs as CSV", file("urls.csv"),
            [&] { return Stream(file("urls.csv"), [&](const TTextSink &sink) { WriteResultsCsv(results, sink); }); });
    Measure("URLs as JSON Lines", file("urls.jsonl"), [&] {
        return Stream(file("urls.jsonl"), [&](const TTextSink &sink) { WriteResultsJsonLines(results, sink); });
    });
    Measure("URLs as simple .xlsx", file("simple.xlsx"),
            [&] { return WriteXlsxWorkbook(file("simple.xlsx"), SimpleResultWorkbook(results, kXlsxSheetLimits)); });
    // The same sheet without hyperlinks: what the links (at most 65 530 a sheet) cost.
    Measure("URLs as simple .xlsx, no links", file("plain.xlsx"), [&] {
        auto sheets = SimpleResultWorkbook(results, kXlsxSheetLimits);
        for (auto &sheet : sheets)
            sheet.addressColumn = -1;
        return WriteXlsxWorkbook(file("plain.xlsx"), sheets);
    });
    const char *const reports[] = {
        "simple", "complete", "detailed", "extended", "complete by protocol", "extended by protocol"};
    for (int report : {2, 3, 5}) {
        Measure(std::string(".xlsx report ") + reports[report], file("report.xlsx"), [&] {
            return WriteXlsxWorkbook(file("report.xlsx"), ResultReportWorkbook(results, report, kXlsxSheetLimits));
        });
    }
    std::printf("\n");
}

}  // namespace

int main(int argc, char **argv)
{
    const int results = argc > 1 ? std::stoi(argv[1]) : 1'000'000;
    // The option store brings the catalogues the type column reads.
    auto hive = THive::OpenInMemory();
    TMemorySecretStore secrets;
    TOptions options(*hive, secrets, TOptionEnvironment(), StandardListHooks(*hive));
    const std::string folder = std::filesystem::temp_directory_path() / ("skiffmark-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    MeasureAll(results / 4, folder);
    MeasureAll(results, folder);
    std::filesystem::remove_all(folder);
    return 0;
}
