// The XML exports of the site list and of the results: one line per element,
// CR LF after each, no indentation.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace skiffmark {

class TReportTable;
class TResultStore;

// "&", ">", "<" and the double quote written as entities, in that order.
std::string XmlEscape(std::string_view text);

// Receives the document piece by piece.
using TTextSink = std::function<void(std::string_view)>;

// Told after each record, for the progress of a long export.
using TRowDone = std::function<void()>;

// The document for the site table (list WalkerSiteList, records Site).
void WriteSitesXml(const TReportTable &sites, const TTextSink &sink, const TRowDone &rowDone = {});
// The document for the results (list WalkerURLList, records URI with their sources).
void WriteResultsXml(const TResultStore &results, const TTextSink &sink, const TRowDone &rowDone = {});

// The text in ISO-8859-1, as the declaration says: characters past 255
// become numeric character references.
std::string ToLatin1(std::string_view utf8);

} // namespace skiffmark
