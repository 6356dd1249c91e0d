// Fills the "%s" and "%d" placeholders of catalogue texts in order. Written
// out by hand so that no text from outside can ever act as a printf format.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace skiffmark {

using TFormatArgument = std::variant<std::string_view, std::int64_t>;

// "%s" takes the next argument as text, "%d" as a decimal number (a text
// argument is inserted as it is); "%%" gives "%". Missing arguments leave the
// placeholder empty; other "%" sequences are copied unchanged.
std::string FormatText(std::string_view pattern, std::initializer_list<TFormatArgument> arguments);

}  // namespace skiffmark
