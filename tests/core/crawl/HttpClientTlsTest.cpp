// The HTTP client over TLS, against an https site on 127.0.0.1 whose
// certificate an authority made for the test signed: the server is trusted
// only through the certificates the settings name, https-only refuses a
// plain address before anything is sent, and the body limit and the
// progress reports hold over https.
#include "core/crawl/HttpClient.h"
#include "support/TempHive.h"
#include "support/TestCertificates.h"
#include "support/TestSite.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace skiffmark;
using namespace skiffmark::test;

namespace {

// Bytes no server compresses: the length announced is then the body's own.
std::string BinaryBody(std::size_t size)
{
    // The same size always gives the same bytes, so a test can compare the fetched body with a
    // fresh copy made here.
    std::string body(size, '\0');
    std::uint32_t state = 2463534242u;
    for (char &byte : body) {
        // A multiply-and-add step that wraps modulo 2^32; each byte is the top eight bits of the
        // new state.
        state = state * 1664525u + 1013904223u;
        byte = static_cast<char>(state >> 24);
    }
    return body;
}

const char *const kBinaryType = "application/octet-stream";

// Keeps every progress report in the order the client made it, next to the final response.
struct TFetch {
    THttpResponse response;
    std::vector<std::pair<std::int64_t, std::int64_t>> progress;  // received, announced
};

TFetch Fetch(const std::string &url, THttpClientSettings settings)
{
    TFetch fetch;
    // Set before the settings are moved into the client, so the client is built with the recorder
    // in place.
    settings.onProgress = [&fetch](std::int64_t received, std::int64_t announced) {
        fetch.progress.emplace_back(received, announced);
    };
    THttpClient client(std::move(settings), nullptr);
    fetch.response = client.Get(url);
    return fetch;
}

class HttpClientTlsTest : public testing::Test {
protected:
    // m_folder is declared before m_certificates, so it is built first and its path exists when
    // the certificates are written there; swapping the two declarations would break this.
    HttpClientTlsTest() : m_certificates(m_folder.Path()) {}

    // https allowed, trusting caFile alone (empty: the system's store).
    static THttpClientSettings Settings(const std::string &caFile)
    {
        THttpClientSettings settings;
        settings.ssl = true;
        settings.caFile = caFile;
        // Far beyond any handshake: only the failure a case expects may end a request.
        settings.connectTimeoutMs = 120000;
        settings.readTimeoutMs = 120000;
        return settings;
    }

    TTempDirectory m_folder;
    TTestCertificates m_certificates;
};

// Each case fetches one page over https; only the file of the authority that signed the server's
// certificate lets it through, and an unrelated authority or the system store must fail the
// handshake.
TEST_F(HttpClientTlsTest, ServerIsTrustedOnlyThroughTheNamedAuthority)
{
    enum class TTrust {
        TestCa,
        OtherCa,
        SystemStore
    };
    struct TCase {
        const char *name;
        TTrust trust;
        bool httpsOnly;
        bool delivered;
    };
    const TCase kCases[] = {
        {"the authority that signed it", TTrust::TestCa, false, true},
        {"the authority that signed it, https only", TTrust::TestCa, true, true},
        {"an unrelated authority", TTrust::OtherCa, false, false},
        {"the system's store", TTrust::SystemStore, false, false},
    };
    const std::string body = "<html><body>over tls</body></html>";
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        // A fresh site per case, so request counts and the request log start empty.
        TTestSite site(m_certificates);
        site.Html("/page.html", body);
        site.Start();
        // Guards the premise: without an https address on loopback the trust cases would test
        // nothing.
        ASSERT_EQ(site.URL("/page.html").rfind("https://127.0.0.1:", 0), 0u);

        // TestCa names the signing authority's file, OtherCa a file from an unrelated authority,
        // and SystemStore passes an empty string.
        THttpClientSettings settings = Settings(c.trust == TTrust::TestCa    ? m_certificates.CaFile()
                                                : c.trust == TTrust::OtherCa ? m_certificates.OtherCaFile()
                                                                             : std::string());
        settings.httpsOnly = c.httpsOnly;
        const TFetch fetch = Fetch(site.URL("/page.html"), settings);
        if (c.delivered) {
            EXPECT_EQ(fetch.response.error, THttpError::None) << fetch.response.errorMessage;
            EXPECT_EQ(fetch.response.code, 200);
            EXPECT_EQ(fetch.response.body, body);
            EXPECT_EQ(site.CountRequests("GET", "/page.html"), 1);
        } else {
            // A refused server leaves no status code, no body and no progress report at all.
            EXPECT_NE(fetch.response.error, THttpError::None);
            EXPECT_FALSE(fetch.response.errorMessage.empty());
            EXPECT_EQ(fetch.response.code, 0);
            EXPECT_TRUE(fetch.response.body.empty());
            EXPECT_TRUE(fetch.progress.empty());
            // The handshake failed: no request was ever read.
            EXPECT_TRUE(site.Requests().empty());
        }
    }
}

