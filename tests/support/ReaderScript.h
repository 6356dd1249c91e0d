// Runs one of the independent readers (Python scripts beside this file) on a
// written file and hands back what it printed.
#pragma once

#include <string>
#include <vector>

namespace skiffmark::test {

struct TReaderOutput {
    bool ok = false;
    std::string text;  // what the script printed; its error when !ok
};

// script: a file name in the support folder; arguments go before path.
TReaderOutput RunReaderScript(const std::string &script, const std::vector<std::string> &arguments,
                              const std::string &path);

// A field as the readers print it: tab, CR, LF and backslash escaped.
std::string UnescapeReaderField(const std::string &text);

}  // namespace skiffmark::test
