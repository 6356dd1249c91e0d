/*
 * Fills "%s" and "%d" placeholders in one pass over the pattern, taking arguments from the list in
 * order and turning each into text through ArgumentText.
 */
#include "core/text/Format.h"

#include <vector>

namespace skiffmark {

namespace {

std::string ArgumentText(const TFormatArgument &argument)
{
    if (const auto *text = std::get_if<std::string_view>(&argument))
        return std::string(*text);
    // The other alternative is the int64, written in decimal: -7 gives "-7".
    return std::to_string(std::get<std::int64_t>(argument));
}

}  // namespace

std::string FormatText(std::string_view pattern, std::initializer_list<TFormatArgument> arguments)
{
    std::string result;
    result.reserve(pattern.size() + 32);
    auto next = arguments.begin();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        // A "%" that is the last character has nothing after it and is copied as it is.
        if (c != '%' || i + 1 == pattern.size()) {
            result.push_back(c);
            continue;
        }
        const char kind = pattern[i + 1];
        if (kind == '%') {
            result.push_back('%');
            ++i;
        } else if (kind == 's' || kind == 'd') {
            // A placeholder with no argument left is dropped: "%s and %s" with the single argument
            // "x" gives "x and ".
            if (next != arguments.end())
                result += ArgumentText(*next++);
            ++i;
        } else {
            result.push_back(c);
        }
    }
    return result;
}

}  // namespace skiffmark
