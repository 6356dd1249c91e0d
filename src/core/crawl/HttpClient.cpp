// libcurl behind the walker's HTTP client. The multi interface drives each
// request so that the read time-out counts milliseconds without a received
// byte and ForceStop can wake a waiting transfer from another thread.
#include "core/crawl/HttpClient.h"

#include "core/crawl/CookieJar.h"
#include "core/crawl/HostName.h"
#include "core/crawl/TransferWatch.h"
#include "core/crawl/URI.h"
#include "core/platform/HttpLibrary.h"
#include "core/text/StringUtil.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <mutex>
#include <optional>
#include <utility>

namespace skiffmark {

namespace {

// The statuses that Perform follows when redirects are on; any other 3xx is returned as it is.
bool IsRedirectCode(int code)
{
    return code == 301 || code == 302 || code == 303 || code == 307 || code == 308;
}

// Tells whether the two bytes after a '%' make a valid escape.
bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Writes c as "%XY" in upper-case hex; a space (0x20) becomes "%20".
void AppendEscaped(std::string &out, unsigned char c)
{
    static const char *const kHex = "0123456789ABCDEF";
    out.push_back('%');
    out.push_back(kHex[c >> 4]);
    out.push_back(kHex[c & 15]);
}

// Bytes left as they are in a query when forceEncode is set; anything else is escaped. The c != 0
// test is needed because strchr also matches a zero byte against the terminator.
bool AllowedInQueryWhenEncoding(unsigned char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    // '%' is in the set because a valid escape was already checked in EncodeRequestURL and must
    // not be escaped twice.
    return std::strchr("-._~!$&'()*+,;=:@/?%", c) != nullptr && c != 0;
}

// Past this a body of unknown size gets room for the largest one at once,
// instead of being copied at every doubling.
constexpr std::size_t kLargeBodyBytes = 1u << 20;

// Why the client itself ended a transfer from a callback or the wait loop; RunOneRequest maps each
// value to a result after the transfer is removed.
enum class TAbort {
    None,
    Stop,
    ReadTimeout,
    TooSlow,
    TooLong,
    BodyLimit,
    BodyPrefixTaken,
    HeaderLimit,
    HeadersReceived
};

// Wall-clock seconds, the time base for cookie expiry in the jar.
std::int64_t SecondsSinceEpoch()
{
    return static_cast<std::int64_t>(std::time(nullptr));
}

// The protocol the last request of easy went over, as a status line names it.
std::string NegotiatedHttpVersion(CURL *easy)
{
    // An unknown or unset version yields an empty string rather than a guess.
    long version = 0;
    curl_easy_getinfo(easy, CURLINFO_HTTP_VERSION, &version);
    switch (version) {
    case CURL_HTTP_VERSION_1_0: return "HTTP/1.0";
    case CURL_HTTP_VERSION_1_1: return "HTTP/1.1";
    case CURL_HTTP_VERSION_2_0: return "HTTP/2";
    case CURL_HTTP_VERSION_3: return "HTTP/3";
    default: return "";
    }
}

}  // namespace

// Names for logs and reports; an out-of-range value falls through to "TransferError".
const char *HttpErrorName(THttpError error)
{
    switch (error) {
    case THttpError::None: return "None";
    case THttpError::Protocol: return "HttpProtocolError";
    case THttpError::ReadTimeout: return "ReadTimeout";
    case THttpError::ConnectTimeout: return "ConnectTimeout";
    case THttpError::PeerClosed: return "ConnectionClosedGracefully";
    case THttpError::Other: return "TransferError";
    }
    return "TransferError";
}

// Sorts libcurl result codes into coarse failure classes; codes not listed are Other.
THttpFailure HttpFailureOfCurlCode(int curlCode)
{
    switch (static_cast<CURLcode>(curlCode)) {
    case CURLE_OK: return THttpFailure::None;
    case CURLE_OPERATION_TIMEDOUT: return THttpFailure::Timeout;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return THttpFailure::Dns;
    case CURLE_COULDNT_CONNECT:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE: return THttpFailure::Refused;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CLIENTCERT:
    case CURLE_USE_SSL_FAILED: return THttpFailure::Tls;
    case CURLE_TOO_MANY_REDIRECTS: return THttpFailure::TooManyRedirects;
    default: return THttpFailure::Other;
    }
}

// Builds the bytes of the request line. The bookmark after '#' is dropped, and control bytes,
// space, bytes 0x7F and above, and characters unsafe in a URL are escaped. Example: "a b%zz#x"
// becomes "a%20b%25zz".
std::string EncodeRequestURL(const std::string &url, bool forceEncode)
{
    std::string out;
    out.reserve(url.size() + 16);
    const auto hash = url.find('#');
    const std::string_view request = std::string_view(url).substr(0, hash);
    const auto question = request.find('?');
    for (std::size_t i = 0; i < request.size(); ++i) {
        const auto c = static_cast<unsigned char>(request[i]);
        // Strictly after '?', so the '?' itself is never escaped even when forceEncode is set.
        const bool inQuery = question != std::string_view::npos && i > question;
        bool escape = c <= 0x20 || c >= 0x7F || c == '"' || c == '<' || c == '>' || c == '\\' || c == '^' || c == '`' ||
                      c == '{' || c == '|' || c == '}';
        if (c == '%' && !(i + 2 < request.size() && IsHexDigit(request[i + 1]) && IsHexDigit(request[i + 2])))
            escape = true;  // a lone "%" would not survive the request line
        if (inQuery && forceEncode && !AllowedInQueryWhenEncoding(c))
            escape = true;
        if (escape)
            AppendEscaped(out, c);
        else
            out.push_back(static_cast<char>(c));
    }
    return out;
}

// Owns the curl handles and the header list. The destructor detaches the easy handle from the
// multi handle before cleaning up either, and frees the header list only after the easy handle
// that points at it is gone.
struct THttpClient::TImpl {
    CURLM *multi = nullptr;
    CURL *easy = nullptr;
    curl_slist *headers = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    std::optional<TCookieJar> cookies;  // only with cookies on
    bool cookiesRefused = false;
    // Kept as a member because CURLOPT_COOKIE is given this buffer's pointer, and the buffer is
    // rebuilt for each request.
    std::string cookieHeader;  // alive while curl may read it

