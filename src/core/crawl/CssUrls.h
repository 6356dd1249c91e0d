// The addresses of the url(...) functions of a piece of CSS (a style
// attribute, a <style> block, a style sheet), read as a browser's CSS reader
// tokenizes them: quoted or not, with escapes decoded; nothing inside
// comments or other strings; a url( that runs to the end of the text ends
// there; a malformed one (a quote or blank inside an unquoted address, a
// string broken by a line end) gives nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace skiffmark {

// The non-empty addresses, in order. Each byte is read once; bytesExamined,
// when given, is raised by the bytes read.
std::vector<std::string> FindCssUrls(std::string_view css, std::uint64_t *bytesExamined = nullptr);

}  // namespace skiffmark
