// The cookies of one walker's HTTP client: what its servers set, sent back on
// later requests whose host, path and scheme they match, until they expire or
// the client is rebuilt. The number of distinct cookies is bounded; a server
// that sends the same cookie again (a session cookie refreshed on every page)
// only updates it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace skiffmark {

struct TCookie {
    std::string name;
    std::string value;
    std::string domain;  // lower case, without a leading "."
    std::string path;
    std::string expiresText;  // the Expires attribute as the server wrote it
    bool hostOnly = true;     // no Domain attribute: only the host that set it
    bool secure = false;
    std::int64_t expiresAt = -1;  // seconds since the epoch; -1 for a session cookie
};

class TCookieJar {
public:
    static constexpr std::size_t kMaxCookies = 2000;

    enum class TOutcome {
        Stored,     // a new cookie
        Refreshed,  // a cookie already held, updated
        Removed,    // the server expired a cookie
        Ignored,    // malformed, or for a domain the host may not set
        Refused,    // new, but the jar is full
    };

    // A Set-Cookie header value received from requestURL at now (seconds since
    // the epoch); cookie receives what was read from it.
    TOutcome Take(std::string_view header, std::string_view requestURL, std::int64_t now, TCookie &cookie);
    // The value of the Cookie header for a request to url; empty when none applies.
    std::string HeaderFor(std::string_view url, std::int64_t now) const;
    std::size_t Count() const { return m_cookies.size(); }

private:
    std::vector<TCookie> m_cookies;  // in the order they were first stored
};

}  // namespace skiffmark