    ~TImpl()
    {
        if (multi && easy)
            curl_multi_remove_handle(multi, easy);
        if (easy)
            curl_easy_cleanup(easy);
        if (multi)
            curl_multi_cleanup(multi);
        if (headers)
            curl_slist_free_all(headers);
    }
};

// The state of one request hop, shared with the libcurl callbacks through the HEADERDATA and
// WRITEDATA pointers; it lives on Perform's stack for the length of RunOneRequest.
struct THttpClient::TTransfer {
    THttpClient *client = nullptr;
    std::string url;             // as written
    std::string requestURL;      // its host in ASCII form, as the network knows it
    bool headersOnly = false;    // HEAD
    bool getForHeaders = false;  // GET that stops at the first body byte
    THttpResponse response;
    std::size_t headerBytes = 0;
    TTransferWatch *watch = nullptr;
    TAbort abort = TAbort::None;
    std::string location;
    bool encoded = false;                 // Content-Encoding: the length announced is not the body's
    bool freshConnection = false;         // asked on a new connection, not a kept-alive one
    bool brokenReusedConnection = false;  // the answer on a kept-alive connection could not be read

    // Header callback. Returning a count other than length makes libcurl abort the transfer, which
    // is how the header limit and any exception are reported; exceptions must not cross into C
    // code.
    static std::size_t OnHeader(char *data, std::size_t size, std::size_t count, void *user)
    {
        auto *transfer = static_cast<TTransfer *>(user);
        const std::size_t length = size * count;
        try {
            transfer->watch->HeaderReceived(transfer->client->Clock().Now(), length);
            transfer->headerBytes += length;
            // The count covers every header line seen on this transfer, including those of interim
            // responses.
            if (transfer->headerBytes > kMaxHeaderBytes) {
                transfer->abort = TAbort::HeaderLimit;
                return 0;
            }
            transfer->TakeHeaderLine(std::string_view(data, length));
        } catch (...) {
            return 0;
        }
        return length;
    }

