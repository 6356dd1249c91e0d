// The addresses of a srcset attribute ("a.png 1x, b.png 2x"), read as a
// browser reads the list: an address runs to the next blank, so a comma
// inside it (a data: address, a query) stays in it, and trailing commas end
// its candidate; a candidate whose descriptors a browser would refuse is left
// out.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace skiffmark {

// The candidates' addresses, in order, as written. Each byte is read once.
std::vector<std::string> ParseSrcset(std::string_view value);

}  // namespace skiffmark
