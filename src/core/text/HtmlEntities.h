// The entity table of page pre-cleaning: the four markup entities and the
// HTML 4 Latin-1 set (160 to 255).
#pragma once

#include <string_view>

namespace skiffmark {

// The entity name (without "&" and ";") of a character code; empty when it has none.
std::string_view EntityNameOf(int code);
// The code of an entity name (exact case); 0 when it is none.
int EntityCodeOf(std::string_view name);

// UTF-8 form of a code point (at most 0x10FFFF).
void AppendUtf8(std::string &out, int codePoint);

}  // namespace skiffmark
