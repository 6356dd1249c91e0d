// Cookie storage and matching after RFC 6265 (sections 5.1.3, 5.1.4, 5.2 and
// 5.4), simplified where a crawler of one site loses nothing: no public-suffix
// list (a Domain without a dot is refused instead), no HttpOnly or SameSite.
#include "core/crawl/CookieJar.h"

#include "core/text/StringUtil.h"

#include <curl/curl.h>

#include <algorithm>
#include <climits>

namespace skiffmark {

namespace {

struct TRequestParts {
    std::string scheme;
    std::string host;  // lower case, without port
    std::string path;  // "/" when empty, without query
};

TRequestParts SplitRequest(std::string_view url)
{
    TRequestParts parts;
    const auto separator = url.find("://");
    std::string_view rest = url;
    if (separator != std::string_view::npos) {
        parts.scheme = ToLowerAscii(url.substr(0, separator));
        rest = url.substr(separator + 3);
    }
    const auto authorityEnd = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, authorityEnd);
    if (const auto at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    // A bracketed IPv6 host is kept with its brackets, so the colons inside it are not taken for a
    // port: "[::1]:80" gives "[::1]".
    if (!authority.empty() && authority.front() == '[') {
        const auto close = authority.find(']');
        authority = authority.substr(0, close == std::string_view::npos ? authority.size() : close + 1);
    } else {
        authority = authority.substr(0, authority.find(':'));
    }
    parts.host = ToLowerAscii(authority);
    std::string_view path = authorityEnd == std::string_view::npos ? std::string_view() : rest.substr(authorityEnd);
    path = path.substr(0, path.find_first_of("?#"));
    parts.path = path.empty() || path.front() != '/' ? "/" : std::string(path);
    return parts;
}

// The directory of the request's path: where a cookie without Path applies.
std::string DefaultPath(const std::string &requestPath)
{
    // Examples: "/a/b/c" gives "/a/b"; "/a" and "/" give "/".
    const auto slash = requestPath.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return "/";
    return requestPath.substr(0, slash);
}

bool DomainMatches(const std::string &host, const std::string &domain)
{
    if (host == domain)
        return true;
    return host.size() > domain.size() && host.compare(host.size() - domain.size(), domain.size(), domain) == 0 &&
           host[host.size() - domain.size() - 1] == '.';
}

bool PathMatches(const std::string &requestPath, const std::string &cookiePath)
{
    if (requestPath.rfind(cookiePath, 0) != 0)
        return false;
    // A cookie path "/docs" matches "/docs" and "/docs/x" but not "/docsx"; "/docs/" matches
    // "/docs/x" through its trailing slash.
    return requestPath.size() == cookiePath.size() || cookiePath.back() == '/' || requestPath[cookiePath.size()] == '/';
}

bool IsIpAddress(const std::string &host)
{
    return !host.empty() && (host.front() == '[' || host.find_first_not_of("0123456789.") == std::string::npos);
}

bool SameCookie(const TCookie &a, const TCookie &b)
{
    // Value, expiry and secure are not part of a cookie's identity, so a server that sends the
    // same cookie again replaces it rather than adding a second one.
    return a.name == b.name && a.domain == b.domain && a.path == b.path && a.hostOnly == b.hostOnly;
}

}  // namespace

TCookieJar::TOutcome TCookieJar::Take(std::string_view header, std::string_view requestURL, std::int64_t now,
                                      TCookie &cookie)
{
    const std::vector<std::string> parts = Split(header, ';');
    if (parts.empty())
        return TOutcome::Ignored;
    const std::string nameValue = Trim(parts.front());
    const auto equals = nameValue.find('=');
    // With no "=", or with an empty name ("=x"), the whole header is ignored.
    if (equals == std::string::npos || equals == 0)
        return TOutcome::Ignored;
    const TRequestParts request = SplitRequest(requestURL);
    // The output is reset first, so nothing from an earlier call survives; without attributes, the
    // cookie belongs to the request host only and to the directory of the request path.
    cookie = TCookie();
    cookie.name = Trim(std::string_view(nameValue).substr(0, equals));
    cookie.value = Trim(std::string_view(nameValue).substr(equals + 1));
    cookie.domain = request.host;
    cookie.path = DefaultPath(request.path);
    bool hasMaxAge = false;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const std::string attribute = Trim(parts[i]);
        const auto attributeEquals = attribute.find('=');
        const std::string name = ToLowerAscii(Trim(std::string_view(attribute).substr(0, attributeEquals)));
        const std::string value = attributeEquals == std::string::npos
                                      ? std::string()
                                      : Trim(std::string_view(attribute).substr(attributeEquals + 1));
        if (name == "domain" && !value.empty()) {
            std::string domain = ToLowerAscii(value);
            // Example for host "a.example.com": ".example.com" and "example.com" are allowed,
            // "com" is refused for lacking a dot, and "other.org" is refused for not matching. An
            // IP host may name only itself.
            if (domain.front() == '.')
                domain.erase(0, 1);
            // A host may set cookies for itself and its parents, never for a bare top-level name.
            const bool allowed =
                domain == request.host || (!IsIpAddress(request.host) && domain.find('.') != std::string::npos &&
                                           DomainMatches(request.host, domain));
            if (!allowed)
                return TOutcome::Ignored;
            cookie.domain = domain;
            cookie.hostOnly = false;
        } else if (name == "path" && !value.empty() && value.front() == '/') {
            cookie.path = value;
        } else if (name == "secure") {
            cookie.secure = true;
        } else if (name == "max-age") {
            int seconds = 0;
            if (ParseInt32(value, seconds)) {
                hasMaxAge = true;
                // A zero or negative Max-Age gives expiresAt 0, which always counts as expired
                // below and so removes a held cookie. Max-Age wins in either order: after Expires
                // it overwrites, and before it hasMaxAge stops Expires. A value that does not
                // parse is ignored.
                cookie.expiresAt = seconds <= 0 ? 0 : now + seconds;
            }
        } else if (name == "expires") {
            cookie.expiresText = value;
            if (!hasMaxAge) {
                // curl_getdate returns -1 for a date it cannot read; the cookie then stays a
                // session cookie with expiresAt -1.
                const time_t when = curl_getdate(value.c_str(), nullptr);
                if (when != -1)
                    cookie.expiresAt = static_cast<std::int64_t>(when);
            }
        }
    }
    const auto held = std::find_if(m_cookies.begin(), m_cookies.end(),
                                   [&](const TCookie &stored) { return SameCookie(stored, cookie); });
    const bool expired = cookie.expiresAt >= 0 && cookie.expiresAt <= now;
    // An expired cookie removes the held one with the same identity, or is dropped when none is
    // held.
    if (expired) {
        if (held == m_cookies.end())
            return TOutcome::Ignored;
        m_cookies.erase(held);
        return TOutcome::Removed;
    }
    if (held != m_cookies.end()) {
        *held = cookie;
        return TOutcome::Refreshed;
    }
    // The limit only stops new cookies; refreshes and removals still happen when the jar is full.
    if (m_cookies.size() >= kMaxCookies)
        return TOutcome::Refused;
    m_cookies.push_back(cookie);
    return TOutcome::Stored;
}

