// A run of 50 sites served on 127.0.0.1 with pauses off: pages per second
// for several thread limits.
//   bench_run [PAGES_PER_SITE]
#include "core/config/Options.h"
#include "core/config/StartupLists.h"
#include "core/crawl/SiteWalker.h"
#include "core/platform/GuiLoop.h"
#include "core/platform/Hive.h"
#include "core/platform/ProcessInfo.h"
#include "core/platform/SecretStore.h"
#include "core/workspace/Workspace.h"

#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

using namespace skiffmark;

namespace {

// Answers every prompt without a user so that a run never blocks: task dialogs return yes, file
// choices and clipboard reads return nothing, site edits and address opening report failure, and
// clipboard writes report success.
class TSilentUI final : public TUserInterface {
public:
    TDialogAnswer ShowTaskDialog(const TTaskDialog &) override { return {kAnswerYes, false}; }
    std::optional<std::string> ChooseFile(const TFileChoice &) override { return std::nullopt; }
    bool EditSiteSettings(TSiteDialog &) override { return false; }
    void OpenOptionsDialog(const std::string &) override {}
    bool SetClipboardText(const std::string &) override { return true; }
    std::optional<std::string> ClipboardText() override { return std::nullopt; }
    bool OpenAddress(const std::string &) override { return false; }
};

constexpr int kSites = 50;

}  // namespace

int main(int argc, char **argv)
{
    // The page count defaults to 40; it caps the children that each page links to and is also set
    // as each site's maximum number of pages.
    const int pagesPerSite = argc > 1 ? std::stoi(argv[1]) : 40;
    // One server; each site is a folder of its own, so 50 sites share it.
    httplib::Server server;
    // Applied to every socket the server opens: address reuse, plus TCP_NODELAY so that small
    // answers are not held back.
    server.set_socket_options([](int socket) {
        int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
        setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
    });
    server.new_task_queue = [] { return new httplib::ThreadPool(16); };
    // Serves "/siteN/" as page 0 and "/siteN/pK.html" as page K, using capture group 3 for K. Page
    // K links to children 5K+1 through 5K+5 that are below the page count, so the site forms a
    // five-way tree. With 40 pages, page 0 links to 1–5 and page 7 links to 35–39. The logo image
    // matches no route.
    server.Get(R"(/site(\d+)/(p(\d+)\.html)?)",
               [pagesPerSite](const httplib::Request &request, httplib::Response &response) {
                   const int page = request.matches[3].length() ? std::stoi(request.matches[3]) : 0;
                   std::string body = "<html><body>";
                   for (int child = page * 5 + 1; child <= page * 5 + 5 && child < pagesPerSite; ++child)
                       body += "<a href=\"p" + std::to_string(child) + ".html\">" + std::to_string(child) + "</a>\n";
                   body += "<img src=\"logo.png\"></body></html>";
                   response.set_content(body, "text/html");
               });
    // The server binds to a free loopback port; that port goes into every site's start address.
    const int port = server.bind_to_any_port("127.0.0.1");
    // The server listens on its own thread, and the code waits until it is running so that the
    // first walker request is not refused.
    std::thread serving([&] { server.listen_after_bind(); });
    while (!server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    std::printf("%d sites of %d pages on 127.0.0.1, pauses off\n", kSites, pagesPerSite);
    std::printf("ThreadsMax  pages/s  seconds\n");
    for (int threads : {5, 10, 25, 50}) {
        // Each thread limit gets a fresh hive, options and workspace, so no sites, results or
        // settings carry over from the previous limit.
        auto hive = THive::OpenInMemory();
        TMemorySecretStore secrets;
        TOptions options(*hive, secrets, TOptionEnvironment(), StandardListHooks(*hive));
        // The parameters are set before the workspace is built and before the sites are inserted,
        // because each site's settings are created from these options.
        for (const auto &[name, value] :
             std::vector<std::pair<const char *, TOptionValue>>{{"AgentSpeedFactor", std::int32_t{0}},
                                                                {"AgentAdaptativeUse", false},
                                                                {"WalkerDefaultDepthSite", std::int32_t{0}},
                                                                {"WalkerDefaultMaxPage", std::int32_t{pagesPerSite}},
                                                                {"WalkerDefaultDepthPage", std::int32_t{10}},
                                                                {"AlertOnAffinity", false},
                                                                {"AlertOnThreads", false},
                                                                {"LoggingVerbose", std::int32_t{1}},
                                                                {"ThreadsMax", std::int32_t{threads}}})
            options.SetParameter(name, value);
        TGuiLoop loop;
        TSilentUI ui;
        TWorkspace workspace(options, ui, loop, loop);
        // The server's own threads are not the walkers' to count.
        const int baseline = ProcessThreadCount() - 1;
        workspace.RunController().SetThreadCounter([baseline] { return ProcessThreadCount() - baseline; });
        // All 50 sites point at the same server, each under its own /siteN/ folder.
        for (int site = 0; site < kSites; ++site)
            workspace.SiteList().InsertSite(false, true, false, -1, 0, TSiteWalkerCapabilities::Create(options),
                                            "http://127.0.0.1:" + std::to_string(port) + "/site" +
                                                std::to_string(site) + "/");
        const auto start = std::chrono::steady_clock::now();
        workspace.RunController().ExecuteRun();
        // The GUI loop runs until the Running flag clears, with ThreadManagerTick passed along
        // with a 250 ms duration; the timing covers only this run.
        loop.RunUntil([&] { return !workspace.Flags().Running; }, std::chrono::milliseconds(250),
                      [&] { workspace.RunController().ThreadManagerTick(); });
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Pages per second is the sum of PagesVisited over all site rows divided by wall time; for
        // example, 2000 pages in 4.0 s prints 500.0.
        long long pages = 0;
        for (std::size_t i = 0; i < workspace.SiteList().RowCount(); ++i)
            pages += workspace.SiteList().Row(i).site->PagesVisited;
        std::printf("%10d  %7.1f  %7.2f\n", threads, static_cast<double>(pages) / seconds, seconds);
    }
    // The server is stopped first, so that its listening thread returns and can be joined.
    server.stop();
    serving.join();
    return 0;
}
