// Page analysis over a folder of real pages: MB/s of HTML and links found per
// second, with the default options, then with the modern link sources on
// (srcset, <source>, <video poster>, <link href>, CSS url()).
//   bench_page_analysis [FOLDER]   (default: the Python documentation, when installed)
#include "core/config/Options.h"
#include "core/config/StartupLists.h"
#include "core/crawl/PageAnalysis.h"
#include "core/platform/Hive.h"
#include "core/platform/SecretStore.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace skiffmark;

namespace {

// Event sink that never asks the analysis to stop and ignores every event except LinkFound, which
// it counts once per call, so the count is every link the analysis reports during one pass.
struct TCountingEvents final : TPageAnalysisEvents {
    std::size_t links = 0;
    bool StopRequested() const override { return false; }
    void RulesApplied(bool, bool) override {}
    void StepBegins(int) override {}
    void LinkFound(const std::string &) override { ++links; }
    void RuleGaveUp(const TRuleGaveUp &) override {}
};

// Recursively collects regular files whose extension is exactly ".html" or ".htm" (the comparison
// is case-sensitive, so ".HTML" is skipped) and reads each one whole in binary mode. All pages are
// in memory before any timing starts, so disk reads are not part of the figures.
std::vector<std::string> ReadPages(const std::filesystem::path &folder)
{
    std::vector<std::string> pages;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(folder)) {
        const auto extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".html" && extension != ".htm"))
            continue;
        std::ifstream file(entry.path(), std::ios::binary);
        std::ostringstream content;
        content << file.rdbuf();
        pages.push_back(content.str());
    }
    return pages;
}

}  // namespace

int main(int argc, char **argv)
{
    // Without an argument the Python 3.11 HTML documentation folder is used; any path that is not
    // a directory ends the run with exit status 2 before any option store is built.
    const std::filesystem::path folder = argc > 1 ? argv[1] : "/usr/share/doc/python3.11/html";
    if (!std::filesystem::is_directory(folder)) {
        std::fprintf(stderr,
                     "usage: %s FOLDER  (a folder of .html pages; scripts/deps.sh --bench installs the "
                     "Python documentation)\n",
                     argv[0]);
        return 2;
    }
    // The options are built over an in-memory hive, and the walker settings are created from them
    // once and reused by both passes.
    auto hive = THive::OpenInMemory();
    TMemorySecretStore secrets;
    TOptions options(*hive, secrets, TOptionEnvironment(), StandardListHooks(*hive));
    TSiteWalkerCapabilities settings = TSiteWalkerCapabilities::Create(options);

    const std::vector<std::string> pages = ReadPages(folder);
    // The total size of all pages is the numerator of the MB/s figure; it is computed once and
    // shared by both passes.
    std::size_t bytes = 0;
    for (const auto &page : pages)
        bytes += page.size();
    std::printf("pages            %zu\n", pages.size());
    std::printf("HTML             %.1f MB\n", static_cast<double>(bytes) / 1e6);
    // The two passes run over the same pages in the same order; ModernLinkSources is the only
    // setting that differs between them.
    for (const bool modern : {false, true}) {
        settings.ModernLinkSources = modern;
        // A fresh sink for each pass keeps the link count of one pass separate from the other's.
        TCountingEvents events;
        const auto start = std::chrono::steady_clock::now();
        for (const auto &page : pages) {
            // Each page is copied into a new string inside the timed loop, so every analysis
            // starts from the text as read, and the cost of the copy is included in the timing.
            std::string source = page;
            TPageVerdict verdict;
            AnalysePageText(source, settings, 0, verdict, events);
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("modern sources   %s\n", modern ? "on" : "off");
        std::printf("  time           %.3f s\n", seconds);
        // Throughput is total bytes over wall seconds; for example, 50 000 000 bytes in 2.0 s
        // prints 25.0 MB/s.
        std::printf("  throughput     %.1f MB/s\n", static_cast<double>(bytes) / 1e6 / seconds);
        std::printf("  links found    %zu (%.0f per second)\n", events.links,
                    static_cast<double>(events.links) / seconds);
        // The per-page time is the mean over all pages; for example, 2.0 s over 1000 pages prints
        // 2.00 ms.
        std::printf("  per page       %.2f ms\n", seconds * 1000.0 / static_cast<double>(pages.size()));
    }
    return 0;
}
