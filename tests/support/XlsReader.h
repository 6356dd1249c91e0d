// Reads a workbook back with an independent reader (python3-xlrd).
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace skiffmark::test {

struct TXlsReadSheet {
    std::string name;
    int rows = 0;
    int columns = 0;
    std::map<std::pair<int, int>, std::string> cells;  // (row, column) -> text

    std::string Cell(int row, int column) const
    {
        const auto found = cells.find({row, column});
        return found == cells.end() ? std::string() : found->second;
    }
};

struct TXlsReadBook {
    bool ok = false;
    std::string error;
    std::vector<TXlsReadSheet> sheets;
};

TXlsReadBook ReadXlsWithXlrd(const std::string &path);

}  // namespace skiffmark::test
