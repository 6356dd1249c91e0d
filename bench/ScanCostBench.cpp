// What the analysis of one page costs on the pages built to make tag scans
// slow or greedy: CPU seconds per MB and peak memory per MB of page, each case
// in a process of its own so that one case's memory does not hide another's.
//   bench_scan_cost [MB...]   (default: 1 4 16)
// The pages:
//   nul-a, nul-img, nul-meta  "<a x" (or "<img x", "<meta x") and a NUL byte
//                             repeated, then blanks, then "><a href="last.html">"
//   open-a                    "<a " repeated, then ">" (run at twice the size too)
#include "core/config/Options.h"
#include "core/config/StartupLists.h"
#include "core/crawl/PageAnalysis.h"
#include "core/platform/Hive.h"
#include "core/platform/SecretStore.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

using namespace skiffmark;

namespace {

struct TCountingEvents final : TPageAnalysisEvents {
    std::size_t links = 0;
    bool StopRequested() const override { return false; }
    void RulesApplied(bool, bool) override {}
    void StepBegins(int) override {}
    void LinkFound(const std::string &) override { ++links; }
    void RuleGaveUp(const TRuleGaveUp &) override {}
};

constexpr std::size_t kMegabyte = 1u << 20;

std::string NulPage(const std::string &opening, std::size_t bytes)
{
    const std::string unit = opening + " x" + std::string(1, '\0');
    const std::string tail = "><a href=\"last.html\">";
    std::string page;
    page.reserve(bytes + unit.size() + tail.size());
    while (page.size() + unit.size() + tail.size() < bytes * 9 / 10)
        page += unit;
    page.append(bytes - tail.size() - page.size(), ' ');
    page += tail;
    return page;
}

std::string OpenPage(std::size_t bytes)
{
    std::string page;
    page.reserve(bytes + 1);
    while (page.size() + 3 < bytes)
        page += "<a ";
    page += ">";
    return page;
}

double CpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// In a child process: builds the page, analyses it with the default settings
// and the steady clock, and writes the CPU time of the analysis and the links
// found into the pipe.
void RunCase(const std::string &shape, std::size_t bytes, int pipeOut)
{
    auto hive = THive::OpenInMemory();
    TMemorySecretStore secrets;
    TOptions options(*hive, secrets, TOptionEnvironment(), StandardListHooks(*hive));
    TSiteWalkerCapabilities settings = TSiteWalkerCapabilities::Create(options);
    settings.ScannerPreClean = false;  // the scans alone, not the decoding passes before them
    std::string page;
    if (shape == "open-a")
        page = OpenPage(bytes);
    else
        page = NulPage(shape == "nul-a" ? "<a" : shape == "nul-img" ? "<img" : "<meta", bytes);
    TCountingEvents events;
    TPageVerdict verdict;
    const double start = CpuSeconds();
    AnalysePageText(page, settings, 0, verdict, events);
    const double seconds = CpuSeconds() - start;
    char line[128];
    const int length = std::snprintf(line, sizeof(line), "%.3f %zu\n", seconds, events.links);
    if (write(pipeOut, line, static_cast<std::size_t>(length)) != length)
        std::_Exit(3);
}

}  // namespace

int main(int argc, char **argv)
{
    std::vector<std::size_t> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(static_cast<std::size_t>(std::strtoul(argv[i], nullptr, 10)));
    if (sizes.empty())
        sizes = {1, 4, 16};
    std::printf("%-9s %6s %10s %10s %12s %10s %7s\n", "page", "MB", "CPU s", "CPU s/MB", "peak MB", "peak/page",
                "links");
    for (const std::string shape : {"nul-a", "nul-img", "nul-meta", "open-a"}) {
        std::vector<std::size_t> shapeSizes = sizes;
        if (shape == "open-a")
            shapeSizes.push_back(sizes.back() * 2);
        for (const std::size_t megabytes : shapeSizes) {
            int channel[2];
            if (pipe(channel) != 0)
                return 1;
            std::fflush(stdout);
            const pid_t child = fork();
            if (child == 0) {
                close(channel[0]);
                RunCase(shape, megabytes * kMegabyte, channel[1]);
                std::_Exit(0);
            }
            close(channel[1]);
            char buffer[128] = {};
            const ssize_t got = read(channel[0], buffer, sizeof(buffer) - 1);
            close(channel[0]);
            int status = 0;
            rusage usage{};
            wait4(child, &status, 0, &usage);
            double seconds = 0;
            std::size_t links = 0;
            if (got <= 0 || std::sscanf(buffer, "%lf %zu", &seconds, &links) != 2) {
                std::printf("%-9s %6zu  failed (status %d)\n", shape.c_str(), megabytes, status);
                continue;
            }
            const double peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
            std::printf("%-9s %6zu %10.3f %10.4f %12.1f %10.1f %7zu\n", shape.c_str(), megabytes, seconds,
                        seconds / static_cast<double>(megabytes), peakMegabytes,
                        peakMegabytes / static_cast<double>(megabytes), links);
        }
    }
    return 0;
}
