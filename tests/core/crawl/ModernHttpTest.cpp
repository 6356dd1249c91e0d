// HTTP/2 and content encodings: a walk of an nghttpd server on 127.0.0.1
// (the Debian package nghttp2-server) goes over HTTP/2, a server without
// HTTP/2 is still read over HTTP/1.1, and every encoding the installed
// libcurl decodes is offered and decoded.
#include "core/crawl/HttpClient.h"
#include "core/crawl/SiteWalker.h"
#include "core/platform/HttpLibrary.h"
#include "support/Gzip.h"
#include "support/TempHive.h"
#include "support/TestCertificates.h"
#include "support/TestSite.h"
#include "support/WalkHarness.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <thread>

// Passed to posix_spawn, so the server inherits this process's environment.
extern char **environ;

using namespace skiffmark;
using namespace skiffmark::test;

namespace {

// The first of the usual places that holds an executable named name; empty: none.
std::string FindProgram(const std::string &name)
{
    // Searched in this order, so a copy in /usr/sbin is used before one in /usr/local/bin.
    for (const char *folder : {"/usr/sbin", "/usr/bin", "/usr/local/sbin", "/usr/local/bin"}) {
        const std::string path = std::string(folder) + "/" + name;
        if (access(path.c_str(), X_OK) == 0)
            return path;
    }
    return {};
}

// Binds a socket with port 0 on loopback so the kernel picks a free port, then reads the port back
// with getsockname; returns 0 if any step fails.
int UnusedPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        if (fd >= 0)
            close(fd);
        return 0;
    }
    // The port is released here, which is why the caller has to cope with losing it.
    close(fd);
    return ntohs(address.sin_port);
}

bool Accepts(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool connected = fd >= 0 && connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    if (fd >= 0)
        close(fd);
    return connected;
}

void WriteFile(const std::string &path, const std::string &text)
{
    // The temporary stream is flushed and closed at the end of the statement, so the file is
    // complete before the next line runs.
    std::ofstream(path, std::ios::binary) << text;
}

std::string ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file byte for byte; a missing file gives an empty string.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// nghttpd serving a folder over TLS on 127.0.0.1, stopped with the object.
class TNghttpd {
public:
    // On failure m_port stays 0, and callers check Port() for that.
    TNghttpd(const std::string &program, const std::string &folder, const TTestCertificates &certificates)
    {
        // The port is free when chosen; another process may take it before
        // the server binds it, and then the server ends and another is tried.
        for (int attempt = 0; attempt < 5 && m_port == 0; ++attempt) {
            const int port = UnusedPort();
            if (port == 0)
                continue;
            const std::string address = "--address=127.0.0.1";
            const std::string documents = "--htdocs=" + folder;
            const std::string portText = std::to_string(port);
            // Each argument is a separate argv entry with no shell, so spaces in the paths are
            // passed through unchanged.
            std::vector<std::string> arguments = {
                program, address, documents, portText, certificates.KeyFile(), certificates.CertificateFile()};
            std::vector<char *> argv;
            for (auto &argument : arguments)
                argv.push_back(argument.data());
            argv.push_back(nullptr);
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            // The server's standard output and standard error are sent to /dev/null so they do not
            // mix with the test output.
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
            posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
            const int spawned = posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), environ);
            posix_spawn_file_actions_destroy(&actions);
            // A spawn failure is not retried, because a new port would not help.
            if (spawned != 0) {
                m_pid = 0;
                return;
            }
            if (WaitUntilListening(port))
                m_port = port;
            else
                Stop();
        }
    }
    ~TNghttpd() { Stop(); }
    // Copying is deleted because two copies would both signal and reap the same process.
    TNghttpd(const TNghttpd &) = delete;
    TNghttpd &operator=(const TNghttpd &) = delete;

    int Port() const { return m_port; }
    std::string URL(const std::string &path) const { return "https://127.0.0.1:" + std::to_string(m_port) + path; }

private:
    // Until the server accepts a connection or has ended; the bound only
    // guards against a hang, far beyond any start.
    bool WaitUntilListening(int port)
    {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        while (std::chrono::steady_clock::now() < giveUp) {
            int status = 0;
            // With WNOHANG, waitpid returns the pid only when the child has ended; that also reaps
            // it, and clearing m_pid keeps Stop from signalling a pid that may be reused.
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = 0;
                return false;
            }
            if (Accepts(port))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // SIGTERM followed by a blocking waitpid reaps the server; the m_pid check makes a second
    // call, such as from the destructor after a failed attempt, do nothing.
    void Stop()
    {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGTERM);
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = 0;
    }

    pid_t m_pid = 0;
    int m_port = 0;
};

