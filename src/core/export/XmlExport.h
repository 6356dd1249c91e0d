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

// The characters XML 1.0 does not allow in a document (the control
// characters but tab, line feed and carriage return; U+FFFE, U+FFFF and the
// halves of surrogate pairs), not even as references, written as the %XX
// escapes of their bytes: the form a URL takes for them anyway, and one every
// reader accepts. The other characters are left as they are.
std::string EscapeCharactersXmlForbids(std::string_view utf8);

// Receives the document piece by piece.
using TTextSink = std::function<void(std::string_view)>;

// Told after each record, for the progress of a long export.
using TRowDone = std::function<void()>;

// The document for the site table (list WalkerSiteList, records Site).
void WriteSitesXml(const TReportTable &sites, const TTextSink &sink, const TRowDone &rowDone = {});
// The document for the results (list WalkerURLList, records URI with their
// sources, then the status fields: Status, StatusCode, FinalURL, Hops,
// ContentType, ContentLength, ResponseTime; empty ones left out).
void WriteResultsXml(const TResultStore &results, const TTextSink &sink, const TRowDone &rowDone = {});

// The text in ISO-8859-1, as the declaration says: characters past 255
// become numeric character references.
std::string ToLatin1(std::string_view utf8);

}  // namespace skiffmark
