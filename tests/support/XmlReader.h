// Reads an XML document back with an independent, strict reader (Python's
// expat), as a program that imports an export would.
#pragma once

#include <string>
#include <vector>

namespace skiffmark::test {

struct TXmlReadDocument {
    bool ok = false;
    std::string error;               // the reader's complaint when not ok
    std::vector<std::string> texts;  // the text of every element that holds no other, in document order
};

TXmlReadDocument ReadXmlWithExpat(const std::string &path);

}  // namespace skiffmark::test
