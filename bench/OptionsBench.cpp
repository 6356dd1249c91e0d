// Start-up cost of the option store on an empty and on a filled hive, and
// the cost of one option lookup.
#include "core/config/Options.h"
#include "core/i18n/Messages.h"
#include "core/platform/Hive.h"
#include "core/platform/SecretStore.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

using namespace skiffmark;

namespace {

std::string TemporaryHivePath()
{
    // The process id in the name keeps concurrent runs from sharing one file.
    return (std::filesystem::temp_directory_path() / ("skiffmark-bench-" + std::to_string(getpid()) + ".sqlite"))
        .string();
}

void FirstStart(benchmark::State &state)
{
    const std::string path = TemporaryHivePath();
    TMemorySecretStore secrets;
    for (auto _ : state) {
        // Removing the file before each open makes every iteration a start on a fresh database.
        std::filesystem::remove(path);
        auto hive = THive::Open(path);
        TOptions options(*hive, secrets, TOptionEnvironment());
        benchmark::DoNotOptimize(options.Integer("ThreadsMax"));
    }
    std::filesystem::remove(path);
}
BENCHMARK(FirstStart)->Unit(benchmark::kMillisecond);

void LaterStart(benchmark::State &state)
{
    const std::string path = TemporaryHivePath();
    TMemorySecretStore secrets;
    // Removes any file left behind, then builds and closes the store once before timing, so each
    // timed iteration opens a file that is already filled.
    std::filesystem::remove(path);
    {
        auto hive = THive::Open(path);
        TOptions options(*hive, secrets, TOptionEnvironment());
    }
    for (auto _ : state) {
        auto hive = THive::Open(path);
        TOptions options(*hive, secrets, TOptionEnvironment());
        benchmark::DoNotOptimize(options.Integer("ThreadsMax"));
    }
    std::filesystem::remove(path);
}
BENCHMARK(LaterStart)->Unit(benchmark::kMillisecond);

void OptionLookup(benchmark::State &state)
{
    auto hive = THive::OpenInMemory();
    TMemorySecretStore secrets;
    TOptions options(*hive, secrets, TOptionEnvironment());
    // Times one Boolean lookup on a store that already exists. Building the store is outside the
    // loop.
    for (auto _ : state)
        benchmark::DoNotOptimize(options.Boolean("agenthandlessl"));
}
BENCHMARK(OptionLookup);

void MessageLookup(benchmark::State &state)
{
    // No option store or hive is built, so only the message lookup is timed.
    for (auto _ : state)
        benchmark::DoNotOptimize(MessageText(3121, kLanguageFrench));
}
BENCHMARK(MessageLookup);

}  // namespace

BENCHMARK_MAIN();
