/*
 * Turns the site table and the result store into CSV text, handed to a sink one chunk per row.
 * CsvField first makes the bytes valid UTF-8, then quotes the field when needed, and CsvRecord
 * joins fields with commas and a CR LF. Both writers start with Begin, which writes the optional
 * byte-order mark and then the header, and they call rowDone after each row. A result becomes one
 * record per source page: its leading fields and its trailing status fields are built once and
 * reused for each page.
 */
#include "core/export/CsvExport.h"

#include "core/export/ReportTables.h"
#include "core/export/ResultRecord.h"
#include "core/export/StatusFields.h"
#include "core/results/ResultStore.h"
#include "core/text/Cp1252.h"

namespace skiffmark {

namespace {

const char *const kByteOrderMark = "\xEF\xBB\xBF";

// WriteSitesCsv resizes every row to the count of these names, so each site record has exactly ten
// fields: empty ones are added, extra ones are cut.
const std::vector<std::string> kSiteFields = {"url",      "level",    "links",    "pages", "urls",
                                              "min_time", "avg_time", "max_time", "scan",  "status"};
// The status fields come last, so that the readers of the first eight keep working.
const std::vector<std::string> kResultFields = {
    "url",    "category",    "protocol",  "type", "host",         "domain",         "tld",        "source",
    "status", "status_code", "final_url", "hops", "content_type", "content_length", "response_ms"};

// status (StatusName), status_code, final_url, hops, content_type,
// content_length, response_ms: empty when the check did not tell them.
std::vector<std::string> StatusRecordFields(const TLinkStatus &status)
{
    std::vector<std::string> cells;
    AppendStatusCells(status, cells);
    // The first status cell is replaced by StatusName, so the status column holds the fixed name
    // and not the text the table shows.
    cells[0] = StatusName(status);
    return cells;
}

void Begin(const TTextSink &sink, const TCsvOptions &options, const std::vector<std::string> &header)
{
    // The byte-order mark comes only once, before the header, and never before a data record.
    sink((options.byteOrderMark ? std::string(kByteOrderMark) : std::string()) + CsvRecord(header));
}

}  // namespace

std::string CsvField(std::string_view text)
{
    // The bytes are mended before the quoting test, so the test sees the text that is written.
    // Examples: a,b becomes "a,b"; say "x" becomes "say ""x"""; an empty text stays an empty,
    // unquoted field.
    std::string field = Latin1ForInvalidUtf8(text);
    if (field.find_first_of(",\"\r\n") == std::string::npos)
        return field;
    std::string quoted = "\"";
    for (char c : field) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

std::string CsvRecord(const std::vector<std::string> &fields)
{
    std::string record;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            record += ',';
        record += CsvField(fields[i]);
    }
    record += "\r\n";
    return record;
}

void WriteSitesCsv(const TReportTable &sites, const TTextSink &sink, const TCsvOptions &options,
                   const TRowDone &rowDone)
{
    Begin(sink, options, kSiteFields);
    std::vector<std::string> cells;
    for (std::size_t row = 0; row < sites.RowCount(); ++row) {
        cells.clear();
        sites.Row(row, cells);
        // This keeps the column count equal to the header, whatever the table's row gives.
        cells.resize(kSiteFields.size());
        sink(CsvRecord(cells));
        if (rowDone)
            rowDone();
    }
}

void WriteResultsCsv(const TResultStore &results, const TTextSink &sink, const TCsvOptions &options,
                     const TRowDone &rowDone)
{
    Begin(sink, options, kResultFields);
    std::string lines;
    for (std::size_t row = 0; row < results.Count(); ++row) {
        const TResultRecord record =
            ResultRecordOf(results.Item(row), results.Category(row), results.LinkStatusOf(row));
        // The fields every record of this result shares, made once.
        const std::string shared = CsvRecord({record.url, std::to_string(record.category), record.protocol, record.type,
                                              record.host, record.domain, record.tld});
        // CsvRecord always ends with CR LF; these two bytes are dropped so that the source and the
        // status can follow on the same line. The view points into shared, which lives to the end
        // of the loop body.
        const std::string_view lead(shared.data(), shared.size() - 2);  // without its CR LF
        const std::string statusRecord = CsvRecord(StatusRecordFields(record.status));
        const std::string_view trail(statusRecord.data(), statusRecord.size() - 2);
        lines.clear();
        // One line per source page, in the order ForEachSource gives them, with the page quoted by
        // CsvField like any other field.
        results.ForEachSource(row, [&](std::string_view page) {
            lines.append(lead).append(",").append(CsvField(page)).append(",").append(trail).append("\r\n");
        });
        // ",," leaves the source field empty, so the record still has all fifteen fields.
        if (results.SourceCount(row) == 0)
            lines.append(lead).append(",,").append(trail).append("\r\n");
        // One sink call per result carries all of its lines; lines is cleared and not rebuilt, so
        // its buffer is reused across rows.
        sink(lines);
        if (rowDone)
            rowDone();
    }
}

}  // namespace skiffmark