    // Body callback. It records arrival for the watch first, so stall and speed checks see every
    // byte, then decides whether to keep, trim or refuse them.
    static std::size_t OnBody(char *data, std::size_t size, std::size_t count, void *user)
    {
        auto *transfer = static_cast<TTransfer *>(user);
        const std::size_t length = size * count;
        transfer->watch->BodyReceived(transfer->client->Clock().Now(), length);
        if (transfer->getForHeaders) {
            transfer->abort = TAbort::HeadersReceived;
            return CURL_WRITEFUNC_ERROR;
        }
        const std::size_t limit = transfer->client->BodyLimit();
        // In prefix mode, only the bytes that fit are kept. With a limit of 1000, a body of 900
        // and a chunk of 300, 100 bytes are appended and the transfer stops.
        if (transfer->client->m_keepBodyPrefix && transfer->response.body.size() + length > limit) {
            std::string &body = transfer->response.body;
            body.append(data, limit - std::min(limit, body.size()));
            transfer->abort = TAbort::BodyPrefixTaken;
            return CURL_WRITEFUNC_ERROR;
        }
        // With a content encoding, the announced length counts the encoded bytes, so it cannot be
        // checked against a limit that applies to the decoded body.
        const std::int64_t announcedLength = transfer->encoded ? -1 : transfer->response.contentLength;
        // Refuses either when the kept body would pass the limit or, outside prefix mode, when the
        // announced size already exceeds the limit, which stops before any large download.
        if (transfer->response.body.size() + length > limit ||
            (announcedLength > 0 && static_cast<std::uint64_t>(announcedLength) > limit &&
             !transfer->client->m_keepBodyPrefix)) {
            transfer->abort = TAbort::BodyLimit;
            return CURL_WRITEFUNC_ERROR;
        }
        try {
            std::string &body = transfer->response.body;
            const std::int64_t announced = transfer->response.contentLength;
            if (body.empty() && announced > 0 && !transfer->encoded) {
                // Grown once to the announced size instead of doubling past it.
                body.reserve(static_cast<std::size_t>(std::min<std::int64_t>(announced, limit)));
            } else if (body.size() + length > kLargeBodyBytes && body.capacity() < limit) {
                // A large body of unknown final size: room for the most it may
                // hold, taken once; the system only commits what is written.
                body.reserve(limit);
            }
            body.append(data, length);
            if (transfer->client->m_settings.onProgress) {
                transfer->client->m_settings.onProgress(static_cast<std::int64_t>(body.size()),
                                                        transfer->encoded ? -1 : announced);
            }
        } catch (...) {
            // A failed allocation is reported as over the limit rather than escaping into libcurl.
            transfer->abort = TAbort::BodyLimit;
            return CURL_WRITEFUNC_ERROR;
        }
        return length;
    }

