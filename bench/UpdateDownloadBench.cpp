// The update's download of a large installer from a local https server:
// time, throughput and the peak resident memory it costs, for a few sizes.
//   bench_update_download [MIB...]   (default: 16 64 200)
#include "core/platform/ProcessInfo.h"
#include "core/update/Sha256.h"
#include "core/update/UpdateJobs.h"
#include "support/UpdateServer.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace skiffmark;

int main(int argc, char **argv)
{
    std::vector<int> sizes;
    // Each argument is read with atoi, so text that is not a number counts as 0 MiB.
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {16, 64, 200};
    std::printf("%-10s %10s %12s %16s %16s\n", "installer", "seconds", "MiB/s", "peak RSS (MiB)", "digest (ms)");
    for (const int mebibytes : sizes) {
        // Shifting by 20 turns mebibytes into bytes: 16 gives 16 << 20 = 16,777,216 bytes of 'x',
        // all held in memory during the download.
        const std::string installer(static_cast<std::size_t>(mebibytes) << 20, 'x');
        // The digest is timed apart from the download and printed in its own column.
        const auto hashStart = std::chrono::steady_clock::now();
        const std::string digest = Sha256Hex(installer);
        const double hashMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - hashStart).count();
        test::TUpdateServer server;
        server.Publish("R003", installer, "x");
        server.Start();
        TUpdateChecker checker(server.Settings());
        checker.Run();
        // A missing release ends the whole run with status 1 before any download is tried.
        if (!checker.Found()) {
            std::fprintf(stderr, "no release found: %s\n", checker.FailureText().c_str());
            return 1;
        }
        // The peak is a process-wide high-water mark that never falls, so each printed figure also
        // covers the installer string and every earlier, larger round.
        const std::uint64_t before = ProcessPeakResidentBytes();
        TUpdateDownloader downloader(server.Settings(), checker.Reading().release, kInstallSuffix);
        const auto start = std::chrono::steady_clock::now();
        downloader.Run();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (downloader.DownloadFailed()) {
            std::fprintf(stderr, "download failed: %s\n", downloader.FailureText().c_str());
            return 1;
        }
        // Throughput divides the size by the download time alone: 64 MiB in 0.5 s prints 128.0
        // MiB/s.
        std::printf("%6d MiB %10.2f %12.1f %16.1f %16.1f\n", mebibytes, seconds, mebibytes / seconds,
                    static_cast<double>(std::max(before, ProcessPeakResidentBytes())) / (1 << 20), hashMs);
        (void)digest;
    }
    return 0;
}
