// A walk of the hostile web: it must end by itself, with bounded memory,
// an error logged for every broken page and the site's final status.
#include "core/crawl/CookieJar.h"
#include "core/crawl/SiteStatus.h"
#include "support/HostileWeb.h"
#include "support/WalkHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

using namespace skiffmark;
using namespace skiffmark::test;

namespace {

// The sanitizers keep freed memory aside and pad every block.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr long kPeakBoundMegabytes = 2048;
#else
constexpr long kPeakBoundMegabytes = 512;
#endif

long PeakResidentMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

TEST(HostileWebTest, WalkEndsByItselfWithBoundedMemoryAndEveryErrorLogged)
{
    THostileWeb web;
    TWalkHarness harness;
    harness.clock = &web.Clock();
    harness.Set("AgentReadTimeOut", std::int32_t{1000});
    harness.Set("AgentRetry", std::int32_t{1});
    harness.Set("WalkerDefaultMaxPage", std::int32_t{120});
    harness.Set("WalkerDefaultDepthPage", std::int32_t{6});
    harness.Set("WalkerDefaultDepthSite", std::int32_t{0});
    harness.Set("ScannerMaxSize", std::int32_t{8192});  // the page of 100 000 links is read
    TRecordingHost host;
    const auto site = harness.MakeSite(web.URL("/"));
    const auto elapsed = harness.Walk(site, host, std::chrono::seconds(240));

    EXPECT_EQ(site->Status, kStatusTerminated);
    EXPECT_EQ(site->Walker(), nullptr);
    EXPECT_LE(site->PagesVisited, 120);
    for (const auto &path : THostileWeb::BrokenPaths()) {
        const std::string url = web.URL(path);
        const bool logged = std::any_of(host.log.begin(), host.log.end(), [&](const std::string &line) {
            return line.rfind(url, 0) == 0 &&
                   (line.find(" : error ") != std::string::npos || line.find(" : aborted ") != std::string::npos);
        });
        EXPECT_TRUE(logged) << "no error logged for " << path;
    }
    EXPECT_TRUE(host.Row(web.URL("/sink/99999.html")));
    const auto cookies = std::count_if(host.log.begin(), host.log.end(), [](const std::string &line) {
        return line.find(" : storing a cookie ") != std::string::npos;
    });
    EXPECT_GT(cookies, 0);
    // Stored from the header request, then refreshed by the source request.
    EXPECT_LE(cookies, 2 * static_cast<long>(TCookieJar::kMaxCookies));
    const auto refusals = std::count_if(host.log.begin(), host.log.end(), [](const std::string &line) {
        return line.find("CookieLimit") != std::string::npos;
    });
    EXPECT_EQ(refusals, 1);
    // Traps are cut by the page count and the depth (a page is a HEAD and a GET).
    const auto requests = web.RequestCounts();
    auto count = [&](const std::string &path) { return requests.count(path) ? requests.at(path) : 0; };
    EXPECT_LE(count("/calendar"), 2 * 120);
    EXPECT_LE(count("/sid/page"), 2 * 120);
    EXPECT_FALSE(requests.count("/deep/a/a/a/a/a/a/a/"));
    const long peak = PeakResidentMegabytes();
    EXPECT_LT(peak, kPeakBoundMegabytes);
    std::printf("hostile walk: %lld ms, %d pages, longest page %d ms, peak resident %ld MB, %zu log lines\n",
                static_cast<long long>(elapsed.count()), static_cast<int>(site->PagesVisited),
                static_cast<int>(site->MaxTime), peak, host.log.size());
}

}  // namespace
