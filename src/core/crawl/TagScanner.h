// The tags that carry links and how a link is taken out of a tag.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace skiffmark {

// Greedy repetition is off; a tag runs from its name to the first ">" and may
// hold any byte but NUL and ">" (bytes 128 to 255 included, so that a title
// with an accented letter does not hide its anchor).
std::string TagPattern(std::string_view tagNamePattern);
std::string MetaPattern(std::string_view attributeName, std::string_view attributeValue);
std::string XmlElementPattern(std::string_view elementName);

inline constexpr int kScanBudgetMs = 5000;

// Every value of the attribute (given with its "=", such as "href=") in the
// tag, in order, taken as written. The name is found anywhere in the tag, so
// "data-src=" also yields a value for "src=".
std::vector<std::string> ExtractAttributeValues(std::string_view attributeName, std::string_view tag);

// The first tag the meta pattern finds for that attribute and value; empty when none.
std::string FindMetaTag(std::string_view attributeName, std::string_view attributeValue, std::string_view text);

// The content of an element match "<name>content</name>" (name as written, in
// lower case) wrapped as an anchor, or empty when the match does not open
// with the element or has no content.
std::string XmlElementAsAnchor(std::string_view match, std::string_view elementName);

} // namespace skiffmark
