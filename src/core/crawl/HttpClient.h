// The HTTP client of one walker: HEAD and GET over libcurl with the walker's
// time-outs, redirects followed one hop at a time, cookies, compression, TLS
// and proxy. A request runs on the walker's thread; ForceStop may be called
// from any thread and ends a running request at once.
#pragma once

#include "core/crawl/SiteWalkerProxyOptions.h"
#include "core/platform/Clock.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace skiffmark {

struct THttpClientSettings {
    bool ssl = false;  // https requests allowed (the site's start URL is https)
    bool decompress = true;
    bool followRedirects = true;
    int maxRedirects = 20;
    bool cookies = true;
    int readTimeoutMs = 5000;  // no byte received for that long
    int connectTimeoutMs = 5000;
    bool forceEncode = true;
    TSiteWalkerProxyOptions proxy;
    std::string userAgent;
    std::string referer;            // empty: none
    const TClock *clock = nullptr;  // what silence and slowness are measured on; null: the steady clock
    std::string caFile;             // certificates to trust instead of the system's; empty: the system's
    bool httpsOnly = false;         // refuse any request that is not https
    std::size_t maxBodyBytes = 0;   // 0: THttpClient::kMaxBodyBytes
    // During a GET: the body bytes received and the length announced (-1: none).
    std::function<void(std::int64_t received, std::int64_t announced)> onProgress;
};

// How a request failed, from the walker's point of view.
enum class THttpError {
    None,
    Protocol,  // the server answered with an error status
    ReadTimeout,
    ConnectTimeout,
    PeerClosed,  // the server closed the connection gracefully
    Other,
};

// Name of an error kind, as log lines show it.
const char *HttpErrorName(THttpError error);

// Why no answer came, finer than THttpError: what a link check reports.
enum class THttpFailure {
    None,              // an answer came (whatever its status)
    Timeout,           // connect or read time-out
    Refused,           // the connection was refused, reset or closed without an answer
    Tls,               // the TLS handshake or the certificate failed
    Dns,               // the host (or proxy) name does not resolve
    TooManyRedirects,  // more hops than allowed
    Other,
};

// The failure a libcurl result code (a CURLcode) stands for; None for CURLE_OK.
THttpFailure HttpFailureOfCurlCode(int curlCode);

struct THttpResponse {
    int code = 0;            // 0: no response was received
    std::string statusText;  // reason phrase of the status line
    std::int64_t contentLength = -1;
    std::string contentType;
    std::string body;  // GET only, decoded
    THttpError error = THttpError::None;
    THttpFailure failure = THttpFailure::None;
    std::string errorMessage;
    bool bodyOverLimit = false;  // the decoded body passed the hard limit
    std::string finalURL;        // after the redirects that were followed
    bool transient = false;      // worth another attempt: time-outs, dropped connections, 5xx
    std::string retryAfter;      // the Retry-After header as sent; empty: none
    std::string date;            // the Date header as sent
    std::string httpVersion;     // of the last answer: "HTTP/1.1", "HTTP/2"; empty when none came
};

// Messages of the failures the client itself decides on.
inline constexpr const char *kReadTimedOut = "Read timed out.";
inline constexpr const char *kConnectTimedOut = "Connect timed out.";
inline constexpr const char *kTransferTooSlow = "Transfer too slow.";
inline constexpr const char *kTransferTooLong = "Transfer took too long.";

// What the client tells its walker during a request.
class THttpClientEvents {
public:
    virtual ~THttpClientEvents() = default;
    // Before a redirect is followed: the target and the status that asked for
    // it. False: not followed, the redirect's own answer ends the request.
    virtual bool OnRedirect(const std::string &target, int code) = 0;
    // A cookie the server set and the store kept (new or refreshed); only
    // with cookies on.
    virtual void OnNewCookie(const std::string &path, const std::string &domain, const std::string &expires,
                             const std::string &value) = 0;
    // The store is full: this and further new cookies are refused. Once per client.
    virtual void OnCookiesRefused(std::size_t storedCookies) = 0;
    // A kept-alive connection gave an answer that could not be read (its
    // server left bytes on it, such as a body after a HEAD answer): the request
    // is asked again at once on a new connection.
    virtual void OnFreshConnectionRetry(const std::string &url, const std::string &message) = 0;
};

// What a walker asks of its HTTP client. A request runs on the walker's
// thread; ForceStop may be called from any thread.
class THttpAgent {
public:
    virtual ~THttpAgent() = default;
    virtual THttpResponse Head(const std::string &url) = 0;
    virtual THttpResponse Get(const std::string &url) = 0;
    virtual void SetReferer(const std::string &referer) = 0;
    // A GET for a small file (robots.txt): redirects followed up to
    // maxRedirects whatever the walker's own setting, and only the first
    // maxBytes of the body read and kept (bodyOverLimit tells it was cut).
    virtual THttpResponse GetPrefix(const std::string &url, std::size_t maxBytes, int maxRedirects);
    // Time-outs of 1 ms and the running request ended now.
    virtual void ForceStop() = 0;
};

// Makes a walker's agent; the events outlive it.
using THttpAgentFactory =
    std::function<std::unique_ptr<THttpAgent>(THttpClientSettings settings, THttpClientEvents *events)>;

class THttpClient final : public THttpAgent {
public:
    static constexpr std::size_t kMaxBodyBytes = 64u * 1024 * 1024;
    static constexpr std::size_t kMaxHeaderBytes = 256u * 1024;

    THttpClient(THttpClientSettings settings, THttpClientEvents *events);
    ~THttpClient() override;
    THttpClient(const THttpClient &) = delete;
    THttpClient &operator=(const THttpClient &) = delete;

    THttpResponse Head(const std::string &url) override;
    THttpResponse Get(const std::string &url) override;
    THttpResponse GetPrefix(const std::string &url, std::size_t maxBytes, int maxRedirects) override;

    void SetReferer(const std::string &referer) override;
    const THttpClientSettings &Settings() const { return m_settings; }
    void ForceStop() override;

private:
    struct TTransfer;
    THttpResponse Perform(const std::string &url, bool headersOnly, bool getForHeaders);
    bool RunOneRequest(TTransfer &transfer);
    void TakeCookie(const std::string &header, const std::string &url);

    const TClock &Clock() const { return m_settings.clock ? *m_settings.clock : SteadyClock(); }
    std::size_t BodyLimit() const { return m_settings.maxBodyBytes ? m_settings.maxBodyBytes : kMaxBodyBytes; }

    THttpClientSettings m_settings;
    THttpClientEvents *m_events;
    std::atomic<bool> m_stopRequested{false};
    bool m_keepBodyPrefix = false;  // during GetPrefix: the body is cut at the limit, not dropped
    std::atomic<int> m_readTimeoutMs;
    struct TImpl;
    std::unique_ptr<TImpl> m_impl;
};

// The request form of a URL: bytes a request line cannot carry are
// percent-encoded; with forceEncode the query is encoded as a form would be.
std::string EncodeRequestURL(const std::string &url, bool forceEncode);

}  // namespace skiffmark
