// The tags that carry links and how a link is taken out of a tag.
//
// Each finder gives exactly what collecting the matches of its tag pattern
// gives (the patterns below are that reference), but scans the page bytes
// without the engine, each byte a bounded number of times: a tag or an
// attribute of any length costs its length, never a stack or a backtracking
// limit, and no page costs more than a small multiple of its length in time
// or memory.
#pragma once

#include "core/platform/Clock.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace skiffmark {

// The link-carrying tags a page step looks for, and the page's base.
enum class TTagKind {
    Link,
    Anchor,
    Frame,
    Image,
    Area,
    Script,
    Form,
    Base,
    Source,
    Video
};

// The reference patterns. Greedy repetition is off; a tag runs from its name
// to the first ">" and may hold any byte but NUL and ">" (bytes 128 to 255
// included, so that a title with an accented letter does not hide its anchor).
std::string TagPattern(TTagKind kind);
std::string MetaPattern(std::string_view attributeName, std::string_view attributeValue);
std::string XmlElementPattern(std::string_view elementName);

inline constexpr int kScanBudgetMs = 5000;

// The walker's stop request, which a scan looks at while it runs.
using TStopCheck = std::function<bool()>;

struct TTagScan {
    std::vector<std::string_view> tags;  // into the scanned text, in order
    bool timedOut = false;               // the budget ran out before the end of the text
    bool stopped = false;                // a stop was requested before the end of the text
    // Bytes the scan looked at, each look counted: its cost, which stays
    // within a small multiple of the text's length whatever the text.
    std::uint64_t bytesExamined = 0;
};

// Where tags may open in a text: each "<" followed by a letter, filed under
// that letter in lower case, so that the steps of one page search the text
// for "<" once and each visits only the openings of its own tag.
class TTagOpenings {
public:
    explicit TTagOpenings(std::string_view text);
    const std::vector<std::uint32_t> &Of(char lowerLetter) const { return m_byLetter[lowerLetter - 'a']; }
    std::uint64_t BytesExamined() const { return m_bytesExamined; }

private:
    std::array<std::vector<std::uint32_t>, 26> m_byLetter;
    std::uint64_t m_bytesExamined = 0;
};

// Every distinct tag of the kind, in order; a tag that occurs inside one kept
// earlier is left out. The budget and the stop request are looked at after
// every tag found and every 64 KiB examined. openings, when given, must be
// those of text. Texts are read up to 4 GiB.
TTagScan FindTags(std::string_view text, TTagKind kind, const TBudget &budget, const TTagOpenings *openings = nullptr,
                  const TStopCheck &stop = {});
// Every distinct tag of any name ("<" and a letter, up to ">") that holds a
// "style=" attribute, letter case ignored, as FindTags keeps its tags.
TTagScan FindStyledTags(std::string_view text, const TBudget &budget, const TStopCheck &stop = {});
// The contents of the <style> elements, in order: from the ">" of each
// "<style" tag to the next "</style" (any case), or to the end of the text.
TTagScan FindStyleBlocks(std::string_view text, const TBudget &budget, const TStopCheck &stop = {});
// The distinct elements "<name>content</name>" (name given in lower case, any case in the text).
TTagScan FindXmlElements(std::string_view text, std::string_view elementName, const TBudget &budget,
                         const TStopCheck &stop = {});
// The first tag the meta pattern finds for that attribute and value (given in
// lower case), as the only tag of the scan; none when there is none.
TTagScan ScanMetaTag(std::string_view attributeName, std::string_view attributeValue, std::string_view text,
                     const TBudget &budget, const TStopCheck &stop = {});
// The same without limits; empty when none.
std::string FindMetaTag(std::string_view attributeName, std::string_view attributeValue, std::string_view text);

// Every value of the attribute (given in lower case with its "=", such as
// "href=") in the tag, in order, taken as written. The name is found anywhere
// in the tag, so "data-src=" also yields a value for "src=". Values of one tag
// add up to at most kValueBytesPerTagByte times its length: an unterminated
// value runs to the end of the tag and holds every later occurrence, so a tag
// made of "href=x" repeated would otherwise yield the square of its length.
inline constexpr std::size_t kValueBytesPerTagByte = 4;
std::vector<std::string> ExtractAttributeValues(std::string_view attributeName, std::string_view tag,
                                                std::uint64_t *bytesExamined = nullptr);

// The content of an element match "<name>content</name>" (name as written, in
// lower case) wrapped as an anchor, or empty when the match does not open
// with the element or has no content.
std::string XmlElementAsAnchor(std::string_view match, std::string_view elementName);

}  // namespace skiffmark
