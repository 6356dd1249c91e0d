// The link checker over 50 origins on 127.0.0.1: 48 servers answering 200,
// 301 then 200, 404 and 500, a closed port and a port that never answers
// within the read time-out. Pacing off: links per second, every status
// counted against what it should be, the most requests one host saw at
// once. Then with the default pacing over fewer links: the most at once.
//   bench_link_check [LINKS]
#include "core/config/Options.h"
#include "core/config/StartupLists.h"
#include "core/crawl/LinkChecker.h"
#include "core/platform/Hive.h"
#include "core/platform/SecretStore.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace skiffmark;

namespace {

constexpr int kServers = 48;  // with the closed port and the silent one: 50 origins
constexpr int kMaxThreads = 16;
// Set on the site capabilities for every run. Each link to the silent port costs this long.
constexpr int kReadTimeoutMs = 1000;
constexpr int kSilentLinks = 4;  // each costs a whole read time-out
// Each request is held this long before it is answered, so requests from different checker threads
// to one server overlap and can be counted together in flight.
constexpr std::chrono::milliseconds kServiceTime{2};

// A server for one origin that counts the requests it holds at once.
class TCountingServer {
public:
    // Binds a free loopback port, listens on its own thread, and waits until the server runs, so
    // `URL` works as soon as the object is built.
    TCountingServer()
    {
        m_server.set_socket_options([](int socket) {
            int yes = 1;
            setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
            setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
        });
        // A kept-alive connection holds a thread: one for each checker thread.
        m_server.new_task_queue = [] { return new httplib::ThreadPool(kMaxThreads + 2); };
        // Raises the number of requests a kept-alive connection may carry, so that connections are
        // not closed and reopened during a run.
        m_server.set_keep_alive_max_count(100000);
        m_server.Get(".*", [this](const httplib::Request &request, httplib::Response &response) {
            // The in-flight count rises before the service delay and falls after the answer, so it
            // covers the whole handling time. The compare-exchange loop reloads `highest` on each
            // failure and stops once the stored value is at least `now`, so concurrent handlers
            // can raise the maximum but never lower it.
            const int now = ++m_inFlight;
            int highest = m_highest.load();
            while (now > highest && !m_highest.compare_exchange_weak(highest, now)) {
            }
            // Some work, as a real server's: requests to one host then overlap.
            std::this_thread::sleep_for(kServiceTime);
            Answer(request, response);
            --m_inFlight;
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // `stop` makes `listen_after_bind` return, which the join then waits for.
    ~TCountingServer()
    {
        m_server.stop();
        m_thread.join();
    }
    std::string URL(const std::string &path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
    int Highest() const { return m_highest.load(); }
    // Called before each run, so each run reports only its own peak.
    void ResetHighest() { m_highest = 0; }

private:
    // Maps the path to an answer. Any path not matched below, such as /ok or /page, gets a 200.
    static void Answer(const httplib::Request &request, httplib::Response &response)
    {
        if (request.path == "/slow") {
            // Longer than the pacing or than a turn of the hosts: the next request to the host comes meanwhile.
            std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(request.get_param_value("ms"))));
            response.set_content("<html>fine, in time</html>", "text/html");
        } else if (request.path == "/moved") {
            response.status = 301;
            // A relative Location to /ok. A checker that follows it ends on a 200 after one hop,
            // which `KindOf` counts as kMoved.
            response.set_header("Location", "/ok");
        } else if (request.path == "/missing") {
            response.status = 404;
            response.set_content("<html>not found</html>", "text/html");
        } else if (request.path == "/error") {
            response.status = 500;
            response.set_content("<html>broken</html>", "text/html");
        } else {
            response.set_content("<html>fine</html>", "text/html");
        }
    }

    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    std::atomic<int> m_inFlight{0};
    std::atomic<int> m_highest{0};
};

// A socket on 127.0.0.1 that never accepts: connections wait in its backlog
// and no answer ever comes.
int ListenSilently(int &port)
{
    // The address is left with port 0, so `bind` gets a free port; `getsockname` reads it back.
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (socket < 0 || bind(socket, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0 ||
        listen(socket, 64) != 0 || getsockname(socket, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        throw std::runtime_error("cannot listen on 127.0.0.1");
    port = ntohs(address.sin_port);
    return socket;
}

// Indexed by TKind, so the order of these labels must follow the enum.
const char *const kKinds[] = {"200", "301 then 200", "404", "500", "refused", "time-out", "anything else"};
enum TKind {
    kOk,
    kMoved,
    kMissing,
    kError,
    kRefused,
    kTimeout,
    kElse
};

// Failures are checked before codes. A 200 counts as kOk with no hops, as kMoved with one hop, and
// as kElse with more. A 404 or a 500 counts only when reached with no hop.
TKind KindOf(const TLinkStatus &status)
{
    if (status.failure == TLinkFailure::Refused)
        return kRefused;
    if (status.failure == TLinkFailure::Timeout)
        return kTimeout;
    if (status.failure != TLinkFailure::None)
        return kElse;
    if (status.code == 200)
        return status.hops == 1 ? kMoved : status.hops == 0 ? kOk : kElse;
    if (status.code == 404 && status.hops == 0)
        return kMissing;
    if (status.code == 500 && status.hops == 0)
        return kError;
    return kElse;
}

struct TLink {
    // Made unique by the "?n=" query that `MakeLinks` appends. `Run` looks expectations up by this
    // string, so duplicate URLs would merge.
    std::string url;
    TKind expected;
};

// Most links on the servers in turn, a share on the closed port, a few on
// the silent one, and one in slowEvery a 200 that takes slowMs.
std::vector<TLink> MakeLinks(int count, int slowEvery, int slowMs,
                             const std::vector<std::unique_ptr<TCountingServer>> &servers,
                             const std::string &closedOrigin, const std::string &silentOrigin)
{
    // These paths follow the order kOk to kError, so a path's index can be cast straight to its
    // expected kind.
    static const char *const kPaths[] = {"/ok", "/moved", "/missing", "/error"};
    std::vector<TLink> links;
    for (int link = 0; link < count; ++link) {
        const std::string query = "?n=" + std::to_string(link);
        // The closed and silent links are picked first. With 48 servers and slowEvery 200: links
        // 99, 199 and so on are refused; 98, 198, 298 and 398 time out; 0, 200, 400 and so on are
        // slow. Link 37 goes to server 37, /ok; link 50 goes to server 2, /moved.
        if (link % 100 == 99) {
            links.push_back({closedOrigin + "/page" + query, kRefused});
        } else if (link % 100 == 98 && link / 100 < kSilentLinks) {
            links.push_back({silentOrigin + "/page" + query, kTimeout});
        } else if (link % slowEvery == 0) {
            // Slow links go to the servers in turn, one server further on for each slow link.
            const int server = (link / slowEvery) % kServers;
            links.push_back({servers[server]->URL("/slow") + query + "&ms=" + std::to_string(slowMs), kOk});
        } else {
            const int kind = (link / kServers) % 4;
            links.push_back({servers[link % kServers]->URL(kPaths[kind]) + query, static_cast<TKind>(kind)});
        }
    }
    return links;
}

// Checks every link; false when a status is not the one expected.
bool Run(const char *title, int count, std::int32_t speedFactor, int slowEvery, int slowMs, TOptions &options,
         const std::vector<std::unique_ptr<TCountingServer>> &servers, const std::string &closedOrigin,
         const std::string &silentOrigin)
{
    // One capabilities object is shared by every link of the run, with the pacing and the read
    // time-out set on it.
    auto site = std::make_shared<TSiteWalkerCapabilities>(TSiteWalkerCapabilities::Create(options));
    site->AgentSpeedFactor = speedFactor;
    site->TimeOutRead = kReadTimeoutMs;
    for (const auto &server : servers)
        server->ResetHighest();
    const std::vector<TLink> links = MakeLinks(count, slowEvery, slowMs, servers, closedOrigin, silentOrigin);
    // Outcomes come back in any order and carry only their URL, so expectations are keyed by URL.
    std::map<std::string, TKind> expected;
    for (const TLink &link : links)
        expected[link.url] = link.expected;

    TLinkCheckerSettings settings;
    settings.maxThreads = kMaxThreads;
    TLinkChecker checker(settings);
    const auto start = std::chrono::steady_clock::now();
    for (const TLink &link : links)
        checker.Submit({link.url, site});
    std::map<TKind, int> expectedCounts;
    std::map<TKind, int> foundCounts;
    int wrong = 0;
    std::size_t finished = 0;
    // Polls every 5 ms until every submitted link has an outcome. An outcome whose URL was never
    // submitted makes `at` throw.
    while (finished < links.size()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        for (const TLinkCheckOutcome &outcome : checker.TakeOutcomes()) {
            ++finished;
            const TKind want = expected.at(outcome.url);
            const TKind got = KindOf(outcome.status);
            ++expectedCounts[want];
            ++foundCounts[got];
            // Every mismatch is counted, but only the first ten are printed.
            if (got != want && ++wrong <= 10)
                std::printf("!!! %s: expected %s, got code %d, failure %d, hops %d\n", outcome.url.c_str(),
                            kKinds[want], outcome.status.code, static_cast<int>(outcome.status.failure),
                            outcome.status.hops);
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    int highest = 0;
    for (const auto &server : servers)
        highest = std::max(highest, server->Highest());

    std::printf("\n%s: %d links on 50 origins, %d threads, pacing %d ms, one link in %d takes %d ms\n", title, count,
                kMaxThreads, speedFactor * 100, slowEvery, slowMs);
    std::printf("  %.2f s, %.0f links/s\n", seconds, static_cast<double>(count) / seconds);
    std::printf("  %-14s %8s %8s\n", "status", "expected", "found");
    for (int kind = kOk; kind <= kElse; ++kind) {
        const int want = expectedCounts[static_cast<TKind>(kind)];
        const int got = foundCounts[static_cast<TKind>(kind)];
        std::printf("  %-14s %8d %8d%s\n", kKinds[kind], want, got, want == got ? "" : "   <<< MISMATCH");
    }
    // Two requests at once on one host is the bound. A run passes only with no wrong status and a
    // peak within it.
    std::printf("  most requests at once on one host: %d%s\n", highest, highest > 2 ? "   <<< MORE THAN 2" : "");
    if (wrong > 0)
        std::printf("  !!! %d links got a status other than expected\n", wrong);
    return wrong == 0 && highest <= 2;
}

}  // namespace

int main(int argc, char **argv)
{
    const int count = argc > 1 ? std::stoi(argv[1]) : 10000;
    std::vector<std::unique_ptr<TCountingServer>> servers;
    for (int server = 0; server < kServers; ++server)
        servers.push_back(std::make_unique<TCountingServer>());
    int closedPort = 0;
    // `ListenSilently` is used here only to get a port number. Once the socket is closed,
    // connections to that port are refused.
    close(ListenSilently(closedPort));  // nobody listens there any more
    int silentPort = 0;
    // Kept open until both runs are over. Its backlog of 64 holds the connections, which never
    // receive an answer.
    const int silent = ListenSilently(silentPort);
    const std::string closedOrigin = "http://127.0.0.1:" + std::to_string(closedPort);
    const std::string silentOrigin = "http://127.0.0.1:" + std::to_string(silentPort);

    auto hive = THive::OpenInMemory();
    TMemorySecretStore secrets;
    TOptions options(*hive, secrets, TOptionEnvironment(), StandardListHooks(*hive));
    // The default pacing is read from freshly built capabilities, before any run changes a site.
    const std::int32_t defaultSpeed = TSiteWalkerCapabilities::Create(options).AgentSpeedFactor;
    std::printf("read time-out %d ms; %d checker threads (the default thread budget is %d); each answer takes "
                "the server %d ms\n",
                kReadTimeoutMs, kMaxThreads, options.Integer("ThreadsMax"), static_cast<int>(kServiceTime.count()));

    bool right = Run("pacing off", count, 0, 200, 150, options, servers, closedOrigin, silentOrigin);
    // The second run checks 1/20 of the links, one in four of them a 700 ms 200. `right` is placed
    // after `&&`, so this run takes place even when the first one failed.
    right = Run("default pacing", std::max(1, count / 20), defaultSpeed, 4, 700, options, servers, closedOrigin,
                silentOrigin) &&
            right;
    close(silent);
    if (!right)
        std::printf("\n!!! SOME STATUSES OR BOUNDS WERE WRONG\n");
    return right ? 0 : 1;
}
