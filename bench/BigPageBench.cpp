// Memory of a walk whose pages reach the body cap: a page just under the cap
// (analysed, with entities to decode and CDATA to drop) and a compressed page
// that inflates past it (refused). Prints the walker process's peak resident
// set against the cap; the server runs in a child process, so its copies of
// the pages are not counted.
//   bench_big_page [big|bomb]   (both pages by default)
#include "core/config/Options.h"
#include "core/config/StartupLists.h"
#include "core/crawl/HttpClient.h"
#include "core/crawl/SiteItem.h"
#include "core/crawl/SiteWalker.h"
#include "core/crawl/WalkerHost.h"
#include "core/platform/GuiLoop.h"
#include "core/platform/Hive.h"
#include "core/platform/ProcessInfo.h"
#include "core/platform/SecretStore.h"

#include <httplib.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <thread>

using namespace skiffmark;

namespace {

class TCountingHost final : public TWalkerHost {
public:
    TGuiSync &GuiSync() override { return loop; }
    void AppendLog(const std::vector<std::string> &) override {}
    bool InsertSite(const std::string &, std::uint8_t, const TSiteWalkerCapabilities &) override { return false; }
    // Adds the size of each batch the walker hands over to `results`, so `main` can print the
    // number of links found next to the pages visited. The row vector is left untouched.
    void AddFoundItems(const TFoundItems &found, std::vector<std::uint32_t> &) override
    {
        results += found.items.size();
    }
    // The host's own GUI loop: `GuiSync` hands it to the walker, and `main` runs it until the
    // walker's threads are gone.
    TGuiLoop loop;
    std::size_t results = 0;
};

// Just under the cap once decoded: links, entities, a CDATA section.
std::string BigPage()
{
    std::string page = "<html><![CDATA[ dropped ]]>";
    const std::string block = "<p>caf&eacute; &amp; th&eacute; &lt;b&gt;</p><a href=\"/same.html\">x</a>\n";
    // The 64 bytes of margin cover the 35-byte closing link and tag appended on return. The loop
    // stops once one more block would bring the page to within 64 bytes of the cap, so the page it
    // builds is under cap − 64, and the returned page is always at least 29 bytes under the cap.
    while (page.size() + block.size() + 64 < THttpClient::kMaxBodyBytes)
        page += block;
    return page + "<a href=\"/last.html\">end</a></html>";
}

// Builds a gzip stream (window bits 15 + 16 select the gzip wrapper) of `bytes` spaces, fed in 1
// MiB chunks. The input is a whole number of chunks, so the inflated size is rounded up to the
// next MiB: 2.5 MiB asked gives three chunks, 3 MiB of spaces. The last chunk goes in with
// Z_FINISH so the trailer is written.
std::string GzipOfBlanks(std::size_t bytes)
{
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    const std::string blanks(1 << 20, ' ');
    std::string out;
    char buffer[1 << 16];
    for (std::size_t written = 0; written < bytes; written += blanks.size()) {
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(blanks.data()));
        stream.avail_in = static_cast<uInt>(blanks.size());
        const int flush = written + blanks.size() >= bytes ? Z_FINISH : Z_NO_FLUSH;
        // Drains output until deflate leaves room in the buffer, which means it has nothing more
        // for this input; under Z_FINISH that is the end of the stream.
        do {
            stream.next_out = reinterpret_cast<Bytef *>(buffer);
            stream.avail_out = sizeof(buffer);
            deflate(&stream, flush);
            // Only the bytes deflate actually produced are appended, which is the buffer size less
            // what is left unused.
            out.append(buffer, sizeof(buffer) - stream.avail_out);
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return out;
}

// Serves the pages in a child process; returns its pid and the port.
pid_t ServeInChild(int &port, const std::string &index)
{
    // The pipe carries the bound port from the child to the parent. The parent blocks in `read`
    // until the child has bound its socket, so the walk never starts against a port that is not
    // yet bound.
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return -1;
    const pid_t child = fork();
    if (child != 0) {
        close(pipeEnds[1]);
        // A short read, for example when the child dies before writing, leaves port 0, which
        // `main` treats as a failed start.
        if (read(pipeEnds[0], &port, sizeof(port)) != sizeof(port))
            port = 0;
        close(pipeEnds[0]);
        return child;
    }
    close(pipeEnds[0]);
    // The pages are built only after the fork, so their memory is counted in the child's resident
    // set and not in the walker's.
    const std::string big = BigPage();
    const std::string bomb = GzipOfBlanks(3 * THttpClient::kMaxBodyBytes);
    httplib::Server server;
    // The lambdas capture by reference. This holds because `index`, `big` and `bomb` outlive the
    // server: `listen_after_bind` blocks, and the child only leaves through `_exit`.
    server.Get("/", [&index](const httplib::Request &, httplib::Response &response) {
        response.set_content(index, "text/html");
    });
    server.Get("/big.html", [&big](const httplib::Request &, httplib::Response &response) {
        response.set_content(big, "text/html");
    });
    server.Get("/bomb.html", [&bomb](const httplib::Request &, httplib::Response &response) {
        // The header makes the client inflate the body. Once inflated it is three times the cap,
        // which is the case the walker has to refuse.
        response.set_header("Content-Encoding", "gzip");
        response.set_content(bomb, "text/html");
    });
    const int bound = server.bind_to_any_port("127.0.0.1");
    if (write(pipeEnds[1], &bound, sizeof(bound)) != sizeof(bound))
        _exit(1);
    close(pipeEnds[1]);
    server.listen_after_bind();
    // `_exit` keeps the child from running the destructors and exit handlers of the state it
    // copied from the parent.
    _exit(0);
}

}  // namespace

int main(int argc, char **argv)
{
    // With no argument both links go on the index. Any word other than big or bomb leaves the
    // index empty.
    const std::string which = argc > 1 ? argv[1] : "";
    std::string index;
    if (which.empty() || which == "big")
        index += "<a href=\"/big.html\">big</a>";
    if (which.empty() || which == "bomb")
        index += "<a href=\"/bomb.html\">bomb</a>";
    int port = 0;
    const pid_t server = ServeInChild(port, index);
    if (server < 0 || port == 0) {
        std::fprintf(stderr, "cannot start the server\n");
        return 1;
    }
    auto hive = THive::OpenInMemory();
    TMemorySecretStore secrets;
    TOptions options(*hive, secrets, TOptionEnvironment(), StandardListHooks(*hive));
    options.SetParameter("AgentSpeedFactor", std::int32_t{0});
    options.SetParameter("AgentAdaptativeUse", false);
    options.SetParameter("WalkerDefaultDepthSite", std::int32_t{0});
    options.SetParameter("ScannerLimitSize", false);
    options.SetParameter("AgentHandleCDATA", false);
    options.SetParameter("ScannerPreClean", true);
    options.SetParameter("LoggingVerbose", std::int32_t{1});
    // The baseline is taken after the fork and the option set-up but before the walker exists, so
    // the gap to the peak is what the walk added.
    const double before = static_cast<double>(ProcessResidentBytes()) / 1e6;

    TCountingHost host;
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/";
    auto site = MakeSiteItem(url, 0, TSiteWalkerCapabilities::Create(options));
    TSiteWalkerStart start;
    start.logLevel = 1;
    std::string error;
    if (!TSiteWalker::Create(site, start, host, options, error)) {
        std::fprintf(stderr, "cannot start the walk: %s\n", error.c_str());
        return 1;
    }
    // Turns the host's loop in 100 ms steps until no walker thread is running.
    host.loop.RunUntil([] { return TSiteWalker::RunningThreads() == 0; }, std::chrono::milliseconds(100), nullptr);
    // The server is stopped only after the walk, and `waitpid` reaps it before the figures are
    // printed.
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);

    const double cap = static_cast<double>(THttpClient::kMaxBodyBytes) / 1e6;
    const double peak = static_cast<double>(ProcessPeakResidentBytes()) / 1e6;
    std::printf("pages visited        %d (results %zu)\n", site->PagesVisited, host.results);
    std::printf("body cap             %.1f MB\n", cap);
    std::printf("resident before walk %.1f MB\n", before);
    std::printf("peak resident        %.1f MB = %.2f x the cap (%.2f x above the start)\n", peak, peak / cap,
                (peak - before) / cap);
    return 0;
}