    // Parses one header line. A status line resets the response fields, so that only the final
    // response's headers remain after interim responses and redirect hops.
    void TakeHeaderLine(std::string_view line)
    {
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.remove_suffix(1);
        if (line.rfind("HTTP/", 0) == 0) {
            // A new response begins (after a 100 Continue, or on a redirect hop).
            response.code = 0;
            response.statusText.clear();
            response.contentLength = -1;
            response.contentType.clear();
            response.body.clear();
            response.retryAfter.clear();
            response.date.clear();
            location.clear();
            encoded = false;
            // "HTTP/1.1 404 Not Found" gives code 404 and text "Not Found"; "HTTP/2 200" has no
            // second space, so the whole rest is parsed as the code and the text stays empty.
            const auto firstSpace = line.find(' ');
            if (firstSpace != std::string_view::npos) {
                int code = 0;
                const auto rest = line.substr(firstSpace + 1);
                const auto secondSpace = rest.find(' ');
                if (ParseInt32(rest.substr(0, secondSpace), code))
                    response.code = code;
                if (secondSpace != std::string_view::npos)
                    response.statusText = Trim(rest.substr(secondSpace + 1));
            }
            return;
        }
        const auto colon = line.find(':');
        if (colon == std::string_view::npos)
            return;
        const std::string_view name = line.substr(0, colon);
        const std::string value = Trim(line.substr(colon + 1));
        if (EqualsIgnoringCase(name, "Content-Length")) {
            long long parsed = -1;
            char *end = nullptr;
            parsed = std::strtoll(value.c_str(), &end, 10);
            // Anything but a whole non-negative number means unknown (-1); "12abc" and "" both
            // give -1.
            response.contentLength = (end && *end == '\0' && !value.empty() && parsed >= 0) ? parsed : -1;
        } else if (EqualsIgnoringCase(name, "Content-Type")) {
            response.contentType = value;
        } else if (EqualsIgnoringCase(name, "Content-Encoding")) {
            // Only an encoding other than identity makes the announced length unusable for the
            // body.
            encoded = !value.empty() && !EqualsIgnoringCase(value, "identity");
        } else if (EqualsIgnoringCase(name, "Location")) {
            location = value;
        } else if (EqualsIgnoringCase(name, "Retry-After")) {
            response.retryAfter = value;
        } else if (EqualsIgnoringCase(name, "Date")) {
            response.date = value;
        } else if (EqualsIgnoringCase(name, "Set-Cookie")) {
            // Cookies are judged against the ASCII-host URL that was actually requested.
            client->TakeCookie(value, requestURL);
        }
    }
};

// Configures the one reusable easy handle: redirects are off because Perform follows them itself,
// peer and host verification are on, TLS 1.2 is the minimum, and the header list stays owned by
// TImpl because libcurl keeps the pointer rather than a copy.
THttpClient::THttpClient(THttpClientSettings settings, THttpClientEvents *events)
    : m_settings(std::move(settings)), m_events(events), m_readTimeoutMs(m_settings.readTimeoutMs),
      m_impl(std::make_unique<TImpl>())
{
    InitialiseHttpLibrary();
    m_impl->multi = curl_multi_init();
    m_impl->easy = curl_easy_init();
    CURL *easy = m_impl->easy;
    // libcurl must not use signals for time-outs in a multi-threaded program.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, m_impl->errorBuffer);
    // HTTP/2 where the TLS handshake agrees on it, HTTP/1.1 otherwise.
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_2TLS));
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);  // followed hop by hop below
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, m_settings.httpsOnly ? "https" : "http,https");
    if (!m_settings.caFile.empty())
        curl_easy_setopt(easy, CURLOPT_CAINFO, m_settings.caFile.c_str());
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(easy, CURLOPT_USERAGENT, m_settings.userAgent.c_str());
    // A null pointer clears the Referer header rather than sending an empty one.
    curl_easy_setopt(easy, CURLOPT_REFERER, m_settings.referer.empty() ? nullptr : m_settings.referer.c_str());
    curl_slist *headers = nullptr;
    headers = curl_slist_append(headers, "Accept: */*");
    headers = curl_slist_append(headers, "Accept-Charset: *");
    headers = curl_slist_append(headers, "Accept-Language: *");
    if (m_settings.cookies)
        m_impl->cookies.emplace();
    if (m_settings.decompress) {
        // Empty: libcurl offers exactly the encodings it can decode.
        curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    } else {
        headers = curl_slist_append(headers, "Accept-Encoding: *");
        curl_easy_setopt(easy, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    }
    m_impl->headers = headers;
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    if (m_settings.proxy.ProxyUse && !m_settings.proxy.ProxyServer.empty()) {
        curl_easy_setopt(easy, CURLOPT_PROXY, m_settings.proxy.ProxyServer.c_str());
        curl_easy_setopt(easy, CURLOPT_PROXYPORT, static_cast<long>(m_settings.proxy.ProxyPort));
        if (m_settings.proxy.ProxyBasicAuthentication) {
            curl_easy_setopt(easy, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_BASIC));
            curl_easy_setopt(easy, CURLOPT_PROXYUSERNAME, m_settings.proxy.ProxyUserName.c_str());
            curl_easy_setopt(easy, CURLOPT_PROXYPASSWORD, m_settings.proxy.ProxyPassword.c_str());
        }
    } else {
        curl_easy_setopt(easy, CURLOPT_PROXY, "");  // the environment's proxy is not ours to use
    }
}

