// Gzip-framed bytes of a text, as a server or a file on disk would hold them.
#pragma once

#include <string>

namespace skiffmark::test {

// level as zlib counts it: 1 fastest, 9 smallest.
std::string GzipOf(const std::string &text, int level = 1);

}  // namespace skiffmark::test
