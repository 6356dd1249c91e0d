/*
 * Runs an HTTP or HTTPS server on a free loopback port, serving pages and handlers registered by
 * path and logging every request. Start installs one catch-all route for GET and POST and serves
 * on a background thread. Serve tries a handler first, then a fixed page, then answers 404.
 * Registrations and the log share one mutex, so a test can add pages while the server runs; a
 * helper also gives a bare listening socket on a loopback port.
 */
#include "support/TestSite.h"

#include "support/TestCertificates.h"

#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace skiffmark::test {

namespace {

// Accept-Encoding is moved under this header before routing, so Serve can still log it.
constexpr const char *kAskedEncodingHeader = "X-Test-Asked-Encoding";

}  // namespace

TTestSite::TTestSite() : m_server(std::make_unique<httplib::Server>()) {}

TTestSite::TTestSite(const TTestCertificates &certificates)
    : m_server(
          std::make_unique<httplib::SSLServer>(certificates.CertificateFile().c_str(), certificates.KeyFile().c_str())),
      m_secure(true)
{
    // Checked now: a server without its certificate would only fail each handshake.
    if (!m_server->is_valid())
        throw std::runtime_error("cannot load " + certificates.CertificateFile() + " and " + certificates.KeyFile());
}

TTestSite::~TTestSite()
{
    // Stop comes first: the listening thread returns only once the server stops.
    m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
}

void TTestSite::Page(const std::string &path, TTestPage page)
{
    std::lock_guard guard(m_lock);
    m_pages[path] = std::move(page);
}

void TTestSite::Redirect(const std::string &path, const std::string &target, int status)
{
    TTestPage page;
    page.status = status;
    // A redirect is an ordinary page, so a later Page call on the same path replaces it.
    page.headers.emplace_back("Location", target);
    Page(path, page);
}

void TTestSite::Handler(const std::string &path, THandler handler)
{
    std::lock_guard guard(m_lock);
    m_handlers[path] = std::move(handler);
}

void TTestSite::Start()
{
    auto serve = [this](const httplib::Request &request, httplib::Response &response) { Serve(request, response); };
    m_server->Get(".*", serve);
    m_server->Post(".*", serve);
    // Pages leave as the test wrote them: the library would compress them for
    // a client that accepts gzip or br, and the tests count their bytes and
    // pace their drips. What the client asked for is still recorded.
    m_server->set_pre_routing_handler([](const httplib::Request &request, httplib::Response &) {
        // The handler receives the request as const, but the headers are changed in place before
        // routing, so the library never sees Accept-Encoding.
        auto &headers = const_cast<httplib::Request &>(request).headers;
        if (auto asked = headers.find("Accept-Encoding"); asked != headers.end()) {
            headers.emplace(kAskedEncodingHeader, asked->second);
            headers.erase("Accept-Encoding");
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // Lets one kept-alive connection carry up to 1000 requests.
    m_server->set_keep_alive_max_count(1000);
    // Replies leave at once: without this a body written after its headers
    // waits for the client's delayed acknowledgement.
    m_server->set_socket_options([](int socket) {
        int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
        setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
    });
    // The port is chosen by the system; URL reads it, so Start must come before URL.
    m_port = m_server->bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // Waits until the thread is listening, so the test's first request cannot arrive too early.
    while (!m_server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

std::string TTestSite::URL(const std::string &path) const
{
    return (m_secure ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(m_port) + path;
}

void TTestSite::Serve(const httplib::Request &request, httplib::Response &response)
{
    THandler handler;
    TTestPage page;
    bool found = false;
    {
        std::lock_guard guard(m_lock);
        std::string path = request.path;
        if (!request.params.empty()) {
            // A page registered with its query answers only that query.
            std::string query;
            for (const auto &[name, value] : request.params)
                query += (query.empty() ? "" : "&") + name + "=" + value;
            if (m_pages.count(path + "?" + query) || m_handlers.count(path + "?" + query))
                path += "?" + query;
        }
        m_requests.push_back({request.method, path, request.get_header_value("User-Agent"),
                              request.get_header_value("Referer"), request.get_header_value("Cookie"),
                              request.get_header_value(kAskedEncodingHeader)});
        // A handler wins over a page registered on the same path.
        if (auto handled = m_handlers.find(path); handled != m_handlers.end()) {
            handler = handled->second;
        } else if (auto known = m_pages.find(path); known != m_pages.end()) {
            found = true;
            page = known->second;
        }
    }
    // The handler and page were copied under the lock and run outside it, so a handler can
    // register pages or answer slowly without blocking other requests.
    if (handler) {
        handler(request, response);
        return;
    }
    if (!found) {
        response.status = 404;
        response.set_content("<html>not found</html>", "text/html");
        return;
    }
    response.status = page.status;
    for (const auto &[name, value] : page.headers)
        response.set_header(name, value);
    response.set_content(page.body, page.contentType.c_str());
}

std::vector<TTestSite::TRequestRecord> TTestSite::Requests() const
{
    std::lock_guard guard(m_lock);
    return m_requests;
}

int TTestSite::CountRequests(const std::string &method, const std::string &path) const
{
    int count = 0;
    for (const auto &request : Requests())
        count += request.method == method && request.path == path ? 1 : 0;
    return count;
}

int ListenOnLoopback(int &port, int backlog)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int yes = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 in the zeroed address lets the kernel choose; getsockname reads the choice back.
    if (::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0 ||
        ::listen(listener, backlog) != 0) {
        ::close(listener);
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    socklen_t length = sizeof(address);
    getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length);
    port = ntohs(address.sin_port);
    // The caller owns the returned socket and must close it.
    return listener;
}

}  // namespace skiffmark::test