THttpClient::~THttpClient() = default;

// Changes the Referer for later requests only, not a transfer already under way.
void THttpClient::SetReferer(const std::string &referer)
{
    m_settings.referer = referer;
    curl_easy_setopt(m_impl->easy, CURLOPT_REFERER, m_settings.referer.empty() ? nullptr : m_settings.referer.c_str());
}

// Safe to call from another thread. The 1 ms read time-out makes the watch trip, the flag ends the
// wait loop and refuses retries, and the wakeup interrupts curl_multi_poll at once.
void THttpClient::ForceStop()
{
    m_readTimeoutMs.store(1);
    m_stopRequested.store(true);
    curl_multi_wakeup(m_impl->multi);
}

// Hands a Set-Cookie value to the jar and reports the outcome. The refusal event fires only once
// for the life of the client, with the jar's count at that moment.
void THttpClient::TakeCookie(const std::string &header, const std::string &url)
{
    if (!m_impl->cookies)
        return;  // cookies off: refused without a word
    TCookie cookie;
    switch (m_impl->cookies->Take(header, url, SecondsSinceEpoch(), cookie)) {
    case TCookieJar::TOutcome::Stored:
    case TCookieJar::TOutcome::Refreshed:
        if (m_events)
            m_events->OnNewCookie(cookie.path, cookie.domain, cookie.expiresText, cookie.value);
        break;
    case TCookieJar::TOutcome::Refused:
        if (!m_impl->cookiesRefused && m_events)
            m_events->OnCookiesRefused(m_impl->cookies->Count());
        m_impl->cookiesRefused = true;
        break;
    case TCookieJar::TOutcome::Removed:
    case TCookieJar::TOutcome::Ignored: break;
    }
}

