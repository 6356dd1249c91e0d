// A path pattern of robots.txt ("*" stands for any sequence, a final "$"
// anchors the end) and the one percent-encoded form in which patterns and
// paths are compared (RFC 9309, sections 2.2.2 and 2.2.3).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace skiffmark {

// The comparison form of a path, a query or a piece of a pattern: escapes of
// unreserved characters ("%7E") are decoded, the hex digits of every other
// escape are upper-case, a "%" that starts no escape becomes "%25", and bytes
// outside printable ASCII, the characters a URL may not hold as they are
// (space, '"', '<', ...) and the pattern's own specials "*" and "$" are
// percent-encoded. Bytes beyond ASCII are read as UTF-8, or as code page 1252
// where they are not valid UTF-8. Applying it twice changes nothing.
std::string RobotsNormalForm(std::string_view text);

class TRobotsPattern {
public:
    TRobotsPattern() = default;  // matches nothing, as an empty rule value does
    explicit TRobotsPattern(std::string_view written);

    bool Empty() const { return m_pieces.empty(); }
    // The octets of the pattern in comparison form, wildcards included: the
    // longest matching pattern decides.
    std::size_t Length() const { return m_length; }
    // Whether the pattern matches the start of normalPath (or all of it, when
    // anchored). normalPath must be in RobotsNormalForm already. Takes at
    // most O(pattern length x path length), however many "*" it holds.
    bool Matches(std::string_view normalPath) const;

private:
    std::vector<std::string> m_pieces;  // the literal text between the "*"s
    bool m_anchoredAtEnd = false;
    std::size_t m_length = 0;
};

}  // namespace skiffmark
