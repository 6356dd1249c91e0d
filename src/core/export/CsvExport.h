// CSV exports (RFC 4180): a header row of fixed names, fields quoted when
// they hold a comma, a double quote, CR or LF (quotes doubled), records
// ended by CR LF, UTF-8 text (bytes that are not UTF-8 read as Latin-1).
// Written record by record: memory does not grow with the rows.
#pragma once

#include "core/export/XmlExport.h"

#include <string>
#include <string_view>
#include <vector>

namespace skiffmark {

class TReportTable;
class TResultStore;

struct TCsvOptions {
    // Excel takes a file for UTF-8 only when it begins with the byte-order mark.
    bool byteOrderMark = false;
};

std::string CsvField(std::string_view text);
// The fields joined by commas, with CR LF.
std::string CsvRecord(const std::vector<std::string> &fields);

// The ten fields of the site table: url, level, links, pages, urls,
// min_time, avg_time, max_time, scan, status, as the site list shows them.
void WriteSitesCsv(const TReportTable &sites, const TTextSink &sink, const TCsvOptions &options = {},
                   const TRowDone &rowDone = {});

// One record per result and source page (a result found on no page: one
// record with an empty source): url, category, protocol, type, host,
// domain, tld, source, then the status of the result: status (a name that
// does not change with the language: "http", "not-checked", "timeout"...),
// status_code, final_url, hops, content_type, content_length, response_ms.
// rowDone is told after each result.
void WriteResultsCsv(const TResultStore &results, const TTextSink &sink, const TCsvOptions &options = {},
                     const TRowDone &rowDone = {});

}  // namespace skiffmark
