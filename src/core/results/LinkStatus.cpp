/*
 * Classifies and words link-check results, and checks mailto: links by syntax alone. ClassOf sorts
 * a status into a colour class from its state, failure and HTTP code, and IsBroken builds on it.
 * LinkStatusText turns the same fields into the column text, pairing a code with ReasonPhrase or
 * picking a message by number. MailAddressWellFormed drops the scheme and any query,
 * percent-decodes the rest, splits it at commas and runs each address through IsMailAddress, which
 * wants a dot-atom local part and a dotted domain of host labels.
 */
#include "core/results/LinkStatus.h"

#include "core/i18n/Messages.h"

#include <cctype>
#include <string>

namespace skiffmark {

namespace {

// Messages of the states and failures, in TLinkFailure's order after None.
constexpr int kNotCheckedText = 570;
constexpr int kPendingText = 571;
// Indexed by failure − 1, so it needs one entry per TLinkFailure after None, in the enum's order.
constexpr int kFailureTexts[] = {572, 573, 574, 575, 576, 577, 579};
constexpr int kWellFormedMailText = 578;

bool IsAtomCharacter(char c)
{
    // isalnum gets the byte as unsigned char, since a negative char other than EOF is outside its
    // domain.
    const auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) || std::string_view("!#$%&'*+/=?^_`{|}~-").find(c) != std::string_view::npos;
}

// Dot-separated runs of atom characters, none empty.
bool IsDotAtom(std::string_view text)
{
    // Leading and trailing dots are refused up front, so the loop only has to catch two dots in a
    // row: "a..b" fails at the second dot, "a.b" passes.
    if (text.empty() || text.front() == '.' || text.back() == '.')
        return false;
    char previous = 0;
    for (const char c : text) {
        if (c == '.' ? previous == '.' : !IsAtomCharacter(c))
            return false;
        previous = c;
    }
    return true;
}

bool IsHostLabel(std::string_view label)
{
    // A DNS label: 1 to 63 letters, digits or hyphens, with no hyphen at either end; "a-b" passes,
    // "ab-" fails.
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
        return false;
    for (const char c : label) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-')
            return false;
    }
    return true;
}

bool IsMailDomain(std::string_view domain)
{
    // The dot is required, so a bare host such as "localhost" is refused.
    if (domain.size() > 255 || domain.find('.') == std::string_view::npos)
        return false;
    // On the last label find gives npos, and substr clamps the length to the rest. "example.com"
    // checks "example" then "com"; "a..b" fails on the empty label.
    for (std::size_t start = 0;;) {
        const std::size_t dot = domain.find('.', start);
        if (!IsHostLabel(domain.substr(start, dot - start)))
            return false;
        if (dot == std::string_view::npos)
            return true;
        start = dot + 1;
    }
}

bool IsMailAddress(std::string_view address)
{
    // Splits at the last '@'; an earlier '@' is no atom character, so IsDotAtom rejects it.
    const std::size_t at = address.rfind('@');
    if (at == std::string_view::npos || at > 64)
        return false;
    return IsDotAtom(address.substr(0, at)) && IsMailDomain(address.substr(at + 1));
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// False for a '%' not followed by two hex digits.
bool PercentDecode(std::string_view text, std::string &decoded)
{
    // Appends to decoded without clearing it, so a false return leaves a partial result behind.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded += text[i];
            continue;
        }
        if (i + 2 >= text.size())
            return false;
        const int high = HexValue(text[i + 1]);
        const int low = HexValue(text[i + 2]);
        if (high < 0 || low < 0)
            return false;
        // "%2C" gives 2 × 16 + 12 = 44, a comma, which the caller then treats as an address
        // separator.
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return true;
}

}  // namespace