bool THttpClient::RunOneRequest(TTransfer &transfer)
{
    CURL *easy = m_impl->easy;
    // Cleared so that a message left by an earlier hop is not reported for this one.
    m_impl->errorBuffer[0] = '\0';
    const std::string requestURL = EncodeRequestURL(transfer.requestURL, m_settings.forceEncode);
    curl_easy_setopt(easy, CURLOPT_URL, requestURL.c_str());
    if (m_impl->cookies) {
        m_impl->cookieHeader = m_impl->cookies->HeaderFor(transfer.requestURL, SecondsSinceEpoch());
        curl_easy_setopt(easy, CURLOPT_COOKIE, m_impl->cookieHeader.empty() ? nullptr : m_impl->cookieHeader.c_str());
    }
    if (transfer.headersOnly)
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    else
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, transfer.freshConnection ? 1L : 0L);
    // Once a stop is asked for, even a new connection attempt gives up almost at once.
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(m_stopRequested ? 1 : std::max(1, m_settings.connectTimeoutMs)));
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &TTransfer::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &TTransfer::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);

    const TClock &clock = Clock();
    TTransferWatch watch(std::chrono::milliseconds(std::max(1, m_readTimeoutMs.load())), clock.Now());
    transfer.watch = &watch;
    CURLcode result = CURLE_OK;
    bool finished = false;
    bool requestSent = false;
    // The handle is added fresh for each hop and removed after the loop, so the same easy handle
    // can serve the next hop or retry.
    curl_multi_add_handle(m_impl->multi, easy);
    while (true) {
        int running = 0;
        curl_multi_perform(m_impl->multi, &running);
        int queued = 0;
        while (CURLMsg *message = curl_multi_info_read(m_impl->multi, &queued)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
                result = message->data.result;
                finished = true;
            }
        }
        // running == 0 with no done message also ends the loop, leaving result as CURLE_OK unless
        // a message set it.
        if (finished || running == 0)
            break;
        if (m_stopRequested) {
            transfer.abort = TAbort::Stop;
            break;
        }
        const auto now = clock.Now();
        if (!requestSent) {
            curl_off_t pretransfer = 0;
            // A pre-transfer time above zero means the request has gone out; from then on the
            // watch measures silence from the server.
            curl_easy_getinfo(easy, CURLINFO_PRETRANSFER_TIME_T, &pretransfer);
            if (pretransfer > 0) {
                requestSent = true;
                watch.RequestSent(now);
            }
        }
        // Re-read on each turn, so a ForceStop during the transfer shortens the time-out within
        // one poll.
        watch.SetReadTimeout(std::chrono::milliseconds(std::max(1, m_readTimeoutMs.load())));
        const TTransferWatch::TVerdict verdict = watch.Check(now);
        if (verdict == TTransferWatch::TVerdict::ReadTimeout) {
            transfer.abort = TAbort::ReadTimeout;
            break;
        }
        if (verdict == TTransferWatch::TVerdict::TooSlow) {
            transfer.abort = TAbort::TooSlow;
            break;
        }
        if (verdict == TTransferWatch::TVerdict::TooLong) {
            transfer.abort = TAbort::TooLong;
            break;
        }
        // Before the request is sent, the loop wakes every 100 ms; after that it sleeps until the
        // silence limit would run out, clamped to 1 to 100 ms so stops and verdicts are checked
        // often.
        auto wait = requestSent ? watch.SilenceLeft(now) : std::chrono::milliseconds(100);
        wait = std::clamp(wait, std::chrono::milliseconds(1), std::chrono::milliseconds(100));
        curl_multi_poll(m_impl->multi, nullptr, 0, static_cast<int>(wait.count()), nullptr);
    }
    curl_multi_remove_handle(m_impl->multi, easy);

    THttpResponse &response = transfer.response;
    // The version is asked only when a status line arrived.
    if (response.code != 0)
        response.httpVersion = NegotiatedHttpVersion(easy);
    switch (transfer.abort) {
    case TAbort::HeadersReceived: return true;
    case TAbort::Stop:
    // A forced stop is reported as a read time-out and marked transient, like a real one.
    case TAbort::ReadTimeout:
        response.error = THttpError::ReadTimeout;
        response.failure = THttpFailure::Timeout;
        response.errorMessage = kReadTimedOut;
        response.transient = true;
        return false;
    case TAbort::TooSlow:
    case TAbort::TooLong:
        // A read time-out in all but name: retried as one, and a slow site's rules apply.
        response.error = THttpError::ReadTimeout;
        response.failure = THttpFailure::Timeout;
        response.errorMessage = transfer.abort == TAbort::TooSlow ? kTransferTooSlow : kTransferTooLong;
        response.transient = true;
        // Swapping with an empty string releases the buffer, not just its contents.
        std::string().swap(response.body);
        return false;
    // In prefix mode, the bytes up to the limit are the result.
    case TAbort::BodyPrefixTaken: response.bodyOverLimit = true; return true;
    case TAbort::BodyLimit:
        response.bodyOverLimit = true;
        std::string().swap(response.body);  // the memory too, not just the text
        return true;
    case TAbort::HeaderLimit:
        response.error = THttpError::Other;
        response.failure = THttpFailure::Other;
        response.errorMessage = "Response header block too large.";
        return false;
    case TAbort::None: break;
    }
    // Transfers that libcurl finished or ended itself are sorted from here on.
    if (result == CURLE_OK)
        return true;
    response.failure = HttpFailureOfCurlCode(result);
    if (result == CURLE_OPERATION_TIMEDOUT) {
        curl_off_t connectTime = 0;
        curl_easy_getinfo(easy, CURLINFO_CONNECT_TIME_T, &connectTime);
        // A read time-out is reported if the connection was made or the request went out;
        // otherwise it counts as a connect time-out.
        const bool connected = connectTime > 0 || requestSent;
        response.error = connected ? THttpError::ReadTimeout : THttpError::ConnectTimeout;
        response.errorMessage = connected ? kReadTimedOut : kConnectTimedOut;
        response.transient = true;
        return false;
    }
    if (result == CURLE_GOT_NOTHING || result == CURLE_PARTIAL_FILE) {
        response.error = THttpError::PeerClosed;
        response.errorMessage = "Connection Closed Gracefully.";
        response.transient = true;
        return false;
    }
    response.error = THttpError::Other;
    response.errorMessage = m_impl->errorBuffer[0] ? m_impl->errorBuffer : curl_easy_strerror(result);
    if (result == CURLE_UNSUPPORTED_PROTOCOL || result == CURLE_WEIRD_SERVER_REPLY) {
        long newConnections = 0;
        curl_easy_getinfo(easy, CURLINFO_NUM_CONNECTS, &newConnections);
        // No new connection means the failed answer came over a reused one, so Perform may try
        // once more on a fresh connection.
        transfer.brokenReusedConnection = newConnections == 0;
    }
    // Only these network failures are marked transient; certificate, protocol and other errors are
    // not.
    response.transient = result == CURLE_COULDNT_CONNECT || result == CURLE_RECV_ERROR || result == CURLE_SEND_ERROR ||
                         result == CURLE_COULDNT_RESOLVE_HOST;
    return false;
}

