// Reads an .xlsx workbook back with an independent reader (python3-openpyxl).
#pragma once

#include "support/XlsReader.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace skiffmark::test {

struct TXlsxReadSheet : TXlsReadSheet {
    std::map<std::pair<int, int>, std::string> links;    // (row, column) -> hyperlink target
    std::map<std::pair<int, int>, std::string> formats;  // number formats other than General
    std::string frozenAt;                                // the top-left cell of the unfrozen pane ("A4")
    std::map<int, double> widths;                        // column -> width given

    std::string Link(int row, int column) const
    {
        const auto found = links.find({row, column});
        return found == links.end() ? std::string() : found->second;
    }
};

struct TXlsxReadBook {
    bool ok = false;
    std::string error;
    std::vector<TXlsxReadSheet> sheets;
};

// cellsOnly reads a large workbook faster, without links, panes, widths and formats.
TXlsxReadBook ReadXlsxWithOpenpyxl(const std::string &path, bool cellsOnly = false);

}  // namespace skiffmark::test
