// Cost of rule matching with compiled patterns cached, of one compilation,
// and of collecting the anchors of a large page.
#include "core/regex/CollectMatches.h"
#include "core/regex/Regex.h"
#include "core/rules/RuleLists.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace skiffmark;

namespace {

std::vector<std::string> SampleURLs(int count)
{
    std::vector<std::string> urls;
    urls.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        urls.push_back("http://www.site" + std::to_string(i % 977) + ".example/dir" + std::to_string(i % 31) + "/page" +
                       std::to_string(i) + ".html?session=" + std::to_string(i * 7));
    return urls;
}

// The built-in rules and the URL list are set up before the timed loop, so only the Matches calls
// are measured.
void BlackListOn100000URLs(benchmark::State &state)
{
    BuildBuiltInRules();
    const auto urls = SampleURLs(100000);
    const TManagedRegEx &blackList = RuleList(TRuleListId::BlackList);
    // The match count is fed to DoNotOptimize so that the calls to Matches cannot be removed as
    // unused.
    std::size_t matched = 0;
    for (auto _ : state) {
        for (const auto &url : urls)
            matched += Matches(url, blackList) ? 1 : 0;
    }
    benchmark::DoNotOptimize(matched);
    // Items are counted as URLs, so the reported rate is URLs per second rather than passes over
    // the list.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 100000);
    // An iteration-invariant rate of 100000 gives URLs per second; inverting it yields the time
    // taken by each URL.
    state.counters["ns_per_url"] =
        benchmark::Counter(100000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BlackListOn100000URLs)->Unit(benchmark::kMillisecond);

void OneCompilation(benchmark::State &state)
{
    // The serial makes every pattern text distinct, so each iteration pays for one full
    // compilation.
    std::uint64_t serial = 0;
    for (auto _ : state) {
        // A new text each time: the cache cannot answer.
        const std::string pattern = "(?ig)\\.webrankinfo" + std::to_string(serial++) + "\\.";
        benchmark::DoNotOptimize(TRegex::TryCompile(pattern));
    }
}
BENCHMARK(OneCompilation)->Unit(benchmark::kMicrosecond);

// Each anchor sits in its own paragraph; its href cycles over 50 section folders and names a page
// by the anchor's index.
std::string PageWithAnchors(int anchors)
{
    std::string page = "<html><body>";
    for (int i = 0; i < anchors; ++i) {
        page += "<p>Item " + std::to_string(i) + " <a href=\"/section" + std::to_string(i % 50) + "/page" +
                std::to_string(i) + ".html\" class=\"link\">text</a></p>\n";
    }
    return page + "</body></html>";
}

void AnchorsOf5MBPage(benchmark::State &state)
{
    // The 100000 anchors are padded with HTML comments until the page is at least 5 MiB (5 × 1024
    // × 1024 bytes); the padding adds no anchors.
    std::string page = PageWithAnchors(100000);
    while (page.size() < 5 * 1024 * 1024)
        page += "<!-- filler -->";
    // Matches "<a" followed by one whitespace character, then one or more bytes that are neither
    // NUL nor '>' (0x3E), then '>'.
    const std::string pattern = R"((?i-g)(<a\s([\x01-\x3D]|[\x3F-\xFF])+>))";
    std::size_t found = 0;
    // The count is overwritten on each iteration, so the counter reports the anchors found by the
    // last one.
    for (auto _ : state)
        found = CollectMatches(pattern, page, 0).strings.size();
    // Bytes processed are iterations times the page size, so the report gives the scan rate per
    // second.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(page.size()));
    state.counters["anchors"] = static_cast<double>(found);
}
BENCHMARK(AnchorsOf5MBPage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