// The libcurl client, trusting the test's authority, noting the protocol of each answer.
class TRecordingAgent final : public THttpAgent {
public:
    // versions and lock belong to the test and must outlive every agent; all agents made by the
    // factory share them, hence the mutex.
    TRecordingAgent(THttpClientSettings settings, THttpClientEvents *events, std::vector<std::string> &versions,
                    std::mutex &lock)
        : m_client(std::move(settings), events), m_versions(versions), m_lock(lock)
    {
    }
    THttpResponse Head(const std::string &url) override { return Note(m_client.Head(url)); }
    THttpResponse Get(const std::string &url) override { return Note(m_client.Get(url)); }
    THttpResponse GetPrefix(const std::string &url, std::size_t maxBytes, int maxRedirects) override
    {
        return Note(m_client.GetPrefix(url, maxBytes, maxRedirects));
    }
    void SetReferer(const std::string &referer) override { m_client.SetReferer(referer); }
    void ForceStop() override { m_client.ForceStop(); }

private:
    // Records the protocol of every Head, Get and GetPrefix answer, so a walk adds at least one
    // entry per request.
    THttpResponse Note(THttpResponse response)
    {
        std::lock_guard guard(m_lock);
        m_versions.push_back(response.httpVersion);
        return response;
    }
    THttpClient m_client;
    std::vector<std::string> &m_versions;
    std::mutex &m_lock;
};

// For example, {"gzip", "br"} gives "gzip, br", which is the form the client's Accept-Encoding
// header is compared with.
std::string Joined(const std::vector<std::string> &parts)
{
    std::string text;
    for (const auto &part : parts)
        text += (text.empty() ? "" : ", ") + part;
    return text;
}

// text compressed by a command-line compressor ("brotli", "zstd"); empty when it is not installed.
std::string CompressedBy(const std::string &tool, const std::string &text, const TTempDirectory &folder)
{
    // A missing compressor gives an empty body, which the caller treats as a row to skip.
    const std::string program = FindProgram(tool);
    if (program.empty())
        return {};
    // Both calls reuse the same two files; they run one after the other, so each call overwrites
    // the previous output before reading it.
    const std::string in = folder.File("plain.html");
    const std::string out = folder.File("packed");
    WriteFile(in, text);
    // Every part of the command is a path this test made.
    // brotli's -q is its quality: only zstd is told to be quiet.
    const std::string command = program + (tool == "zstd" ? " -q" : "") + " -c " + in + " > " + out;
    // A non-zero exit status is also treated as no compressor.
    if (std::system(command.c_str()) != 0)
        return {};
    return ReadFile(out);
}

