// The broken links of the results (a 4xx, a 5xx or a failure), each with the
// pages it was found on: the text export "broken-txt" and the workbook sheet
// "Broken links".
#pragma once

#include "core/export/XmlExport.h"

#include <cstddef>
#include <vector>

namespace skiffmark {

class TResultStore;

// One broken link: the store's rows that hold it (more than one only when its
// pages filled a row), in order.
struct TBrokenLink {
    std::vector<std::size_t> rows;
};

// The broken links in the order of their first row.
std::vector<TBrokenLink> BrokenLinksOf(const TResultStore &results);

// One line per broken link: the link, a tab and its status text; then each
// page it was found on, on its own line after a tab. Lines end with CR LF;
// control characters in a link or a page are written as spaces, so that each
// stays on its line. rowDone is told after each broken link.
void WriteBrokenLinksText(const TResultStore &results, const TTextSink &sink, const TRowDone &rowDone = {});

}  // namespace skiffmark
