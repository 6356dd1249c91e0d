// The result store at the sizes of a long run: the cost of one more result
// as the store grows to a million rows, the memory a million results take
// with their source pages, and the GUI thread's cost of one page's hand-over.
//   bench_result_store
#include "core/platform/ProcessInfo.h"
#include "core/results/ResultStore.h"
#include "core/text/TextHash.h"

#include <chrono>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

using namespace skiffmark;

namespace {

using TClock = std::chrono::steady_clock;

// Links and pages shaped like those of a documentation site.
std::string Link(std::size_t n)
{
    return "http://127.0.0.1:" + std::to_string(21000 + n % 50) + "/library/module" + std::to_string(n / 7) +
           ".html#section-" + std::to_string(n % 7);
}

std::string Page(std::size_t n)
{
    return "http://127.0.0.1:" + std::to_string(21000 + n % 50) + "/library/page" + std::to_string(n) + ".html";
}

constexpr std::size_t kPages = 26500;  // fifty sites of 530 pages
constexpr std::size_t kSourcesPerResult = 3;

// Adds results until the store holds rows, each found on a few pages.
void FillTo(TResultStore &store, std::size_t rows, std::size_t &next)
{
    while (store.Count() < rows) {
        const std::string link = Link(next);
        for (std::size_t k = 0; k < kSourcesPerResult; ++k)
            store.AddFoundItem(link, Page((next * 31 + k * 977) % kPages), 1);
        ++next;
    }
}

double NanosecondsPerAdd(TResultStore &store, std::size_t &next)
{
    constexpr std::size_t kSample = 20000;
    std::vector<std::string> links;
    std::vector<std::string> pages;
    for (std::size_t i = 0; i < kSample; ++i) {
        links.push_back(Link(next + i));
        pages.push_back(Page((next + i) % kPages));
    }
    next += kSample;
    const auto start = TClock::now();
    for (std::size_t i = 0; i < kSample; ++i)
        store.AddFoundItem(links[i], pages[i], 1);
    return std::chrono::duration<double, std::nano>(TClock::now() - start).count() / kSample;
}

}  // namespace

int main()
{
    std::printf("cost of one more result (a new row) as the store grows:\n");
    {
        TResultStore store;
        std::size_t next = 0;
        for (const std::size_t rows : {1000u, 10000u, 100000u, 1000000u}) {
            FillTo(store, rows, next);
            std::printf("  at %8zu rows   %6.0f ns\n", rows, NanosecondsPerAdd(store, next));
        }
    }

    const double before = static_cast<double>(ProcessResidentBytes());
    TResultStore store;
    std::size_t next = 0;
    FillTo(store, 1000000, next);
    const double after = static_cast<double>(ProcessResidentBytes());
    std::printf("\none million results, %zu sources each, %zu pages:\n", kSourcesPerResult, store.PageCount());
    std::printf("  store            %.1f MB (%.0f bytes a result)\n", static_cast<double>(store.MemoryBytes()) / 1e6,
                static_cast<double>(store.MemoryBytes()) / 1e6);
    std::printf("  resident growth  %.1f MB (%.0f bytes a result)\n", (after - before) / 1e6, (after - before) / 1e6);
    std::printf("  peak resident    %.1f MB in all\n", static_cast<double>(ProcessPeakResidentBytes()) / 1e6);

    // A page of 240 links into that store: three in four already known.
    constexpr int kBatches = 2000;
    std::deque<std::string> texts;
    std::vector<TFoundItems> batches(kBatches);
    std::vector<std::string> pageURLs(kBatches);
    for (int b = 0; b < kBatches; ++b) {
        pageURLs[static_cast<std::size_t>(b)] = Page(static_cast<std::size_t>(b) % kPages);
        TFoundItems &batch = batches[static_cast<std::size_t>(b)];
        batch.pageURL = pageURLs[static_cast<std::size_t>(b)];
        batch.pageHash = HashText(batch.pageURL);
        for (int i = 0; i < 240; ++i) {
            const std::size_t n = i % 4 == 0 ? next++ : static_cast<std::size_t>(b * 240 + i) % 1000000;
            texts.push_back(Link(n));
            batch.items.push_back({texts.back(), HashText(texts.back()), 1});
        }
    }
    std::vector<std::uint32_t> made;
    const auto start = TClock::now();
    for (const auto &batch : batches) {
        made.clear();
        store.AddFoundItems(batch, made);
    }
    const double perPage = std::chrono::duration<double, std::micro>(TClock::now() - start).count() / kBatches;
    std::printf("\nhand-over of one page of 240 links on the GUI thread: %.1f us (store of %zu rows)\n", perPage,
                store.Count());
    return 0;
}