// With httpsOnly the client must refuse a plain http address, whether asked directly or reached by
// a redirect from the https site, and must not connect to it.
TEST_F(HttpClientTlsTest, HttpsOnlyRefusesPlainHttpBeforeAnyRequest)
{
    struct TCase {
        const char *name;
        bool httpsOnly;
        bool throughSecureRedirect;  // asked at the https site, which sends it to the plain one
        bool refused;
    };
    const TCase kCases[] = {
        {"plain address, https only", true, false, true},
        {"redirect to a plain address, https only", true, true, true},
        {"plain address, http allowed", false, false, false},
        {"redirect to a plain address, http allowed", false, true, false},
    };
    const std::string body = "<html><body>plain</body></html>";
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        TTestSite plain;
        plain.Html("/page.html", body);
        plain.Start();
        TTestSite secure(m_certificates);
        // The https site answers /moved.html with a redirect to the plain site's absolute address.
        secure.Redirect("/moved.html", plain.URL("/page.html"));
        secure.Start();

        THttpClientSettings settings = Settings(m_certificates.CaFile());
        settings.httpsOnly = c.httpsOnly;
        const std::string url = c.throughSecureRedirect ? secure.URL("/moved.html") : plain.URL("/page.html");
        const TFetch fetch = Fetch(url, settings);
        // The redirect itself is fetched over https exactly once; only the next hop to the plain
        // site is refused.
        EXPECT_EQ(secure.CountRequests("GET", "/moved.html"), c.throughSecureRedirect ? 1 : 0);
        if (c.refused) {
            EXPECT_NE(fetch.response.error, THttpError::None);
            EXPECT_TRUE(fetch.response.body.empty());
            // The plain site saw nothing, so the refusal came before any request was sent.
            EXPECT_TRUE(plain.Requests().empty());
        } else {
            EXPECT_EQ(fetch.response.error, THttpError::None) << fetch.response.errorMessage;
            EXPECT_EQ(fetch.response.code, 200);
            EXPECT_EQ(fetch.response.body, body);
            EXPECT_EQ(plain.CountRequests("GET", "/page.html"), 1);
        }
    }
}

TEST_F(HttpClientTlsTest, BodyOverTheLimitIsDroppedWhole)
{
    // 256 KiB plus 3, that is 262147 bytes. The limit is inclusive: 262146 is over it, 262147 is
    // not, and 0 takes the client's default, which must be at least 262147.
    const std::size_t kBodyBytes = 256 * 1024 + 3;
    struct TCase {
        const char *name;
        std::size_t maxBodyBytes;
        bool overLimit;
    };
    const TCase kCases[] = {
        {"far below the body", 1000, true},
        {"one byte short of the body", kBodyBytes - 1, true},
        {"exactly the body", kBodyBytes, false},
        {"the default", 0, false},
    };
    const std::string body = BinaryBody(kBodyBytes);
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        TTestSite site(m_certificates);
        site.Page("/file.bin", {200, body, kBinaryType});
        site.Start();

        THttpClientSettings settings = Settings(m_certificates.CaFile());
        settings.maxBodyBytes = c.maxBodyBytes;
        const TFetch fetch = Fetch(site.URL("/file.bin"), settings);
        EXPECT_EQ(fetch.response.code, 200);
        // The status code stays 200 even when the body is dropped, and the page is still fetched
        // only once.
        EXPECT_EQ(fetch.response.bodyOverLimit, c.overLimit);
        EXPECT_EQ(site.CountRequests("GET", "/file.bin"), 1);
        if (c.overLimit) {
            EXPECT_TRUE(fetch.response.body.empty());
            // Progress is never reported past the limit, so the client stops counting once the
            // limit is crossed instead of reading the whole body.
            for (const auto &[received, announced] : fetch.progress)
                EXPECT_LE(static_cast<std::size_t>(received), c.maxBodyBytes);
        } else {
            EXPECT_EQ(fetch.response.error, THttpError::None) << fetch.response.errorMessage;
            EXPECT_EQ(fetch.response.body.size(), kBodyBytes);
            EXPECT_TRUE(fetch.response.body == body);  // not printed: a quarter of a megabyte
        }
    }
}

// Over any number of TLS records, progress must rise strictly, end exactly at the body size and
// report the announced length each time.
TEST_F(HttpClientTlsTest, ProgressEndsAtTheBodySizeWithTheAnnouncedLength)
{
    // One byte, a little over one TLS record and many records.
    for (const std::size_t size : {std::size_t{1}, std::size_t{16 * 1024 + 1}, std::size_t{300 * 1024}}) {
        SCOPED_TRACE(testing::Message() << size << " bytes");
        const std::string body = BinaryBody(size);
        TTestSite site(m_certificates);
        site.Page("/file.bin", {200, body, kBinaryType});
        site.Start();

        const TFetch fetch = Fetch(site.URL("/file.bin"), Settings(m_certificates.CaFile()));
        ASSERT_EQ(fetch.response.error, THttpError::None) << fetch.response.errorMessage;
        EXPECT_EQ(fetch.response.contentLength, static_cast<std::int64_t>(size));
        EXPECT_EQ(fetch.response.body.size(), size);
        ASSERT_FALSE(fetch.progress.empty());
        EXPECT_EQ(fetch.progress.back().first, static_cast<std::int64_t>(size));
        // Starting from 0 with a strict comparison also rules out an empty first report and any
        // repeated report.
        std::int64_t previous = 0;
        for (const auto &[received, announced] : fetch.progress) {
            EXPECT_GT(received, previous);
            EXPECT_EQ(announced, fetch.response.contentLength);
            previous = received;
        }
    }
}

}  // namespace