bool Has(const std::vector<std::string> &list, const std::string &item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

TEST(ModernHttpTest, WalkOfAnHttp2ServerGoesOverHttp2)
{
    const std::string program = FindProgram("nghttpd");
    if (program.empty())
        GTEST_SKIP() << "nghttpd is not installed (Debian package nghttp2-server, installed by scripts/deps.sh)";
    if (!TlsAvailable() || !Http2Available())
        GTEST_SKIP() << "the installed libcurl speaks no TLS or no HTTP/2";
    TTempDirectory keys;
    TTempDirectory documents;
    const TTestCertificates certificates(keys.Path());
    // The index links to a and b, and a links to c, so c is reached only by following a link from
    // a page the walk found.
    WriteFile(documents.File("index.html"), "<a href=\"a.html\">a</a> <a href=\"b.html\">b</a>");
    WriteFile(documents.File("a.html"), "<a href=\"c.html\">c</a>");
    WriteFile(documents.File("b.html"), "b");
    WriteFile(documents.File("c.html"), "c");
    const TNghttpd server(program, documents.Path(), certificates);
    ASSERT_NE(server.Port(), 0) << "nghttpd did not start";

    TWalkHarness harness;
    TRecordingHost host;
    harness.Set("WalkerDefaultDepthSite", std::int32_t{0});
    harness.Set("AgentHandleSSL", true);
    std::vector<std::string> versions;
    std::mutex lock;
    // Every agent the walk creates trusts the test's certificate authority and records into the
    // same list.
    harness.agentFactory = [&](THttpClientSettings settings, THttpClientEvents *events) -> std::unique_ptr<THttpAgent> {
        settings.caFile = certificates.CaFile();
        return std::make_unique<TRecordingAgent>(std::move(settings), events, versions, lock);
    };
    auto record = harness.MakeSite(server.URL("/index.html"));
    harness.Walk(record, host);

    for (const char *page : {"/a.html", "/b.html", "/c.html"}) {
        SCOPED_TRACE(page);
        ASSERT_NE(host.Row(server.URL(page)), nullptr);
    }
    // The index plus a, b and c.
    EXPECT_EQ(record->PagesVisited, 4);
    // Taken because the agents append under the same lock.
    std::lock_guard guard(lock);
    // At least one recorded answer per page; extra requests such as HEAD add entries, and every
    // one of them must be HTTP/2.
    ASSERT_GE(versions.size(), 4u);
    for (const auto &version : versions)
        EXPECT_EQ(version, "HTTP/2");
}

TEST(ModernHttpTest, ServerWithoutHttp2IsReadOverHttp11)
{
    if (!TlsAvailable())
        GTEST_SKIP() << "the installed libcurl speaks no TLS";
    // The same client settings are tried against a plain and a TLS server, so asking for TLS and
    // HTTP/2 support must still work over HTTP/1.1.
    for (const bool secure : {false, true}) {
        SCOPED_TRACE(secure ? "https" : "http");
        TTempDirectory keys;
        const TTestCertificates certificates(keys.Path());
        auto site = secure ? std::make_unique<TTestSite>(certificates) : std::make_unique<TTestSite>();
        site->Html("/", "plain");
        site->Start();
        THttpClientSettings settings;
        settings.ssl = true;
        settings.caFile = certificates.CaFile();
        // The long timeouts only keep a slow machine from failing the request.
        settings.connectTimeoutMs = 120000;
        settings.readTimeoutMs = 120000;
        THttpClient client(std::move(settings), nullptr);
        const THttpResponse response = client.Get(site->URL("/"));
        EXPECT_EQ(response.code, 200);
        EXPECT_EQ(response.body, "plain");
        EXPECT_EQ(response.httpVersion, "HTTP/1.1");
    }
}

TEST(ModernHttpTest, EveryEncodingLibcurlDecodesIsOfferedAndDecoded)
{
    // Gives the encodings this libcurl can decode, in the order the client advertises them.
    const std::vector<std::string> decoded = DecodedContentEncodings();
    ASSERT_TRUE(Has(decoded, "gzip"));  // libcurl without zlib is not one we build on
    const std::string page = "<html><a href=\"packed-link.html\">packed</a></html>";
    TTempDirectory folder;
    struct TCase {
        const char *encoding;
        std::string body;
    };
    const TCase cases[] = {
        {"gzip", GzipOf(page)},
        {"br", CompressedBy("brotli", page, folder)},
        {"zstd", CompressedBy("zstd", page, folder)},
    };
    for (const TCase &row : cases) {
        SCOPED_TRACE(row.encoding);
        if (!Has(decoded, row.encoding) || row.body.empty()) {
            // Printed instead of GTEST_SKIP, so the remaining encodings are still tried.
            std::cout << "[ SKIPPED  ] " << row.encoding << ": not decoded by this libcurl or no compressor\n";
            continue;
        }
        TTestSite site;
        site.Page("/", {200, row.body, "text/html", {{"Content-Encoding", row.encoding}}});
        site.Start();
        THttpClientSettings settings;
        settings.connectTimeoutMs = 120000;
        settings.readTimeoutMs = 120000;
        THttpClient client(std::move(settings), nullptr);
        const THttpResponse response = client.Get(site.URL("/"));
        EXPECT_EQ(response.code, 200);
        EXPECT_EQ(response.body, page);
        ASSERT_EQ(site.Requests().size(), 1u);
        // Every decodable encoding is offered in each request, for example "gzip, br, zstd", not
        // just the one the server uses.
        EXPECT_EQ(site.Requests()[0].acceptEncoding, Joined(decoded));
    }
}

TEST(ModernHttpTest, WithoutDecodingTheBodyIsKeptAsSent)
{
    const std::string packed = GzipOf("<html>kept packed</html>");
    TTestSite site;
    site.Page("/", {200, packed, "text/html", {{"Content-Encoding", "gzip"}}});
    site.Start();
    THttpClientSettings settings;
    // With decompression off, the gzip bytes must come back unchanged.
    settings.decompress = false;
    settings.connectTimeoutMs = 120000;
    settings.readTimeoutMs = 120000;
    THttpClient client(std::move(settings), nullptr);
    const THttpResponse response = client.Get(site.URL("/"));
    EXPECT_EQ(response.body, packed);
    ASSERT_EQ(site.Requests().size(), 1u);
    // The request still offers an encoding, so the server sends the packed body.
    EXPECT_EQ(site.Requests()[0].acceptEncoding, "*");
}
