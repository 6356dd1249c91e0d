// A web of generated sites on 127.0.0.1 for the scale figures: every page is
// made when asked for, so ten million distinct links need no disk.
//   bench_synthetic_web SITES PAGES LINKS [THREADS]
// Prints one port a line (one site a port), then "ready", and serves until
// its standard input closes. Page n of a site (/p<n>.html) links to its ten
// children below PAGES and to LINKS images of its own (/r/<n>/<k>.png), so a
// site holds PAGES pages and PAGES * LINKS distinct image links.
#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <atomic>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string Page(int number, int pages, int links)
{
    std::string body;
    body.reserve(static_cast<std::size_t>(links) * 40 + 1024);
    body += "<html><head><title>Page " + std::to_string(number) + "</title></head><body>\n";
    for (int child = number * 10 + 1; child <= number * 10 + 10 && child < pages; ++child)
        body += "<a href=\"/p" + std::to_string(child) + ".html\">page</a>\n";
    const std::string prefix = "<img src=\"/r/" + std::to_string(number) + "/";
    for (int k = 0; k < links; ++k)
        body += prefix + std::to_string(k) + ".png\">\n";
    return body + "</body></html>\n";
}

// The page number of "/p<n>.html" or "/" (page 0); -1 for anything else.
int PageNumber(const std::string &path, int pages)
{
    if (path == "/" || path == "/index.html")
        return 0;
    if (path.size() < 7 || path.compare(0, 2, "/p") != 0 || path.compare(path.size() - 5, 5, ".html") != 0)
        return -1;
    int number = 0;
    for (std::size_t i = 2; i + 5 < path.size(); ++i) {
        if (path[i] < '0' || path[i] > '9' || number > pages)
            return -1;
        number = number * 10 + (path[i] - '0');
    }
    return number < pages ? number : -1;
}

std::atomic<long long> g_pageRequests{0};
std::atomic<long long> g_otherRequests{0};

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_synthetic_web SITES PAGES LINKS [THREADS]\n");
        return 2;
    }
    const int sites = std::stoi(argv[1]);
    const int pages = std::stoi(argv[2]);
    const int links = std::stoi(argv[3]);
    const int threads = argc > 4 ? std::stoi(argv[4]) : 2;

    std::vector<std::unique_ptr<httplib::Server>> servers;
    std::vector<std::thread> listeners;
    for (int site = 0; site < sites; ++site) {
        auto server = std::make_unique<httplib::Server>();
        server->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
        server->set_keep_alive_max_count(1000000);
        // Headers and body leave in two writes: without this, each answer waits for a delayed ACK.
        server->set_socket_options([](int socket) {
            int yes = 1;
            setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
            setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
        });
        server->Get(R"(/.*)", [pages, links](const httplib::Request &request, httplib::Response &response) {
            const int number = PageNumber(request.path, pages);
            ++(number >= 0 ? g_pageRequests : g_otherRequests);
            if (number >= 0) {
                // Served through a provider of known length, which the library sends as it
                // is: compressing every page would make the server, not the walker, the limit.
                auto page = std::make_shared<std::string>(Page(number, pages, links));
                response.set_content_provider(page->size(), "text/html",
                                              [page](std::size_t offset, std::size_t length, httplib::DataSink &sink) {
                                                  return sink.write(page->data() + offset, length);
                                              });
            } else if (request.path.compare(0, 3, "/r/") == 0) {
                response.set_content("", "image/png");
            } else {
                response.status = 404;
            }
        });
        const int port = server->bind_to_any_port("127.0.0.1");
        if (port < 0) {
            std::fprintf(stderr, "bench_synthetic_web: no port for site %d\n", site);
            return 1;
        }
        std::printf("%d\n", port);
        listeners.emplace_back([raw = server.get()] { raw->listen_after_bind(); });
        servers.push_back(std::move(server));
    }
    std::printf("ready\n");
    std::fflush(stdout);

    std::string line;
    while (std::getline(std::cin, line)) {
    }
    for (auto &server : servers)
        server->stop();
    for (auto &listener : listeners)
        listener.join();
    std::fprintf(stderr, "bench_synthetic_web: %lld page requests, %lld others\n", g_pageRequests.load(),
                 g_otherRequests.load());
    return 0;
}
