// One site walked end to end with pauses off: pages per second, CPU seconds
// per 1000 pages and peak memory.
//   bench_walk [URL] [MAX_PAGES]
// Without a URL, a site of generated pages is served on 127.0.0.1.
#include "core/config/Options.h"
#include "core/config/StartupLists.h"
#include "core/crawl/SiteItem.h"
#include "core/crawl/SiteWalker.h"
#include "core/crawl/WalkerHost.h"
#include "core/platform/GuiLoop.h"
#include "core/platform/Hive.h"
#include "core/platform/ProcessInfo.h"
#include "core/platform/SecretStore.h"

#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <unordered_map>

using namespace skiffmark;

namespace {

// A host that only counts: it tallies log lines and distinct found items, and turns down every
// site the walker offers.
class TCountingHost final : public TWalkerHost {
public:
    TGuiSync &GuiSync() override { return loop; }
    void AppendLog(const std::vector<std::string> &lines) override { logLines += lines.size(); }
    // Returning false declines each new site, so the walk stays on the start address.
    bool InsertSite(const std::string &, std::uint8_t, const TSiteWalkerCapabilities &) override { return false; }
    void AddFoundItems(const TFoundItems &found, std::vector<std::uint32_t> &madeRows) override
    {
        // An item's index goes into madeRows only the first time its text is seen; repeats just
        // raise its count, so results.size() is the number of distinct items.
        for (std::size_t i = 0; i < found.items.size(); ++i) {
            if (++results[std::string(found.items[i].item)] == 1)
                madeRows.push_back(static_cast<std::uint32_t>(i));
        }
    }
    TGuiLoop loop;
    std::size_t logLines = 0;
    std::unordered_map<std::string, int> results;
};

// Page n links to its ten children and back to the index, with some text.
std::string GeneratedPage(int number, int pages)
{
    std::string body = "<html><head><title>Page " + std::to_string(number) + "</title></head><body>\n";
    // Children of page n are 10n+1 to 10n+10, kept below pages: page 0 links 1 to 10, and with
    // 3000 pages page 299 links only 2991 to 2999, while page 300 and later link no child.
    for (int child = number * 10 + 1; child <= number * 10 + 10 && child < pages; ++child)
        body += "<p><a href=\"/p" + std::to_string(child) + ".html\">page " + std::to_string(child) + "</a></p>\n";
    // Every page also carries a link home, an image and a mailto link, so those kinds of link
    // appear on each page.
    body += "<a href=\"/\">home</a> <img src=\"/img/logo.png\"> <a href=\"mailto:web@site.example\">mail</a>\n";
    for (int i = 0; i < 40; ++i)
        body += "<p>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor.</p>\n";
    return body + "</body></html>\n";
}

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // User and system time of the whole process, adding seconds and microseconds separately; the
    // local server's thread is counted too.
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char **argv)
{
    std::string url = argc > 1 ? argv[1] : "";
    // The page count both caps the walk and sizes the generated site; stoi throws if the argument
    // is not a number.
    const int maxPages = argc > 2 ? std::stoi(argv[2]) : 3000;

    httplib::Server server;
    std::thread serving;
    if (url.empty()) {
        // The capture group holds the page number, so "/p42.html" serves page 42 of the generated
        // tree.
        server.Get(R"(/p(\d+)\.html)", [maxPages](const httplib::Request &request, httplib::Response &response) {
            response.set_content(GeneratedPage(std::stoi(request.matches[1]), maxPages), "text/html");
        });
        server.Get("/", [maxPages](const httplib::Request &, httplib::Response &response) {
            response.set_content(GeneratedPage(0, maxPages), "text/html");
        });
        // Replies leave at once instead of waiting for delayed acknowledgements.
        server.set_socket_options([](int socket) {
            int yes = 1;
            setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
            setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
        });
        // A free port is picked first and listening then runs on its own thread; the loop below
        // waits until the server runs, so the walker never connects too early.
        const int port = server.bind_to_any_port("127.0.0.1");
        serving = std::thread([&] { server.listen_after_bind(); });
        while (!server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        url = "http://127.0.0.1:" + std::to_string(port) + "/";
    }

    auto hive = THive::OpenInMemory();
    TMemorySecretStore secrets;
    TOptions options(*hive, secrets, TOptionEnvironment(), StandardListHooks(*hive));
    options.SetParameter("AgentSpeedFactor", std::int32_t{0});
    options.SetParameter("AgentAdaptativeUse", false);
    // A depth of 0 keeps the walker from reporting any other site.
    options.SetParameter("WalkerDefaultDepthSite", std::int32_t{0});  // never report another site
    options.SetParameter("WalkerDefaultMaxPage", std::int32_t{maxPages});
    options.SetParameter("WalkerDefaultDepthPage", std::int32_t{20});
    options.SetParameter("ScannerLimitSize", false);
    options.SetParameter("LoggingVerbose", std::int32_t{1});

    TCountingHost host;
    auto site = MakeSiteItem(url, 0, TSiteWalkerCapabilities::Create(options));
    TSiteWalkerStart start;
    start.logLevel = 1;
    std::string error;
    const double cpuBefore = CpuSeconds();
    const auto begin = std::chrono::steady_clock::now();
    // On failure the reason is in error and nothing has been started.
    if (!TSiteWalker::Create(site, start, host, options, error)) {
        std::fprintf(stderr, "cannot start the walk: %s\n", error.c_str());
        return 1;
    }
    // The host's loop runs until no walker thread remains, so the clock stops when the walk ends.
    host.loop.RunUntil([] { return TSiteWalker::RunningThreads() == 0; }, std::chrono::milliseconds(250), nullptr);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    const double cpu = CpuSeconds() - cpuBefore;

    std::printf("site             %s\n", url.c_str());
    std::printf("pages visited    %d\n", site->PagesVisited);
    std::printf("results          %zu\n", host.results.size());
    std::printf("time             %.2f s\n", seconds);
    std::printf("pages per second %.1f\n", site->PagesVisited / seconds);
    std::printf("CPU per 1000 pages %.2f s (server included when it runs here)\n",
                cpu * 1000.0 / std::max(1, site->PagesVisited));
    std::printf("peak memory      %.1f MB\n", static_cast<double>(ProcessPeakResidentBytes()) / 1e6);
    // The thread is joinable only when the local server was started; stop makes listen_after_bind
    // return, and without it join would wait forever.
    if (serving.joinable()) {
        server.stop();
        serving.join();
    }
    return 0;
}
