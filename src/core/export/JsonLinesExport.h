// JSON Lines exports: one JSON object per line (LF), written with
// nlohmann-json. The text is always valid UTF-8: a byte that is not UTF-8 is
// read as Latin-1, the character that "\u00XX" stands for, as the XML export
// reads it. Written line by line: memory does not grow with the rows.
#pragma once

#include "core/export/XmlExport.h"
#include "core/session/ZOLXManager.h"

#include <vector>

namespace skiffmark {

class TReportTable;
class TResultStore;

// One object per site: the ten fields of the site table as the site list
// shows them (url, level, links, pages, urls, min_time, avg_time, max_time,
// scan, status) and "settings", the options the session file keeps with the
// site, under the file's element names, typed. Row i of sites and records[i]
// are the same site; the shorter of the two ends the list.
void WriteSitesJsonLines(const TReportTable &sites, const std::vector<TSessionSite> &records, const TTextSink &sink,
                         const TRowDone &rowDone = {});

// One object per result: url, category (a number), protocol, type, host,
// domain, tld (null when there is none) and sources, the pages where it was
// found, in order; then its status: status (a name that does not change with
// the language, as the CSV export writes it), status_code, final_url, hops,
// content_type, content_length and response_ms (null when not told).
void WriteResultsJsonLines(const TResultStore &results, const TTextSink &sink, const TRowDone &rowDone = {});

}  // namespace skiffmark