// Follows one URL through its redirects, one hop per loop turn. Each turn checks the scheme
// against the settings, converts the host for the network, runs the request, and either returns,
// retries on a fresh connection, or moves to the redirect target.
THttpResponse THttpClient::Perform(const std::string &url, bool headersOnly, bool getForHeaders)
{
    std::string current = url;
    int hops = 0;
    bool freshConnection = false;
    while (true) {
        TTransfer transfer;
        transfer.client = this;
        transfer.url = current;
        transfer.freshConnection = freshConnection;
        transfer.headersOnly = headersOnly;
        transfer.getForHeaders = getForHeaders;
        transfer.response.finalURL = current;
        // Everything before the first ':' is the scheme; a URL without ':' yields the whole
        // string, which matches neither scheme.
        const std::string scheme = ToLowerAscii(std::string_view(current).substr(0, current.find(':')));
        if (scheme != "https" && m_settings.httpsOnly) {
            transfer.response.error = THttpError::Other;
            transfer.response.failure = THttpFailure::Other;
            transfer.response.errorMessage = "Only https addresses are allowed here.";
            return std::move(transfer.response);
        }
        if (scheme == "https" && !m_settings.ssl) {
            transfer.response.error = THttpError::Other;
            transfer.response.failure = THttpFailure::Other;
            transfer.response.errorMessage = "SSL is not enabled for this site.";
            return std::move(transfer.response);
        }
        std::string hostError;
        transfer.requestURL = WithAsciiHost(current, &hostError);
        if (!hostError.empty()) {
            transfer.response.error = THttpError::Other;
            transfer.response.failure = THttpFailure::Other;
            transfer.response.errorMessage = "Host name cannot be converted: " + hostError;
            return std::move(transfer.response);
        }
        if (!RunOneRequest(transfer)) {
            // What an earlier answer left on the connection is no fault of this
            // address: asked once more, at once, on a new connection.
            if (transfer.brokenReusedConnection && !freshConnection && !m_stopRequested) {
                if (m_events)
                    m_events->OnFreshConnectionRetry(current, transfer.response.errorMessage);
                freshConnection = true;
                continue;
            }
            return std::move(transfer.response);
        }
        freshConnection = false;
        THttpResponse &response = transfer.response;
        if (IsRedirectCode(response.code) && m_settings.followRedirects && !transfer.location.empty()) {
            // Resolved here rather than by libcurl, which would resolve it
            // against the request's ASCII host: the target keeps the written form.
            const std::string next = ResolveReference(transfer.location, current);
            const std::string nextScheme = ToLowerAscii(std::string_view(next).substr(0, next.find(':')));
            if (nextScheme != "http" && nextScheme != "https") {
                response.error = THttpError::Other;
                response.failure = THttpFailure::Other;
                response.errorMessage = "Redirect to a non-HTTP address refused.";
                return std::move(response);
            }
            // hops counts redirects followed; with maxRedirects 5, the sixth redirect is refused.
            if (++hops > m_settings.maxRedirects) {
                response.error = THttpError::Other;
                response.failure = THttpFailure::TooManyRedirects;
                response.errorMessage = "Maximum number of redirects exceeded.";
                return std::move(response);
            }
            // The event handler can veto a redirect; the response is then reported as a protocol
            // error carrying the redirect code.
            if (m_events && !m_events->OnRedirect(next, response.code)) {
                response.error = THttpError::Protocol;
                response.errorMessage = std::to_string(response.code);
                return std::move(response);
            }
            current = next;
            continue;
        }
        // A redirect that was not followed (redirects off, or no Location header) ends as a
        // protocol error, like any 4xx or 5xx; only 5xx is marked transient.
        if (response.code >= 400 || IsRedirectCode(response.code)) {
            response.error = THttpError::Protocol;
            response.errorMessage = std::to_string(response.code);
            response.transient = response.code >= 500;
        }
        return std::move(response);  // a member: it would be copied, body and all
    }
}

