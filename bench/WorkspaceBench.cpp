// Costs of the session side: handing over found links, and writing and
// reading session files.
#include "core/config/Options.h"
#include "core/platform/Hive.h"
#include "core/platform/SecretStore.h"
#include "core/results/ResultStore.h"
#include "core/session/ZOLXManager.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

using namespace skiffmark;

namespace {

// Per-call cost while the store grows to a million distinct links.
void AddFoundItemDistinctLinks(benchmark::State &state)
{
    // Each iteration starts from an empty store, so the time covers the whole growth to the given
    // count, as well as the store's destruction.
    const auto links = static_cast<int>(state.range(0));
    for (auto _ : state) {
        TResultStore store;
        for (int i = 0; i < links; ++i)
            store.AddFoundItem("http://www.site" + std::to_string(i % 1000) + ".example/p" + std::to_string(i),
                               "http://www.site.example/page.html", 1);
        benchmark::DoNotOptimize(store.Count());
    }
    // One item is counted per added link over all iterations, which gives a per-link rate.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * links);
}
BENCHMARK(AddFoundItemDistinctLinks)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// One link found on a hundred thousand pages: its rows fill and follow one another.
void AddFoundItemOneLinkManyPages(benchmark::State &state)
{
    const auto pages = static_cast<int>(state.range(0));
    for (auto _ : state) {
        TResultStore store;
        for (int i = 0; i < pages; ++i)
            store.AddFoundItem("http://www.orvendel.example/", "http://www.site.example/page" + std::to_string(i), 1);
        benchmark::DoNotOptimize(store.Count());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * pages);
}
BENCHMARK(AddFoundItemOneLinkManyPages)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Ten thousand sites share one settings value, and the file name carries the process id so that
// runs at the same time do not clash.
struct TSessionFixture {
    TSessionFixture()
        : hive(THive::OpenInMemory()), options(*hive, secrets, TOptionEnvironment()),
          path((std::filesystem::temp_directory_path() / ("skiffmark-bench-" + std::to_string(getpid()) + ".zolx"))
                   .string())
    {
        const TSiteWalkerCapabilities settings = TSiteWalkerCapabilities::Create(options);
        for (int i = 0; i < 10000; ++i)
            sites.push_back({"http://www.site" + std::to_string(i) + ".example/start.html", settings});
    }
    // The session file is deleted when the fixture goes out of scope.
    ~TSessionFixture() { std::filesystem::remove(path); }

    std::unique_ptr<THive> hive;
    TMemorySecretStore secrets;
    TOptions options;
    std::string path;
    std::vector<TSessionSite> sites;
};

void WriteSessionOf10000Sites(benchmark::State &state)
{
    TSessionFixture fixture;
    for (auto _ : state) {
        TZOLXFileManager writer;
        // Every iteration writes to the same path; DoNotOptimize keeps the call's result in use.
        benchmark::DoNotOptimize(writer.SaveToFile(fixture.path, fixture.sites, true, fixture.options));
    }
    // The counter reports the size of the file left by the last write.
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(fixture.path));
}
BENCHMARK(WriteSessionOf10000Sites)->Unit(benchmark::kMillisecond);

void ReadSessionOf10000Sites(benchmark::State &state)
{
    TSessionFixture fixture;
    TZOLXFileManager writer;
    // The file is written once, before timing, so the loop measures only reading and loading.
    writer.SaveToFile(fixture.path, fixture.sites, true, fixture.options);
    std::size_t read = 0;
    for (auto _ : state) {
        TZOLXFileManager reader;
        reader.ReadFile(fixture.path);
        // The count is reset each round, so the counter shows the sites of one load, 10000 when
        // every site comes back.
        read = 0;
        reader.LoadSession(true, fixture.options,
                           [&](const std::string &, const TSiteWalkerCapabilities &, int, bool) { ++read; });
    }
    state.counters["sites"] = static_cast<double>(read);
}
BENCHMARK(ReadSessionOf10000Sites)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
