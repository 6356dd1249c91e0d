// Host names written with letters beyond ASCII ("bücher.example") and their
// ASCII form for the network (IDNA: "xn--bcher-kva.example"). Requests carry
// the ASCII form and addresses are compared by it; everything shown keeps the
// form the user or the page wrote.
#pragma once

#include <string>
#include <string_view>

namespace skiffmark {

struct TAsciiHost {
    std::string host;   // the ASCII form; the host as given when it is ASCII already
    std::string error;  // why it cannot be converted; empty when it can
    bool Converted() const { return error.empty(); }
};

// The ASCII form of a host name. Its bytes are read as UTF-8, or as code page
// 1252 where they are not valid UTF-8 (a page's own encoding).
TAsciiHost AsciiHostName(std::string_view host);

bool IsAsciiText(std::string_view text);

// The URL with its host in ASCII form; unchanged when the host is ASCII
// already. error, when given, receives why the host cannot be converted (the
// URL is then returned unchanged).
std::string WithAsciiHost(std::string_view url, std::string *error = nullptr);

// The form two URLs are compared by: their hosts in ASCII form.
inline std::string ComparisonForm(std::string_view url)
{
    return IsAsciiText(url) ? std::string(url) : WithAsciiHost(url);
}

// True when the two hosts name the same host, one written with letters beyond
// ASCII and the other in its ASCII form, or both alike.
bool SameHostName(std::string_view a, std::string_view b);

}  // namespace skiffmark