// The fallback asks the last URL reached, so redirects already followed by the HEAD are not
// repeated.
THttpResponse THttpClient::Head(const std::string &url)
{
    THttpResponse response = Perform(url, true, false);
    // Servers that refuse HEAD are asked with a GET that stops after the headers.
    if (response.error == THttpError::Protocol && (response.code == 405 || response.code == 501))
        response = Perform(response.finalURL, false, true);
    return response;
}

THttpResponse THttpClient::Get(const std::string &url)
{
    return Perform(url, false, false);
}

// Temporarily enables redirects and prefix mode with the given limits and restores the previous
// settings afterwards. A maxBytes of 0 is raised to 1, so the limit is never zero.
THttpResponse THttpClient::GetPrefix(const std::string &url, std::size_t maxBytes, int maxRedirects)
{
    // Only these fields change: curl holds pointers into the strings of the settings.
    const bool follow = std::exchange(m_settings.followRedirects, true);
    const int redirects = std::exchange(m_settings.maxRedirects, maxRedirects);
    const std::size_t bodyBytes = std::exchange(m_settings.maxBodyBytes, std::max<std::size_t>(1, maxBytes));
    m_keepBodyPrefix = true;
    THttpResponse response = Perform(url, false, false);
    m_keepBodyPrefix = false;
    m_settings.followRedirects = follow;
    m_settings.maxRedirects = redirects;
    m_settings.maxBodyBytes = bodyBytes;
    return response;
}

// Fetches the whole body and then cuts it to maxBytes; the redirect limit argument is not used.
THttpResponse THttpAgent::GetPrefix(const std::string &url, std::size_t maxBytes, int)
{
    THttpResponse response = Get(url);
    if (response.body.size() > maxBytes) {
        response.body.resize(maxBytes);
        response.bodyOverLimit = true;
    }
    return response;
}

}  // namespace skiffmark
