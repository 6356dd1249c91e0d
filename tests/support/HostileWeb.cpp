/*
 * Runs a loopback HTTP server: one acceptor thread polls the listener every 50 ms and gives each
 * accepted socket its own thread, which reads the request head, counts the path and answers it.
 * Answer chooses a misbehaviour by path, and the start page links every entry of kTraps. These
 * answers break HTTP framing, stall, never end, or keep producing new links. m_lock guards the
 * counts, the thread list and the condition variable Pause waits on. The destructor sets
 * m_stopping and notifies m_wake to end every loop, then joins the acceptor and each connection
 * thread.
 */
#include "support/HostileWeb.h"
#include "support/TestSite.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <random>
#include <stdexcept>
#include <string_view>

namespace skiffmark::test {

namespace {

// False once the peer is gone.
bool SendAll(int socket, std::string_view bytes)
{
    // send may write only part of the buffer, so the loop drops what went out and sends the rest;
    // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of SIGPIPE.
    while (!bytes.empty()) {
        const ssize_t sent = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

std::string Head(const std::string &statusLine, const std::string &headers)
{
    // Each answer asks for the connection to close, and Serve handles one request per connection,
    // so a body without a length ends where the connection closes.
    return "HTTP/1.1 " + statusLine + "\r\n" + headers + "Connection: close\r\n\r\n";
}

std::string Page(const std::string &body, const std::string &extraHeaders = {})
{
    return Head("200 OK",
                "Content-Type: text/html\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + extraHeaders) +
           body;
}

std::string Redirect(const std::string &location)
{
    return Head("302 Found", "Location: " + location + "\r\nContent-Length: 0\r\n");
}

// Closes with a reset instead of an orderly end.
void Reset(int socket)
{
    // A zero linger time makes the later close send a TCP reset and drop unsent data; the close
    // itself happens in the connection thread after Serve returns.
    linger abrupt{1, 0};
    setsockopt(socket, SOL_SOCKET, SO_LINGER, &abrupt, sizeof(abrupt));
}

struct TTrap {
    const char *path;
    bool broken;  // the walker must log an error for it
};

// The start page's links, in order.
const TTrap kTraps[] = {
    {"/stall-headers", true},  // answers nothing at all
    {"/stall-body", true},     // headers, a little body, then silence
    {"/drip", true},           // one byte every 100 ms, for ever
    {"/endless", true},        // a body without end at full speed
    {"/gzip-bomb", true},      // a compressed body that inflates without bound
    {"/loop/0", true},         // a redirect to the next step, for ever
    {"/self", true},           // a redirect to itself
    {"/to-file", true},        // redirects to other schemes are refused
    {"/to-ftp", true},
    {"/to-javascript", true},
    {"/short-body", true},  // Content-Length larger than the body
    {"/negative-length", true},
    {"/two-lengths", false},       // two different Content-Length headers: the first is taken
    {"/bad-chunk", true},          // a chunk size that is not hexadecimal
    {"/reset", true},              // the connection reset before any answer
    {"/reset-midway", true},       // reset after part of the body
    {"/bad-status", true},         // no status line at all
    {"/huge-headers", true},       // a header block of several megabytes
    {"/malformed-headers", true},  // header lines without a colon
    {"/cookies", false},           // thousands of cookies
    {"/links", false},             // 100 000 links
    {"/calendar?month=0", false},  // an endless calendar
    {"/deep/a/", false},           // endlessly deep folders
    {"/sid/page?sid=0", false},    // a new session id in every link
};

std::string StartPage()
{
    std::string body = "<html><body>\n";
    for (const auto &trap : kTraps)
        body += "<a href=\"" + std::string(trap.path) + "\">" + trap.path + "</a>\n";
    return body + "</body></html>\n";
}

// Returns the integer after name= in the query, or 0 when name= is absent; for month=-3 it yields
// -3.
long QueryNumber(const std::string &query, const std::string &name)
{
    const auto at = query.find(name + "=");
    return at == std::string::npos ? 0 : std::strtol(query.c_str() + at + name.size() + 1, nullptr, 10);
}

}  // namespace

THostileWeb::THostileWeb()
{
    // The listener must exist before the acceptor thread starts, because AcceptLoop polls it
    // straight away.
    m_listener = ListenOnLoopback(m_port, 64);
    m_acceptor = std::thread([this] { AcceptLoop(); });
}

THostileWeb::~THostileWeb()
{
    // m_stopping is set before the notify, so a Pause woken here sees it; the acceptor is joined
    // before the listener is closed, so it never polls a closed descriptor.
    m_stopping = true;
    m_wake.notify_all();
    m_acceptor.join();
    ::close(m_listener);
    // Connection threads take m_lock in Pause and when counting, so the list is swapped out under
    // the lock and joined outside it; joining while holding the lock would deadlock.
    std::vector<std::thread> connections;
    {
        std::lock_guard guard(m_lock);
        connections.swap(m_connections);
    }
    for (auto &connection : connections)
        connection.join();
}

std::string THostileWeb::URL(const std::string &path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

const std::vector<std::string> &THostileWeb::BrokenPaths()
{
    // The function-local static is built once, on the first call, and keeps the start page's
    // order.
    static const std::vector<std::string> paths = [] {
        std::vector<std::string> broken;
        for (const auto &trap : kTraps) {
            if (trap.broken)
                broken.emplace_back(trap.path);
        }
        return broken;
    }();
    return paths;
}

std::map<std::string, int> THostileWeb::RequestCounts() const
{
    // Returns a copy taken under the lock, so the caller can read it while connections go on
    // counting.
    std::lock_guard guard(m_lock);
    return m_requests;
}

void THostileWeb::WaitForThePeerToLeave(int socket)
{
    // Checks every 100 ms whether the socket has become readable; a client that closed its end
    // shows as readable at end of file. The loop also ends once the server stops.
    while (Pause(100)) {
        pollfd peer{socket, POLLIN, 0};
        if (::poll(&peer, 1, 0) > 0)
            return;  // the client closed its end (or sent more, which it would not)
    }
}

bool THostileWeb::Pause(int milliseconds)
{
    std::unique_lock guard(m_lock);
    // wait_for with a predicate returns the predicate's value, so Pause returns false as soon as
    // m_stopping is set, whether by a notify or at timeout, and true after a full quiet wait.
    return !m_wake.wait_for(guard, std::chrono::milliseconds(milliseconds), [this] { return m_stopping.load(); });
}

void THostileWeb::AcceptLoop()
{
    while (!m_stopping) {
        pollfd waiting{m_listener, POLLIN, 0};
        // The 50 ms timeout bounds how long the destructor waits for the acceptor to notice
        // m_stopping.
        if (::poll(&waiting, 1, 50) <= 0)
            continue;
        const int socket = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0)
            continue;
        int yes = 1;
        // TCP_NODELAY sends each small write at once, so single dripped bytes reach the client as
        // they are written.
        setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
        // A thread per connection keeps a stalled or endless answer from holding up the others.
        // The destructor reads the list under the same lock.
        std::lock_guard guard(m_lock);
        m_connections.emplace_back([this, socket] {
            Serve(socket);
            ::close(socket);
        });
    }
}

void THostileWeb::Serve(int socket)
{
    std::string request;
    char buffer[4096];
    // Reads until the blank line that ends the request head, up to 64 KiB; anything after it is
    // ignored. The 100 ms poll lets a silent client be dropped once the server stops.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
        pollfd waiting{socket, POLLIN, 0};
        if (m_stopping || ::poll(&waiting, 1, 100) < 0)
            return;
        if (!(waiting.revents & POLLIN))
            continue;
        const ssize_t got = ::recv(socket, buffer, sizeof(buffer), 0);
        if (got <= 0)
            return;
        request.append(buffer, static_cast<std::size_t>(got));
    }
    // "GET /path?query HTTP/1.1"
    const auto firstSpace = request.find(' ');
    // For "GET /a?b HTTP/1.1" the target is /a?b, the path /a and the query b. A head without two
    // spaces gets no answer, and the connection simply closes.
    const auto secondSpace = request.find(' ', firstSpace + 1);
    if (firstSpace == std::string::npos || secondSpace == std::string::npos)
        return;
    const std::string target = request.substr(firstSpace + 1, secondSpace - firstSpace - 1);
    const auto question = target.find('?');
    const std::string path = target.substr(0, question);
    const std::string query = question == std::string::npos ? std::string() : target.substr(question + 1);
    {
        std::lock_guard guard(m_lock);
        // Counted by path alone, so /calendar?month=1 and /calendar?month=2 both add to /calendar.
        ++m_requests[path];
    }
    Answer(socket, path, query);
}

void THostileWeb::Answer(int socket, const std::string &path, const std::string &query)
{
    if (path == "/") {
        SendAll(socket, Page(StartPage()));
    } else if (path == "/stall-headers") {
        // Sends nothing and holds the connection open until the client gives up or the server
        // stops.
        WaitForThePeerToLeave(socket);
    } else if (path == "/stall-body") {
        // Promises 100000 bytes, sends a few, then stays silent.
        if (SendAll(socket, Head("200 OK", "Content-Type: text/html\r\nContent-Length: 100000\r\n") + "<html><a "))
            WaitForThePeerToLeave(socket);
    } else if (path == "/drip") {
        // There is no Content-Length, so this body ends only when the connection closes.
        if (!SendAll(socket, Head("200 OK", "Content-Type: text/html\r\n") + "<html><a href=\"/dripped\">"))
            return;
        while (Pause(100)) {
            // Each byte moves the shared clock half a second ahead, so 100 ms of real time reads
            // as 600 ms to a walk that uses Clock().
            m_clock.MoveOn(std::chrono::milliseconds(500));
            if (!SendAll(socket, " "))
                break;
        }
    } else if (path == "/endless") {
        if (!SendAll(socket, Head("200 OK", "Content-Type: text/html\r\n")))
            return;
        std::string block;
        // One block holds 2048 distinct links; it is resent unchanged until the client closes or
        // the server stops.
        for (int i = 0; i < 2048; ++i)
            block += "<a href=\"/endless/" + std::to_string(i) + "\">x</a>\n";
        while (!m_stopping && SendAll(socket, block)) {
        }
    } else if (path == "/gzip-bomb") {
        if (!SendAll(socket, Head("200 OK", "Content-Type: text/html\r\nContent-Encoding: gzip\r\n")))
            return;
        z_stream stream{};
        // Uses gzip framing (15 + 16) at best compression. zeros holds a megabyte of spaces, which
        // deflates to very little, so the client inflates far more than it receives.
        deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
        std::string zeros(1 << 20, ' ');
        std::string out(1 << 16, '\0');
        bool open = true;
        // The same input is fed again and again with Z_NO_FLUSH and never finished, so the stream
        // has no end. The inner loop sends whatever deflate wrote, possibly nothing, until the
        // input is used up.
        while (open && !m_stopping) {
            stream.next_in = reinterpret_cast<Bytef *>(zeros.data());
            stream.avail_in = static_cast<uInt>(zeros.size());
            while (open && stream.avail_in > 0) {
                stream.next_out = reinterpret_cast<Bytef *>(out.data());
                stream.avail_out = static_cast<uInt>(out.size());
                deflate(&stream, Z_NO_FLUSH);
                open = SendAll(socket, std::string_view(out.data(), out.size() - stream.avail_out));
            }
        }
        deflateEnd(&stream);
    } else if (path.rfind("/loop/", 0) == 0) {
        // strtol reads the number after /loop/, so /loop/0 redirects to /loop/1, then to /loop/2,
        // and each step is a new URL.
        SendAll(socket, Redirect("/loop/" + std::to_string(std::strtol(path.c_str() + 6, nullptr, 10) + 1)));
    } else if (path == "/self") {
        SendAll(socket, Redirect("/self"));
    } else if (path == "/to-file") {
        SendAll(socket, Redirect("file:///etc/passwd"));
    } else if (path == "/to-ftp") {
        SendAll(socket, Redirect("ftp://127.0.0.1:1/pub/file.zip"));
    } else if (path == "/to-javascript") {
        SendAll(socket, Redirect("javascript:alert(document.cookie)"));
    } else if (path == "/short-body") {
        // Claims 5000 bytes but sends only a few, then closes.
        SendAll(socket,
                Head("200 OK", "Content-Type: text/html\r\nContent-Length: 5000\r\n") + "<html><a href=\"/s\">");
    } else if (path == "/negative-length") {
        SendAll(socket, Head("200 OK", "Content-Type: text/html\r\nContent-Length: -42\r\n") + "<html>negative</html>");
    } else if (path == "/two-lengths") {
        // The body after the blank line is 23 bytes long and matches neither length; taking the
        // first length, 10 bytes, yields "<html>0123".
        SendAll(socket, Head("200 OK", "Content-Type: text/html\r\nContent-Length: 10\r\nContent-Length: 20\r\n") +
                            "<html>0123456789</html>");
    } else if (path == "/bad-chunk") {
        // The second chunk's size line is "zz", which is not hexadecimal.
        SendAll(socket, Head("200 OK", "Content-Type: text/html\r\nTransfer-Encoding: chunked\r\n") +
                            "6\r\n<html>\r\nzz\r\nnot a chunk\r\n0\r\n\r\n");
    } else if (path == "/reset") {
        Reset(socket);
    } else if (path == "/reset-midway") {
        SendAll(socket,
                Head("200 OK", "Content-Type: text/html\r\nContent-Length: 100000\r\n") + "<html><a href=\"/r\">");
        // The short pause lets the partial body reach the client before the reset.
        Pause(50);
        Reset(socket);
    } else if (path == "/bad-status") {
        SendAll(socket, "\x01\x02 garbage instead of a status line \xff\r\n\r\n<html></html>");
    } else if (path == "/huge-headers") {
        std::string headers = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n";
        const std::string filler(1000, 'h');
        // About 4 MB is sent as 4000 header lines of roughly 1 KB each, one send per line. The
        // status line goes with the first send, which is why headers is cleared after it.
        for (int i = 0; i < 4000 && !m_stopping; ++i) {
            if (!SendAll(socket, headers + "X-Filler-" + std::to_string(i) + ": " + filler + "\r\n"))
                return;
            headers.clear();
        }
        SendAll(socket, "Content-Length: 6\r\n\r\n<html>");
    } else if (path == "/malformed-headers") {
        SendAll(socket,
                "HTTP/1.1 200 OK\r\nthis line is not a header\r\n\x01\x02: \xff\xfe\r\nContent-Type text/html\r\n"
                ": no name\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n"
                "<html><a href=\"/after-malformed\">x</a></html>");
    } else if (path == "/cookies") {
        std::string headers;
        // 3000 Set-Cookie headers, each with a distinct name.
        for (int i = 0; i < 3000; ++i)
            headers += "Set-Cookie: c" + std::to_string(i) + "=v" + std::to_string(i) + "; Path=/\r\n";
        SendAll(socket, Page("<html>cookies</html>", headers));
    } else if (path == "/links") {
        std::string body = "<html><body>\n";
        // Reserving avoids repeated growth while the 100000 links, a few megabytes in all, are
        // appended.
        body.reserve(4'000'000);
        for (int i = 0; i < 100000; ++i)
            body += "<a href=\"/sink/" + std::to_string(i) + ".html\">" + std::to_string(i) + "</a>\n";
        SendAll(socket, Page(body + "</body></html>"));
    } else if (path == "/calendar") {
        // month has no bound in either direction, so each page links to two new URLs: month=0
        // leads to month=1 and month=-1.
        const long month = QueryNumber(query, "month");
        SendAll(socket,
                Page("<html><a href=\"/calendar?month=" + std::to_string(month + 1) +
                     "\">next</a> <a href=\"/calendar?month=" + std::to_string(month - 1) + "\">previous</a></html>"));
    } else if (path.rfind("/deep/", 0) == 0) {
        // The links are relative, so /deep/a/ leads to /deep/a/a/ and /deep/a/b/, each one level
        // deeper.
        SendAll(socket, Page("<html><a href=\"a/\">deeper</a> <a href=\"b/\">other</a></html>"));
    } else if (path == "/sid/page") {
        // Each connection thread seeds its own generator, so each page links to three newly drawn
        // session ids.
        thread_local std::mt19937_64 random(std::random_device{}());
        std::string body = "<html>";
        for (int i = 0; i < 3; ++i)
            body += "<a href=\"/sid/page?sid=" + std::to_string(random()) + "\">again</a>";
        SendAll(socket, Page(body + "</html>"));
    } else {
        // Any other path, such as the /sink/ and /endless/ links, gets a small page that names it.
        SendAll(socket, Page("<html>" + path + "</html>"));
    }
}

}  // namespace skiffmark::test
