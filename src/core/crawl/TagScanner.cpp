#include "crawl/TagScanner.h"

#include "regex/CollectMatches.h"
#include "text/StringUtil.h"

namespace skiffmark {

namespace {

constexpr std::string_view kTagBody = R"(([\x01-\x3D]|[\x3F-\xFF]))";

bool IsAsciiLetterOrDigit(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

} // namespace

std::string TagPattern(std::string_view tagNamePattern)
{
    return "(?i-g)(<" + std::string(tagNamePattern) + R"(\s)" + std::string(kTagBody) + "+>)";
}

std::string MetaPattern(std::string_view attributeName, std::string_view attributeValue)
{
    return R"((?i-g)(<meta\s)" + std::string(kTagBody) + "*?" + std::string(attributeName) + "=\"" +
           std::string(attributeValue) + "\"" + std::string(kTagBody) + "*?>)";
}

std::string XmlElementPattern(std::string_view elementName)
{
    return "(?i-g)(<" + std::string(elementName) + ">" + std::string(kTagBody) + "+</" + std::string(elementName) +
           ">)";
}

std::vector<std::string> ExtractAttributeValues(std::string_view attributeName, std::string_view tag)
{
    std::vector<std::string> values;
    if (attributeName.empty() || tag.empty())
        return values;
    const std::string lowered = ToLowerAscii(tag);
    std::size_t start = 0;  // the part of the tag still searched
    std::size_t found = lowered.find(attributeName, start);
    while (found != std::string::npos) {
        const std::size_t afterName = found + attributeName.size();
        if (afterName < lowered.size()) {
            const char first = lowered[afterName];
            std::size_t valueStart = afterName;
            std::size_t valueEnd = std::string::npos;
            if (first == '/' || IsAsciiLetterOrDigit(first)) {
                valueEnd = tag.find_first_of(" \"'>", valueStart);
            } else {
                valueStart = afterName + 1;
                valueEnd = tag.find(tag[afterName], valueStart);
            }
            if (valueEnd == std::string::npos)
                valueEnd = tag.size();
            values.emplace_back(tag.substr(valueStart, valueEnd - valueStart));
        }
        // The occurrence's first two characters go, so it is not found again.
        start = found + 2;
        found = lowered.find(attributeName, start);
    }
    return values;
}

std::string FindMetaTag(std::string_view attributeName, std::string_view attributeValue, std::string_view text)
{
    const TCollectedMatches found = CollectMatches(MetaPattern(attributeName, attributeValue), text, kScanBudgetMs);
    return found.strings.empty() ? std::string() : found.strings.front();
}

std::string XmlElementAsAnchor(std::string_view match, std::string_view elementName)
{
    const std::string opening = "<" + std::string(elementName) + ">";
    const std::string closing = "</" + std::string(elementName) + ">";
    const std::size_t openAt = match.find(opening);
    const std::size_t closeAt = match.find(closing);
    if (openAt != 0 || closeAt == std::string_view::npos || closeAt < elementName.size() + 3)
        return {};
    const std::string_view content = match.substr(opening.size(), closeAt - opening.size());
    return "<a href=\"" + std::string(content) + "\">";
}

} // namespace skiffmark
