// Hostile and broken pages: every walk must end by itself, in bounded time,
// with the error logged and the walk going on where it can.
#include "core/crawl/SiteStatus.h"
#include "core/i18n/Messages.h"
#include "support/TestClocks.h"
#include "support/TestSite.h"
#include "support/WalkHarness.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <zlib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <random>
#include <thread>

using namespace skiffmark;
using namespace skiffmark::test;

namespace {

class SiteWalkerBadInputTest : public testing::Test {
protected:
    void SetUp() override { SetLanguage(kLanguageEnglish); }
    TWalkHarness harness;
    TTestSite site;
    TRecordingHost host;
};

// A port that accepts connections (the kernel does) and never answers.
class TSilentPort {
public:
    TSilentPort() { m_socket = ListenOnLoopback(m_port); }
    ~TSilentPort() { close(m_socket); }
    int Port() const { return m_port; }

private:
    int m_socket = -1;
    int m_port = 0;
};

TEST_F(SiteWalkerBadInputTest, ServerThatNeverAnswersTimesOut)
{
    TSilentPort silent;
    harness.Set("AgentReadTimeOut", std::int32_t{400});
    const std::string url = "http://127.0.0.1:" + std::to_string(silent.Port()) + "/";
    auto record = harness.MakeSite(url);
    harness.Walk(record, host);
    EXPECT_TRUE(host.LogHas(url + " : error \"ReadTimeout : Read timed out.\""));
    EXPECT_EQ(record->Status, kStatusNoResponse);  // slow sites accepted: the page is skipped
}

TEST_F(SiteWalkerBadInputTest, BodyThatStallsHalfWay)
{
    harness.Set("AgentReadTimeOut", std::int32_t{400});
    TGate gate;  // the second half never comes while the test looks
    site.Handler("/", [wait = gate.Waiter()](const httplib::Request &, httplib::Response &response) {
        response.set_chunked_content_provider("text/html", [wait](std::size_t offset, httplib::DataSink &sink) {
            if (offset > 0) {
                wait();
                sink.done();
                return true;
            }
            const std::string half = "<a href=\"first.html\">";
            sink.write(half.data(), half.size());
            return true;
        });
    });
    site.Start();
    auto record = harness.MakeSite(site.URL("/"));
    harness.Walk(record, host);
    EXPECT_TRUE(host.LogHas(site.URL("/") + " : error \"ReadTimeout : Read timed out.\""));
    EXPECT_EQ(record->Status, kStatusNoResponse);
}

TEST_F(SiteWalkerBadInputTest, RedirectLoopEnds)
{
    harness.Set("AgentMaxRedirects", std::int32_t{5});
    site.Redirect("/", "/loop-a");
    site.Redirect("/loop-a", "/loop-b");
    site.Redirect("/loop-b", "/loop-a");
    site.Start();
    auto record = harness.MakeSite(site.URL("/"));
    harness.Walk(record, host);
    EXPECT_NE(record->Status, kStatusWalking);
    bool logged = false;
    for (const auto &line : host.log)
        logged = logged || line.find("Maximum number of redirects exceeded.") != std::string::npos;
    EXPECT_TRUE(logged);
}

std::string GzipOfZeros(std::size_t bytes)
{
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    const std::string zeros(1 << 20, ' ');
    std::string out;
    char buffer[1 << 16];
    for (std::size_t written = 0; written < bytes; written += zeros.size()) {
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zeros.data()));
        stream.avail_in = static_cast<uInt>(zeros.size());
        const int flush = written + zeros.size() >= bytes ? Z_FINISH : Z_NO_FLUSH;
        do {
            stream.next_out = reinterpret_cast<Bytef *>(buffer);
            stream.avail_out = sizeof(buffer);
            deflate(&stream, flush);
            out.append(buffer, sizeof(buffer) - stream.avail_out);
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return out;
}

TEST_F(SiteWalkerBadInputTest, CompressedBodyThatInflatesWithoutBoundIsRefused)
{
    const std::string bomb = GzipOfZeros(200u << 20);  // 200 MB of blanks in a few hundred KB
    ASSERT_LT(bomb.size(), 2u << 20);
    site.Page("/", {200, bomb, "text/html", {{"Content-Encoding", "gzip"}}});
    site.Start();
    auto record = harness.MakeSite(site.URL("/"));
    harness.Walk(record, host);
    EXPECT_TRUE(host.LogHas(site.URL("/") + " : aborted (media size exceeds limit) "));
    EXPECT_EQ(record->Status, kStatusRootMedia);
}

TEST_F(SiteWalkerBadInputTest, FiftyMegabytePageIsAnalysedToItsEnd)
{
    // Time stands still for this walk: the scan budget cannot run out however
    // slowly the machine (or a sanitizer) runs; bench/ measures the speed.
    TManualClock frozen;
    harness.clock = &frozen;
    harness.Set("ScannerLimitSize", false);
    std::string page;
    page.reserve(50u << 20);
    while (page.size() < (50u << 20))
        page += "<p>filler text of a very long page</p><a href=\"p.html\">same link</a>\n";
    page += "<a href=\"last.html\">end</a>";
    site.Html("/", page);
    site.Start();
    auto record = harness.MakeSite(site.URL("/"));
    harness.Walk(record, host);
    EXPECT_EQ(record->Status, kStatusTerminated);
    EXPECT_NE(host.Row(site.URL("/last.html")), nullptr);
}

TEST_F(SiteWalkerBadInputTest, HundredThousandLinksInOnePage)
{
    harness.Set("ScannerLimitSize", false);
    std::string page = "<html>";
    for (int i = 0; i < 100000; ++i)
        page += "<a href=\"/l" + std::to_string(i) + ".html\">" + std::to_string(i) + "</a>\n";
    site.Html("/", page);
    site.Start();
    auto record = harness.MakeSite(site.URL("/"));
    harness.Walk(record, host);
    EXPECT_EQ(record->Status, kStatusTerminated);
    EXPECT_EQ(host.rows.size(), 100000u);
    EXPECT_EQ(record->PagesQueued, 20);  // the count limit holds
}

TEST_F(SiteWalkerBadInputTest, MalformedAndBinaryPagesAndStrangeURLs)
{
    std::mt19937 random(5);
    std::string binary(200000, '\0');
    for (char &byte : binary)
        byte = static_cast<char>(random());
    binary += "<a href=\"after-binary.html\">";
    const std::string longPath = "/" + std::string(8000, 'x') + ".html";  // the test server's limit is 8192
    site.Html("/", "<a href=\"binary.html\"><a href=\"broken.html\"><a href=\"" + longPath +
                       "\"><a href=\"/sp ace%zz%4caf\xE9\x01.html\"><a href=\"/ok.html\">");
    site.Page("/binary.html", {200, binary, "text/html"});
    site.Html("/broken.html", "<a href=\"<a href=<<<>>>\"\"''<img src=\"<![CDATA[ &#; &# &amp %");
    site.Html("/ok.html", "fine");
    site.Start();
    auto record = harness.MakeSite(site.URL("/"));
    harness.Walk(record, host);
    EXPECT_EQ(record->Status, kStatusTerminated);
    EXPECT_EQ(site.CountRequests("GET", "/ok.html"), 1);
    EXPECT_EQ(site.CountRequests("HEAD", longPath), 1);
    EXPECT_NE(host.Row(site.URL("/after-binary.html")), nullptr);
    // Sent with its unsendable bytes escaped; "%4c", a valid escape, travels as it is.
    EXPECT_EQ(site.CountRequests("HEAD", "/sp ace%zzLaf\xE9\x01.html"), 1);
}

// A body that arrives a piece at a time: every 20 ms a piece, for as long as
// the test says. The walker's clock moves 100 ms at every look, so a long
// transfer in the walker's eyes is a short one for the test.
void DripPage(TTestSite &site, const std::string &path, int pieces, std::size_t pieceBytes, const std::string &last)
{
    site.Handler(path, [=](const httplib::Request &, httplib::Response &response) {
        response.set_chunked_content_provider("text/html", [=](std::size_t offset, httplib::DataSink &sink) {
            const std::size_t sent = offset / pieceBytes;
            if (pieces >= 0 && sent >= static_cast<std::size_t>(pieces)) {
                sink.write(last.data(), last.size());
                sink.done();
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            const std::string piece(pieceBytes, ' ');
            return sink.write(piece.data(), piece.size());
        });
    });
}

TEST_F(SiteWalkerBadInputTest, SlowButLiveDownloadIsReceivedWhole)
{
    TSteppingClock clock(std::chrono::milliseconds(100));
    harness.clock = &clock;
    harness.Set("AgentReadTimeOut", std::int32_t{1000});
    harness.Set("SiteSlow", false);
    // About 150 looks at the clock, so 15 s and more than ten read time-outs
    // for the walker, at 8 KiB a piece: well above 1 KiB/s.
    DripPage(site, "/", 75, 8192, "<a href=\"/end.html\">");
    site.Start();
    auto record = harness.MakeSite(site.URL("/"));
    harness.Walk(record, host);
    EXPECT_GT(clock.Readings(), 100);
    EXPECT_NE(host.Row(site.URL("/end.html")), nullptr);
    EXPECT_EQ(record->Status, kStatusTerminated);
    for (const auto &line : host.log)
        EXPECT_EQ(line.find("timed out"), std::string::npos) << line;
}

// The walker's clock for a body whose pace the server sets: the server moves
// it on before each piece, once the walker has looked at it since the last
// move, so the walker sees the transfer as the server means it, however fast
// the machine runs, and the server never runs ahead of what the walker saw.
class TServerPacedClock final : public TClock {
public:
    TTimePoint Now() const override
    {
        ++m_looks;
        return TTimePoint(std::chrono::nanoseconds(m_nanoseconds.load()));
    }
    void AdvanceOnceSeen(std::chrono::milliseconds by)
    {
        // A walker that has gone never looks again: the server goes on after a while.
        for (int wait = 0; m_looks.load() == m_looksAtLastMove && wait < 2000; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        m_looksAtLastMove = m_looks.load();
        m_nanoseconds += std::chrono::duration_cast<std::chrono::nanoseconds>(by).count();
    }

private:
    mutable std::atomic<std::int64_t> m_looks{0};
    std::int64_t m_looksAtLastMove = -1;
    std::atomic<std::int64_t> m_nanoseconds{std::int64_t{1} << 40};
};

struct TPacedBody {
    std::chrono::milliseconds thinking;  // before the first byte
    int pieces;                          // -1: without end
    std::size_t pieceBytes;
    std::chrono::milliseconds every;
};

void PacedPage(TTestSite &site, const std::string &path, TServerPacedClock &clock, const TPacedBody &pace)
{
    site.Handler(path, [&clock, pace](const httplib::Request &, httplib::Response &response) {
        response.set_chunked_content_provider("text/html", [&clock, pace](std::size_t offset, httplib::DataSink &sink) {
            const std::size_t sent = offset / pace.pieceBytes;
            if (pace.pieces >= 0 && sent >= static_cast<std::size_t>(pace.pieces)) {
                const std::string last = "<a href=\"/end.html\">";
                sink.write(last.data(), last.size());
                sink.done();
                return true;
            }
            clock.AdvanceOnceSeen(sent == 0 ? pace.thinking + pace.every : pace.every);
            const std::string piece(pace.pieceBytes, ' ');
            return sink.write(piece.data(), piece.size());
        });
    });
}

struct TPacedCase {
    const char *name;
    int readTimeoutMs;
    TPacedBody pace;
    bool received;  // else cut as too slow
};

TEST_F(SiteWalkerBadInputTest, SlowBodiesAreCutOnlyWhenNoHonestServerWouldSendThem)
{
    using std::chrono::milliseconds;
    const TPacedCase kCases[] = {
        // 600 B/s: 20 KiB in 34 s.
        {"60 bytes every 100 ms", 5000, {milliseconds(0), 342, 60, milliseconds(100)}, true},
        // A silence the read time-out allows, then 10 KiB/s.
        {"28 s of thought, then 10 KiB/s", 30000, {milliseconds(28000), 300, 1024, milliseconds(100)}, true},
        // 600 bytes a minute, for ever: cut, and asked again as after a read time-out.
        {"a byte every 100 ms", 5000, {milliseconds(0), -1, 1, milliseconds(100)}, false},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        TServerPacedClock clock;
        TWalkHarness walk;
        walk.clock = &clock;
        walk.Set("AgentReadTimeOut", std::int32_t{c.readTimeoutMs});
        walk.Set("AgentRetry", std::int32_t{2});  // the header request and two for the source
        walk.Set("SiteSlow", false);
        TTestSite server;
        PacedPage(server, "/", clock, c.pace);
        server.Html("/end.html", "end");
        server.Start();
        TRecordingHost recorder;
        auto record = walk.MakeSite(server.URL("/"));
        walk.Walk(record, recorder);
        if (c.received) {
            EXPECT_EQ(record->Status, kStatusTerminated);
            EXPECT_NE(recorder.Row(server.URL("/end.html")), nullptr);
            EXPECT_EQ(server.CountRequests("GET", "/"), 1);
            for (const auto &line : recorder.log)
                EXPECT_EQ(line.find(" : error "), std::string::npos) << line;
        } else {
            EXPECT_EQ(record->Status, kStatusNoResponse);
            EXPECT_TRUE(recorder.LogHas(server.URL("/") + " : error \"ReadTimeout : Transfer too slow.\""));
            EXPECT_TRUE(recorder.LogHas(server.URL("/") + " : source acquisition (try #2)"));
            EXPECT_EQ(server.CountRequests("GET", "/"), 2);
            for (const auto &line : recorder.log)
                EXPECT_EQ(line.find("timed out"), std::string::npos) << line;
        }
    }
}

}  // namespace