TLinkStatusClass ClassOf(const TLinkStatus &status)
{
    // Only a checked status goes on to failure and code, tested from the highest range down: 404
    // is ClientError, 301 Redirect.
    switch (status.state) {
    case TLinkCheckState::NotChecked: return TLinkStatusClass::NotChecked;
    case TLinkCheckState::Pending: return TLinkStatusClass::Pending;
    case TLinkCheckState::Checked: break;
    }
    if (status.failure != TLinkFailure::None)
        return TLinkStatusClass::Failure;
    if (status.code >= 500)
        return TLinkStatusClass::ServerError;
    if (status.code >= 400)
        return TLinkStatusClass::ClientError;
    if (status.code >= 300)
        return TLinkStatusClass::Redirect;
    // Every code below 300 lands here, 1xx included, and so does code 0 with no failure.
    return TLinkStatusClass::Success;  // a 2xx, or a well-formed mail address
}

bool IsBroken(const TLinkStatus &status)
{
    const TLinkStatusClass kind = ClassOf(status);
    return kind == TLinkStatusClass::ClientError || kind == TLinkStatusClass::ServerError ||
           kind == TLinkStatusClass::Failure;
}

// String literals, so the pointer stays valid for the whole run; an unlisted code such as 418
// gives an empty string, not null.
const char *ReasonPhrase(int code)
{
    switch (code) {
    case 100: return "Continue";
    case 101: return "Switching Protocols";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 203: return "Non-Authoritative Information";
    case 204: return "No Content";
    case 205: return "Reset Content";
    case 206: return "Partial Content";
    case 300: return "Multiple Choices";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 402: return "Payment Required";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 406: return "Not Acceptable";
    case 407: return "Proxy Authentication Required";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 411: return "Length Required";
    case 412: return "Precondition Failed";
    case 413: return "Content Too Large";
    case 414: return "URI Too Long";
    case 415: return "Unsupported Media Type";
    case 416: return "Range Not Satisfiable";
    case 417: return "Expectation Failed";
    case 421: return "Misdirected Request";
    case 422: return "Unprocessable Content";
    case 425: return "Too Early";
    case 426: return "Upgrade Required";
    case 428: return "Precondition Required";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 451: return "Unavailable For Legal Reasons";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    case 505: return "HTTP Version Not Supported";
    case 511: return "Network Authentication Required";
    default: return "";
    }
}

// Follows ClassOf's order. A checked status with code 0 and no failure gets the mail text;
// otherwise the number, plus its phrase when known: 404 gives "404 Not Found", 299 just "299".
std::string LinkStatusText(const TLinkStatus &status)
{
    if (status.state == TLinkCheckState::NotChecked)
        return MessageText(kNotCheckedText);
    if (status.state == TLinkCheckState::Pending)
        return MessageText(kPendingText);
    if (status.failure != TLinkFailure::None)
        return MessageText(kFailureTexts[static_cast<int>(status.failure) - 1]);
    if (status.code == 0)
        return MessageText(kWellFormedMailText);
    std::string text = std::to_string(status.code);
    const std::string_view phrase = ReasonPhrase(status.code);
    if (!phrase.empty()) {
        text += ' ';
        text += phrase;
    }
    return text;
}

bool MailAddressWellFormed(std::string_view mailtoLink)
{
    constexpr std::string_view kScheme = "mailto:";
    // The scheme is compared case-insensitively, so "MAILTO:" passes too.
    if (mailtoLink.size() < kScheme.size())
        return false;
    for (std::size_t i = 0; i < kScheme.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(mailtoLink[i])) != kScheme[i])
            return false;
    }
    std::string_view addresses = mailtoLink.substr(kScheme.size());
    addresses = addresses.substr(0, addresses.find('?'));
    std::string decoded;
    // Decoding comes before splitting, so an encoded comma separates addresses; an empty list such
    // as "mailto:?subject=x" fails.
    if (!PercentDecode(addresses, decoded) || decoded.empty())
        return false;
    // Every address must pass: a trailing comma leaves an empty last address, which has no '@' and
    // fails.
    for (std::size_t start = 0;;) {
        const std::size_t comma = decoded.find(',', start);
        if (!IsMailAddress(std::string_view(decoded).substr(start, comma - start)))
            return false;
        if (comma == std::string::npos)
            return true;
        start = comma + 1;
    }
}

}  // namespace skiffmark
