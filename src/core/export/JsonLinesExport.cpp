/*
 * Writes the site list and the results as JSON Lines: each row becomes one compact object, handed
 * to sink as a single line, and rowDone (when set) is called after each line. Every string goes
 * through Text, which turns bytes that are not UTF-8 into Latin-1 characters, so the strict dump
 * in Line can serialise it. Empty optional cells become null. Site objects pair a report-table row
 * with the session record's settings. Result objects come from TResultStore through
 * ResultRecordOf, with AddStatus appending the status fields.
 */
#include "core/export/JsonLinesExport.h"

#include "core/export/ReportTables.h"
#include "core/export/ResultRecord.h"
#include "core/export/StatusFields.h"
#include "core/results/ResultStore.h"
#include "core/text/Cp1252.h"

#include <nlohmann/json.hpp>

namespace skiffmark {

namespace {

// Keys stay in the order they are set.
using TJson = nlohmann::ordered_json;

// The key for each of the ten site-table columns, by position: cell i of a row is written under
// kSiteFields[i].
const char *const kSiteFields[] = {"url",      "level",    "links",    "pages", "urls",
                                   "min_time", "avg_time", "max_time", "scan",  "status"};

TJson Text(std::string_view text)
{
    return Latin1ForInvalidUtf8(text);
}

// An empty cell means the value is absent and becomes JSON null rather than "".
TJson TextOrNull(const std::string &text)
{
    return text.empty() ? TJson(nullptr) : Text(text);
}

std::string Line(const TJson &object)
{
    // Every string is valid UTF-8 by now: a failure here would be a bug, not input.
    return object.dump(-1, ' ', false, TJson::error_handler_t::strict) + "\n";
}

// An empty cell becomes null; any other cell is parsed with std::stoll as a whole number, e.g.
// "404" gives 404.
TJson NumberOrNull(const std::string &cell)
{
    return cell.empty() ? TJson(nullptr) : TJson(std::stoll(cell));
}

// The status fields, null where the check did not tell them.
void AddStatus(TJson &result, const TLinkStatus &status)
{
    // The cells are read by position: 1 to 6 hold code, final URL, hops, content type, length and
    // response time. Cell 0 is not read; the status name comes from StatusName.
    std::vector<std::string> cells;
    AppendStatusCells(status, cells);
    result["status"] = StatusName(status);
    result["status_code"] = NumberOrNull(cells[1]);
    result["final_url"] = TextOrNull(cells[2]);
    result["hops"] = NumberOrNull(cells[3]);
    result["content_type"] = TextOrNull(cells[4]);
    result["content_length"] = NumberOrNull(cells[5]);
    result["response_ms"] = NumberOrNull(cells[6]);
}

}  // namespace

void WriteSitesJsonLines(const TReportTable &sites, const std::vector<TSessionSite> &records, const TTextSink &sink,
                         const TRowDone &rowDone)
{
    std::vector<std::string> cells;
    // Row i of the table and records[i] describe the same site, so only their common length is
    // written.
    const std::size_t count = std::min(sites.RowCount(), records.size());
    for (std::size_t row = 0; row < count; ++row) {
        cells.clear();
        sites.Row(row, cells);
        // Pads a short row with empty strings, or drops extra cells, so every one of the ten keys
        // gets a value.
        cells.resize(std::size(kSiteFields));
        TJson site = TJson::object();
        for (std::size_t i = 0; i < std::size(kSiteFields); ++i)
            site[kSiteFields[i]] = Text(cells[i]);
        TJson settings = TJson::object();
        // String options pass through Text so they stay valid UTF-8; every other alternative of
        // the variant is stored with its own JSON type.
        ForEachSiteOption(records[row].settings, [&](std::string_view element, const TSiteOptionValue &value) {
            std::visit(
                [&](const auto &typed) {
                    using T = std::decay_t<decltype(typed)>;
                    if constexpr (std::is_same_v<T, std::string>)
                        settings[std::string(element)] = Text(typed);
                    else
                        settings[std::string(element)] = typed;
                },
                value);
        });
        site["settings"] = std::move(settings);
        sink(Line(site));
        if (rowDone)
            rowDone();
    }
}

void WriteResultsJsonLines(const TResultStore &results, const TTextSink &sink, const TRowDone &rowDone)
{
    for (std::size_t row = 0; row < results.Count(); ++row) {
        // The record is built anew for each row, so only one result's fields are held at a time.
        const TResultRecord record =
            ResultRecordOf(results.Item(row), results.Category(row), results.LinkStatusOf(row));
        TJson result = TJson::object();
        result["url"] = Text(record.url);
        result["category"] = record.category;
        result["protocol"] = Text(record.protocol);
        result["type"] = TextOrNull(record.type);
        result["host"] = TextOrNull(record.host);
        result["domain"] = TextOrNull(record.domain);
        result["tld"] = TextOrNull(record.tld);
        TJson sources = TJson::array();
        // Sources keep the store's order; an item without pages gets an empty array, not null.
        results.ForEachSource(row, [&](std::string_view page) { sources.push_back(Text(page)); });
        result["sources"] = std::move(sources);
        AddStatus(result, record.status);
        sink(Line(result));
        if (rowDone)
            rowDone();
    }
}

}  // namespace skiffmark
