/*
 * Converts non-ASCII host names to their IDNA ASCII form with libidn2 and splices that form into
 * URLs. ASCII input is passed through without calling the library. FindHost locates the host
 * within a URL's authority, so WithAsciiHost replaces only those bytes, and SameHostName compares
 * two hosts through their converted forms.
 */
#include "core/crawl/HostName.h"

#include "core/text/Cp1252.h"

#include <idn2.h>

namespace skiffmark {

bool IsAsciiText(std::string_view text)
{
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

TAsciiHost AsciiHostName(std::string_view host)
{
    TAsciiHost result;
    if (IsAsciiText(host)) {
        result.host = std::string(host);
        return result;
    }
    // ToUtf8 is what lets page-encoded bytes reach idn2, which only accepts UTF-8.
    const std::string text = ToUtf8(host);
    // As libcurl does: the current rules first, then the older ones for names
    // that only those allow (symbols such as "☃").
    int code = IDN2_OK;
    // Two passes: non-transitional lookup with NFC normalisation first, then transitional.
    for (const int flags : {IDN2_NFC_INPUT | IDN2_NONTRANSITIONAL, static_cast<int>(IDN2_TRANSITIONAL)}) {
        char *ascii = nullptr;
        code = idn2_lookup_u8(reinterpret_cast<const std::uint8_t *>(text.c_str()),
                              reinterpret_cast<std::uint8_t **>(&ascii), flags);
        if (code == IDN2_OK) {
            result.host = ascii;
            idn2_free(ascii);
            return result;
        }
        // Freed on failure too, in case the library left a buffer.
        idn2_free(ascii);
        // Only a disallowed-character failure is worth the second pass; any other error ends the
        // loop with that code.
        if (code != IDN2_DISALLOWED)
            break;
    }
    result.error = idn2_strerror(code);
    return result;
}

namespace {

// Where the host of url lies: after "scheme://" and any "user:password@", up
// to the port, path, query or bookmark. False for a URL without "://".
bool FindHost(std::string_view url, std::size_t &begin, std::size_t &end)
{
    const auto separator = url.find("://");
    if (separator == std::string_view::npos)
        return false;
    const std::size_t authorityBegin = separator + 3;
    std::size_t authorityEnd = url.find_first_of("/?#", authorityBegin);
    if (authorityEnd == std::string_view::npos)
        authorityEnd = url.size();
    const std::string_view authority = url.substr(authorityBegin, authorityEnd - authorityBegin);
    // The last '@' is taken, so a password that itself holds '@' is still skipped.
    const auto at = authority.rfind('@');
    begin = authorityBegin + (at == std::string_view::npos ? 0 : at + 1);
    end = authorityEnd;
    // A bracketed IPv6 literal keeps its inner colons; the host runs through ']', or to the end of
    // the authority if ']' is missing or lies beyond it.
    if (begin < end && url[begin] == '[') {
        const auto close = url.find(']', begin);
        end = close == std::string_view::npos || close > authorityEnd ? authorityEnd : close + 1;
        return true;
    }
    // The search starts at begin, so a colon in the user part, which lies before begin, is never
    // taken as the port.
    const auto colon = url.find(':', begin);
    if (colon != std::string_view::npos && colon < end)
        end = colon;
    return true;
}

}  // namespace

std::string WithAsciiHost(std::string_view url, std::string *error)
{
    std::size_t begin = 0;
    std::size_t end = 0;
    if (!FindHost(url, begin, end))
        return std::string(url);
    const std::string_view host = url.substr(begin, end - begin);
    if (IsAsciiText(host))
        return std::string(url);
    const TAsciiHost ascii = AsciiHostName(host);
    if (!ascii.Converted()) {
        if (error)
            *error = ascii.error;
        return std::string(url);
    }
    // Only the host bytes are replaced; the scheme, credentials, port, path, query and bookmark
    // are copied as written.
    return std::string(url.substr(0, begin)) + ascii.host + std::string(url.substr(end));
}

bool SameHostName(std::string_view a, std::string_view b)
{
    if (a == b)
        return true;
    // Two different ASCII names cannot be one host's two forms, so no conversion is tried.
    if (IsAsciiText(a) && IsAsciiText(b))
        return false;
    const TAsciiHost asciiA = AsciiHostName(a);
    const TAsciiHost asciiB = AsciiHostName(b);
    // A host that cannot be converted matches only a byte-identical one, which the first test
    // already caught.
    return asciiA.Converted() && asciiB.Converted() && asciiA.host == asciiB.host;
}

}  // namespace skiffmark
