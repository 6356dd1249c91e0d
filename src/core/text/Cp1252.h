// Windows code page 1252 and UTF-8: files of earlier versions were written in
// code page 1252; everything here is UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace skiffmark {

bool IsValidUtf8(std::string_view text);
std::string Cp1252ToUtf8(std::string_view text);
// Text that is not valid UTF-8 is taken as code page 1252.
std::string ToUtf8(std::string_view text);

} // namespace skiffmark
