// The text of a file of URLs to import, as UTF-8 whatever the editor saved:
// a byte-order mark is left out and tells the encoding.
#pragma once

#include <string>
#include <string_view>

namespace skiffmark {

// UTF-8 with its mark: the mark is left out. UTF-16 (little- or big-endian)
// with its mark: decoded (an unpaired surrogate becomes U+FFFD). Anything
// else: UTF-8, in which a byte that is not UTF-8 is read as code page 1252.
std::string ImportFileText(std::string_view bytes);

}  // namespace skiffmark
