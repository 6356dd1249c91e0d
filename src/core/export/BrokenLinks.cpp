/*
 * Lists the broken addresses in the results and writes them as tab-separated text. BrokenLinksOf
 * groups the rows whose status counts as broken by their item text, in the order each item first
 * appears. WriteBrokenLinksText then writes, for each item, one line with the item and its first
 * row's status. After it comes one tab-indented line for each source page of each of the item's
 * rows, and the whole block goes to the sink.
 */
#include "core/export/BrokenLinks.h"

#include "core/results/ResultStore.h"

#include <string>
#include <unordered_map>

namespace skiffmark {

namespace {

std::string OnOneLine(std::string_view text)
{
    std::string line(text);
    // Bytes below 32, tab, CR and LF included, become spaces so a value cannot break the tab and
    // line layout; the unsigned cast leaves bytes from 128 up as they are.
    for (char &c : line) {
        if (static_cast<unsigned char>(c) < 32)
            c = ' ';
    }
    return line;
}

}  // namespace

std::vector<TBrokenLink> BrokenLinksOf(const TResultStore &results)
{
    std::vector<TBrokenLink> links;
    std::unordered_map<std::string_view, std::size_t> linkOfItem;
    for (std::size_t row = 0; row < results.Count(); ++row) {
        if (!IsBroken(results.LinkStatusOf(row)))
            continue;
        // try_emplace keeps the first index for an item, so rows 2 and 7 with the same item make
        // one link with rows {2, 7}.
        const auto [at, added] = linkOfItem.try_emplace(results.Item(row), links.size());
        if (added)
            links.emplace_back();
        links[at->second].rows.push_back(row);
    }
    return links;
}

void WriteBrokenLinksText(const TResultStore &results, const TTextSink &sink, const TRowDone &rowDone)
{
    std::string text;
    for (const TBrokenLink &link : BrokenLinksOf(results)) {
        const std::size_t first = link.rows.front();
        text = OnOneLine(results.Item(first));
        text += '\t';
        // Only the first row's status is written, whatever the item's other rows hold.
        text += LinkStatusText(results.LinkStatusOf(first));
        text += "\r\n";
        for (const std::size_t row : link.rows) {
            // The sources of every row of the item are written one after another, with no merging
            // across rows.
            results.ForEachSource(row, [&](std::string_view page) {
                text += '\t';
                text += OnOneLine(page);
                text += "\r\n";
            });
        }
        // text is rebuilt for each item, so the sink gets one item's block per call, followed by
        // rowDone when one is given.
        sink(text);
        if (rowDone)
            rowDone();
    }
}

}  // namespace skiffmark
