// Normalisation of a page's text before its links are searched: CDATA
// sections and the decoding of entities and escapes. Pages are bytes.
#pragma once

#include <string>
#include <string_view>

namespace skiffmark {

// Decodes, for every character code K from 1 to 255 in increasing order, the
// entity of K, "%" + two hex digits, "&#K;" (and its zero-padded forms) and,
// when asked, the escaped quotes \' and \". A decoding that forms a new escape
// is decoded again when that escape's turn has not passed yet. Entities and
// references of codes 128 and above give UTF-8; a %-escape gives the raw byte.
std::string PreClean(std::string_view text, bool unescapeQuotes);
// The same in the text's own buffer: a page is never held twice.
void PreCleanInPlace(std::string &text, bool unescapeQuotes);

// Removes every "[cdata[" ... "]]" section and the character after it (the
// "<!" before stays), case ignored, until a "]]" comes before the next section.
std::string DropCDATA(std::string_view text);
// The same, but the content of each section, pre-cleaned with quotes
// unescaped, takes the section's place.
std::string DecodeCDATA(std::string_view text);
void DropCDATAInPlace(std::string &text);
void DecodeCDATAInPlace(std::string &text);

// "<?xml" begins at one of the first 19 positions.
bool IsXml(std::string_view text);

}  // namespace skiffmark
