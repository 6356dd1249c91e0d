/*
 * Writes the site table and the URL results as XML text declared as ISO-8859-1, handing the text
 * to a sink one record at a time. Each field value first has the characters XML forbids
 * percent-encoded, then the XML entities escaped. Each finished record is turned into Latin-1,
 * with other characters as numeric references. Empty values produce no element at all.
 */
#include "core/export/XmlExport.h"

#include "core/export/ReportTables.h"
#include "core/export/StatusFields.h"
#include "core/export/XlsWriter.h"
#include "core/results/ResultStore.h"
#include "core/text/StringUtil.h"

namespace skiffmark {

namespace {

const char *const kDeclaration = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>";

void Field(std::string &out, std::string_view name, std::string_view value)
{
    if (value.empty())
        return;
    out += "<";
    out += name;
    out += ">";
    // The order matters: percent-encoding runs first, and XmlEscape then escapes its output. The
    // "&#N;" references added later by ToLatin1 are therefore not escaped again.
    out += XmlEscape(EscapeCharactersXmlForbids(value));
    out += "</";
    out += name;
    out += ">\r\n";
}

}  // namespace

std::string XmlEscape(std::string_view text)
{
    // "&" is replaced first; done last, it would turn the "&lt;" made here into "&amp;lt;".
    // "a<b&c" becomes "a&lt;b&amp;c".
    std::string out = ReplaceAll(text, "&", "&amp;");
    out = ReplaceAll(out, ">", "&gt;");
    out = ReplaceAll(out, "<", "&lt;");
    return ReplaceAll(out, "\"", "&quot;");
}

std::string EscapeCharactersXmlForbids(std::string_view utf8)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t start = i;
        const std::uint32_t code = NextCodePoint(utf8, i);
        // The allowed ranges exclude the C0 controls other than tab, LF and CR, the surrogates,
        // and U+FFFE and U+FFFF.
        const bool allowed = code == 0x09 || code == 0x0A || code == 0x0D || (code >= 0x20 && code <= 0xD7FF) ||
                             (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
        if (allowed) {
            out.append(utf8, start, i - start);
            continue;
        }
        // A refused character is written as the bytes of its encoding. U+0001 becomes "%01", and
        // U+FFFE becomes "%EF%BF%BE".
        for (std::size_t k = start; k < i; ++k) {
            const auto byte = static_cast<unsigned char>(utf8[k]);
            out.push_back('%');
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 0x0F]);
        }
    }
    return out;
}

std::string ToLatin1(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    const std::u16string units = Utf16(utf8);
    for (std::size_t i = 0; i < units.size(); ++i) {
        std::uint32_t code = units[i];
        // A high surrogate is joined with the unit after it into one code point, so a character
        // past U+FFFF gives one reference rather than two.
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < units.size()) {
            code = 0x10000 + ((code - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        }
        // Code points below 0x100 are the same in Latin-1 and become one byte; others become
        // decimal references, so "€" (U+20AC) gives "&#8364;".
        if (code < 0x100)
            out.push_back(static_cast<char>(code));
        else
            out += "&#" + std::to_string(code) + ";";
    }
    return out;
}

void WriteSitesXml(const TReportTable &sites, const TTextSink &sink, const TRowDone &rowDone)
{
    static const char *const kFields[] = {"Url",   "Level", "Links", "Pages", "Mails",
                                          "MinRT", "AvgRT", "MaxRT", "Scan",  "Status"};
    sink(std::string(kDeclaration) + "\r\n<WalkerSiteList>\r\n");
    std::vector<std::string> cells;
    std::string record;
    for (std::size_t row = 0; row < sites.RowCount(); ++row) {
        cells.clear();
        sites.Row(row, cells);
        record = "<Site>\r\n";
        // Fields are matched to cells by position. A row with fewer cells than kFields simply
        // lacks the trailing elements.
        for (std::size_t i = 0; i < std::size(kFields) && i < cells.size(); ++i)
            Field(record, kFields[i], cells[i]);
        record += "</Site>\r\n";
        sink(ToLatin1(record));
        if (rowDone)
            rowDone();
    }
    sink("</WalkerSiteList>\r\n");
}

void WriteResultsXml(const TResultStore &results, const TTextSink &sink, const TRowDone &rowDone)
{
    static const char *const kFields[] = {"URIString", "Type", "Prototype", "Host", "Domain", "TLD"};
    // After the sources, so that the readers of the fields above keep working.
    static const char *const kStatusFields[kStatusFieldCount] = {"Status",      "StatusCode",    "FinalURL",    "Hops",
                                                                 "ContentType", "ContentLength", "ResponseTime"};
    sink(std::string(kDeclaration) + "\r\n<WalkerURLList>\r\n");
    std::string record;
    std::vector<std::string> status;
    for (std::size_t row = 0; row < results.Count(); ++row) {
        const auto cells = ItemCells(results.Item(row));
        record = "<URI>\r\n";
        for (std::size_t i = 0; i < std::size(kFields); ++i)
            Field(record, kFields[i], cells[i]);
        record += "<SourcesList>\r\n";
        // The SourcesList element is always written, and is empty when the item has no sources.
        if (results.SourceListLength(row) > 0)
            results.ForEachSource(row, [&](std::string_view page) { Field(record, "Source", page); });
        record += "</SourcesList>\r\n";
        status.clear();
        // status is cleared before each append, so its first kStatusFieldCount cells belong to
        // this row.
        AppendStatusCells(results.LinkStatusOf(row), status);
        for (std::size_t i = 0; i < kStatusFieldCount; ++i)
            Field(record, kStatusFields[i], status[i]);
        record += "</URI>\r\n";
        sink(ToLatin1(record));
        if (rowDone)
            rowDone();
    }
    sink("</WalkerURLList>\r\n");
}

}  // namespace skiffmark