std::string TCookieJar::HeaderFor(std::string_view url, std::int64_t now) const
{
    const TRequestParts request = SplitRequest(url);
    std::vector<const TCookie *> matching;
    for (const auto &cookie : m_cookies) {
        // Expired cookies are skipped here rather than erased, since this method is const; they
        // stay in the jar until Take removes or replaces them.
        if (cookie.expiresAt >= 0 && cookie.expiresAt <= now)
            continue;
        if (cookie.secure && request.scheme != "https")
            continue;
        // A host-only cookie needs the exact host; one with a Domain also matches its subdomains.
        const bool hostMatches =
            cookie.hostOnly ? request.host == cookie.domain : DomainMatches(request.host, cookie.domain);
        if (hostMatches && PathMatches(request.path, cookie.path))
            matching.push_back(&cookie);
    }
    // Longer paths first; among equal ones, the order they were stored.
    std::stable_sort(matching.begin(), matching.end(),
                     [](const TCookie *a, const TCookie *b) { return a->path.size() > b->path.size(); });
    std::string header;
    for (const TCookie *cookie : matching) {
        if (!header.empty())
            header += "; ";
        // Example: "sid" with path "/a/b" and "lang" with path "/" give "sid=...; lang=...".
        header += cookie->name + "=" + cookie->value;
    }
    return header;
}

}  // namespace skiffmark
