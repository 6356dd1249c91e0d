/*
 * Takes an HTML srcset attribute value and returns the addresses of the candidates a browser would
 * keep, in order, without their descriptors. ParseSrcset walks the value once: it skips blanks and
 * commas, reads an address up to the next blank, then collects descriptors up to a comma that lies
 * outside parentheses. DescriptorsAreValid then keeps or drops the whole candidate, using
 * IsInteger and IsFloat to check the number in front of each descriptor's unit letter. An invalid
 * candidate is dropped without stopping the walk.
 */
#include "core/crawl/Srcset.h"

namespace skiffmark {

namespace {

bool IsSrcsetBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A valid non-negative integer: digits only.
bool IsInteger(std::string_view text)
{
    if (text.empty())
        return false;
    for (const char c : text) {
        if (!IsDigit(c))
            return false;
    }
    return true;
}

// A valid floating-point number: "-"? digits ("." digits)? (("e"|"E") ("-"|"+")? digits)?,
// or the same with no digits before a "." that has some after it.
bool IsFloat(std::string_view text)
{
    std::size_t at = 0;
    if (at < text.size() && text[at] == '-')
        ++at;
    std::size_t digits = 0;
    while (at < text.size() && IsDigit(text[at]))
        ++at, ++digits;
    if (at < text.size() && text[at] == '.') {
        ++at;
        std::size_t fraction = 0;
        while (at < text.size() && IsDigit(text[at]))
            ++at, ++fraction;
        if (fraction == 0)
            return false;
        digits += fraction;
    }
    if (digits == 0)
        return false;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '-' || text[at] == '+'))
            ++at;
        std::size_t exponent = 0;
        while (at < text.size() && IsDigit(text[at]))
            ++at, ++exponent;
        if (exponent == 0)
            return false;
    }
    return at == text.size();
}

// Whether a browser keeps a candidate with these descriptors: at most one
// width ("480w", above 0) or one density ("2x", not negative), and a height
// ("300h", above 0) only beside a width.
bool DescriptorsAreValid(const std::vector<std::string_view> &descriptors)
{
    bool width = false;
    bool density = false;
    bool height = false;
    for (const std::string_view descriptor : descriptors) {
        // Descriptors are never empty, since only spans longer than zero are collected, so back()
        // and the unit letter are always there.
        const char unit = descriptor.back();
        const std::string_view number = descriptor.substr(0, descriptor.size() - 1);
        // A width needs digits that are not all zero: "480w" passes, "0w" and "1.5w" fail, and a
        // width after a density fails.
        if (unit == 'w' && !width && !density && IsInteger(number) && number.find_first_not_of('0') != number.npos)
            width = true;
        else if (unit == 'x' && !width && !density && !height && IsFloat(number) && number.front() != '-')
            density = true;
        else if (unit == 'h' && !height && !density && IsInteger(number) &&
                 number.find_first_not_of('0') != number.npos)
            height = true;
        else
            return false;
    }
    // A height alone is refused: "c.png 300h" is dropped, while "b.png 480w 300h" is kept.
    return !height || width;
}

}  // namespace

std::vector<std::string> ParseSrcset(std::string_view value)
{
    std::vector<std::string> addresses;
    std::size_t at = 0;
    while (true) {
        // Commas between candidates are skipped like blanks, so ",, a.png" starts at "a.png".
        while (at < value.size() && (IsSrcsetBlank(value[at]) || value[at] == ','))
            ++at;
        if (at >= value.size())
            return addresses;
        const std::size_t urlStart = at;
        // The address runs to a blank, not to a comma, so "a.png,b.png 2x" yields one address,
        // "a.png,b.png", with the descriptor "2x".
        while (at < value.size() && !IsSrcsetBlank(value[at]))
            ++at;
        std::string_view url = value.substr(urlStart, at - urlStart);
        std::vector<std::string_view> descriptors;
        // The token is never empty here, because its first character is neither blank nor comma,
        // so back() is always valid.
        if (url.back() == ',') {
            // Trailing commas end the candidate: it has no descriptors.
            while (!url.empty() && url.back() == ',')
                url.remove_suffix(1);
        } else {
            // The descriptors run to the next comma outside parentheses.
            while (at < value.size() && IsSrcsetBlank(value[at]))
                ++at;
            std::size_t descriptorStart = at;
            bool inParentheses = false;
            const auto addDescriptor = [&](std::size_t end) {
                if (end > descriptorStart)
                    descriptors.push_back(value.substr(descriptorStart, end - descriptorStart));
            };
            while (true) {
                if (at >= value.size()) {
                    addDescriptor(at);
                    break;
                }
                const char c = value[at];
                if (inParentheses) {
                    // Inside parentheses, blanks and commas neither split descriptors nor end the
                    // candidate; only ")" ends the group.
                    inParentheses = c != ')';
                    ++at;
                } else if (IsSrcsetBlank(c)) {
                    addDescriptor(at);
                    while (at < value.size() && IsSrcsetBlank(value[at]))
                        ++at;
                    descriptorStart = at;
                } else if (c == ',') {
                    // The comma ends this candidate; the outer loop then skips any blanks and
                    // commas before the next one.
                    addDescriptor(at);
                    ++at;
                    break;
                } else {
                    // A "(" opens a group inside the current descriptor, which keeps growing until
                    // a blank or comma after the ")".
                    inParentheses = c == '(';
                    ++at;
                }
            }
        }
        // "a.png 2x, b.png 2x 1x" keeps only a.png, because its second density makes b.png's
        // descriptors invalid.
        if (!url.empty() && DescriptorsAreValid(descriptors))
            addresses.emplace_back(url);
    }
}

}  // namespace skiffmark
