// A small web site served on 127.0.0.1 for one test: each path answers with
// a status, headers and a body, or with a handler of its own. Over http, or
// over https with certificates the test made.
#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
struct Request;
struct Response;
class Server;
}  // namespace httplib

namespace skiffmark::test {

class TTestCertificates;

struct TTestPage {
    using THeaders = std::vector<std::pair<std::string, std::string>>;
    TTestPage(int status_ = 200, std::string body_ = {}, std::string contentType_ = "text/html", THeaders headers_ = {})
        : status(status_), body(std::move(body_)), contentType(std::move(contentType_)), headers(std::move(headers_))
    {
    }
    int status;
    std::string body;
    std::string contentType;
    THeaders headers;
};

// Holds handlers until the test opens it (at the latest when the gate goes):
// a page that answers "never" for as long as the test looks, whatever the
// speed of the machine. Handlers wait through Waiter(), whose state outlives
// the gate. Declare it after the site whose handlers wait on it: the site
// waits for its handlers when it stops, so the gate must open first.
class TGate {
public:
    TGate() : m_state(std::make_shared<TState>()) {}
    ~TGate() { Open(); }
    TGate(const TGate &) = delete;
    TGate &operator=(const TGate &) = delete;

    void Open() { m_state->Open(); }
    bool IsOpen() const { return m_state->IsOpen(); }
    std::function<void()> Waiter() const
    {
        return [state = m_state] { state->Wait(); };
    }

private:
    struct TState {
        void Open()
        {
            {
                std::lock_guard guard(lock);
                open = true;
            }
            opened.notify_all();
        }
        void Wait()
        {
            std::unique_lock guard(lock);
            opened.wait(guard, [this] { return open; });
        }
        bool IsOpen()
        {
            std::lock_guard guard(lock);
            return open;
        }
        std::mutex lock;
        std::condition_variable opened;
        bool open = false;
    };
    std::shared_ptr<TState> m_state;
};

class TTestSite {
public:
    using THandler = std::function<void(const httplib::Request &, httplib::Response &)>;

    TTestSite();
    // Serves https with the server certificate and key of certificates, read
    // here: the files may go once the site is made. Throws std::runtime_error
    // when they cannot be loaded.
    explicit TTestSite(const TTestCertificates &certificates);
    ~TTestSite();
    TTestSite(const TTestSite &) = delete;
    TTestSite &operator=(const TTestSite &) = delete;

    void Page(const std::string &path, TTestPage page);
    void Html(const std::string &path, const std::string &body) { Page(path, {200, body}); }
    void Redirect(const std::string &path, const std::string &target, int status = 302);
    void Handler(const std::string &path, THandler handler);
    // Starts serving; the port is chosen by the system.
    void Start();

    int Port() const { return m_port; }
    bool Secure() const { return m_secure; }
    // "http://127.0.0.1:port" + path, or "https://..." for a secure site
    std::string URL(const std::string &path) const;

    struct TRequestRecord {
        std::string method;
        std::string path;
        std::string userAgent;
        std::string referer;
        std::string cookie;
        std::string acceptEncoding;
    };
    std::vector<TRequestRecord> Requests() const;
    int CountRequests(const std::string &method, const std::string &path) const;

private:
    void Serve(const httplib::Request &request, httplib::Response &response);

    std::unique_ptr<httplib::Server> m_server;
    bool m_secure = false;
    std::thread m_thread;
    int m_port = 0;
    mutable std::mutex m_lock;
    std::map<std::string, TTestPage> m_pages;
    std::map<std::string, THandler> m_handlers;
    std::vector<TRequestRecord> m_requests;
};

// A socket listening on 127.0.0.1 at a port the kernel picks (set in port);
// throws when it cannot listen.
int ListenOnLoopback(int &port, int backlog = 16);

}  // namespace skiffmark::test
