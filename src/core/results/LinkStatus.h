// What a check of a collected link found: the last answer's status (or why
// none came), where the redirects led and what the answer said of its body.
// The walkers give the same of the pages they fetch themselves.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace skiffmark {

enum class TLinkCheckState : std::uint8_t {
    NotChecked,  // the option was off, the link is not http/https/mailto, or no check was asked yet
    Pending,     // asked, no answer yet
    Checked,
};

// Why a check got no HTTP status.
enum class TLinkFailure : std::uint8_t {
    None,              // an HTTP status came (code), or a mail address passed its syntax check
    Timeout,           // connect or read time-out
    Refused,           // the connection was refused or dropped
    Tls,               // the TLS handshake or the certificate failed
    Dns,               // the host name does not resolve
    TooManyRedirects,  // more hops than the agent allows, or a loop
    Other,             // any other failure of the transfer
    BadMailAddress,    // a mailto: link whose address is not well formed
};

struct TLinkStatus {
    TLinkCheckState state = TLinkCheckState::NotChecked;
    TLinkFailure failure = TLinkFailure::None;
    std::uint16_t code = 0;           // of the last answer; 0 when none came
    std::uint8_t hops = 0;            // redirects followed
    bool walked = false;              // from a walker's own fetch of the page, not from a check
    std::uint32_t responseMs = 0;     // from the first request to the last answer
    std::int64_t contentLength = -1;  // as announced; -1: not announced
    std::string contentType;          // as announced, without parameters; empty: none
    std::string finalURL;             // where the redirects led; empty: no redirect

    bool operator==(const TLinkStatus &) const = default;
};

// How the window colours a status, and what the "Broken links" filter keeps.
enum class TLinkStatusClass : std::uint8_t {
    NotChecked,
    Pending,
    Success,
    Redirect,
    ClientError,
    ServerError,
    Failure
};
TLinkStatusClass ClassOf(const TLinkStatus &status);
// A 4xx, a 5xx or a failure.
bool IsBroken(const TLinkStatus &status);

// The status as the status column and the exports show it: "404 Not Found",
// or the failure's short text in the interface's language.
std::string LinkStatusText(const TLinkStatus &status);
// The standard reason phrase of an HTTP status code; empty for an unknown one.
const char *ReasonPhrase(int code);

// Whether a mailto: link's address is well formed (syntax only: no name
// server or mail server is asked).
bool MailAddressWellFormed(std::string_view mailtoLink);

}  // namespace skiffmark
