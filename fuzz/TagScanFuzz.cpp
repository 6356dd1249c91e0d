// A page through the tag scans, each of which must give exactly what
// collecting the matches of its reference pattern gives, and whose cost must
// stay within a few looks per byte of the page, whatever the page; and the
// readers of what the modern link sources carry (style attributes and
// blocks, CSS url(), srcset), whose cost and output stay within the page's.
#include "FuzzEnvironment.h"

#include "core/crawl/CssUrls.h"
#include "core/crawl/Srcset.h"
#include "core/crawl/TagScanner.h"
#include "core/regex/CollectMatches.h"

namespace {

// Far above what any page costs (a few looks per byte for all scans
// together), far below what a scan that goes back over the page costs.
constexpr std::uint64_t kLooksPerByte = 64;
constexpr std::uint64_t kLooksForAnyPage = 4096;

constexpr skiffmark::TTagKind kKinds[] = {
    skiffmark::TTagKind::Link,   skiffmark::TTagKind::Anchor, skiffmark::TTagKind::Frame, skiffmark::TTagKind::Image,
    skiffmark::TTagKind::Area,   skiffmark::TTagKind::Script, skiffmark::TTagKind::Form,  skiffmark::TTagKind::Base,
    skiffmark::TTagKind::Source, skiffmark::TTagKind::Video};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace skiffmark;
    if (size > (1u << 20))
        return 0;
    const std::string_view page(reinterpret_cast<const char *>(data), size);

    const TTagOpenings openings(page);
    std::uint64_t looks = openings.BytesExamined();
    for (const TTagKind kind : kKinds) {
        for (const TTagOpenings *withOpenings : {static_cast<const TTagOpenings *>(nullptr), &openings}) {
            const TTagScan scan = FindTags(page, kind, TBudget(0), withOpenings);
            looks += scan.bytesExamined;
            for (const auto tag : scan.tags) {
                std::uint64_t valueBytes = 0;
                for (const auto &value : ExtractAttributeValues("href=", tag, &looks))
                    valueBytes += value.size();
                if (valueBytes > kValueBytesPerTagByte * tag.size())
                    fuzz::Fail("the values of a tag add up to more than their bound");
            }
        }
    }
    for (const char *element : {"link", "id"})
        looks += FindXmlElements(page, element, TBudget(0)).bytesExamined;
    looks += ScanMetaTag("http-equiv", "refresh", page, TBudget(0)).bytesExamined;
    const TTagScan styled = FindStyledTags(page, TBudget(0));
    looks += styled.bytesExamined;
    for (const auto tag : styled.tags) {
        for (const auto &value : ExtractAttributeValues("style=", tag, &looks))
            FindCssUrls(value, &looks);
    }
    const TTagScan blocks = FindStyleBlocks(page, TBudget(0));
    looks += blocks.bytesExamined;
    for (const auto block : blocks.tags) {
        if (block.data() < page.data() || block.data() + block.size() > page.data() + page.size())
            fuzz::Fail("a style block lies outside the page");
        FindCssUrls(block, &looks);
    }
    // Decoded escapes never give more than three bytes for the two or more they take.
    std::size_t cssBytes = 0;
    for (const auto &url : FindCssUrls(page, &looks))
        cssBytes += url.size();
    if (cssBytes > 2 * size)
        fuzz::Fail("the CSS addresses add up to more than their bound");
    std::size_t srcsetBytes = 0;
    for (const auto &url : ParseSrcset(page)) {
        if (url.empty() || (size <= 4096 && page.find(url) == std::string_view::npos))
            fuzz::Fail("a srcset address is not a piece of its value");
        srcsetBytes += url.size();
    }
    if (srcsetBytes > size)
        fuzz::Fail("the srcset addresses add up to more than their value");
    if (looks > kLooksPerByte * size + kLooksForAnyPage)
        fuzz::Fail("the scans cost far more than the page's length");

    if (size > 4096)
        return 0;  // the engine's side must stay far from its limits
    const auto same = [](const TTagScan &scan, const TCollectedMatches &reference) {
        return reference.limitHits > 0 ||
               std::vector<std::string>(scan.tags.begin(), scan.tags.end()) == reference.strings;
    };
    for (const TTagKind kind : kKinds) {
        if (!same(FindTags(page, kind, TBudget(0)), CollectMatches(TagPattern(kind), page, 0)))
            fuzz::Fail("a tag scan differs from its pattern");
        if (!same(FindTags(page, kind, TBudget(0), &openings), CollectMatches(TagPattern(kind), page, 0)))
            fuzz::Fail("a tag scan over the page's openings differs from its pattern");
    }
    for (const char *element : {"link", "id"}) {
        if (!same(FindXmlElements(page, element, TBudget(0)), CollectMatches(XmlElementPattern(element), page, 0)))
            fuzz::Fail("an element scan differs from its pattern");
    }
    const TCollectedMatches meta = CollectMatches(MetaPattern("http-equiv", "refresh"), page, 0);
    if (meta.limitHits == 0 &&
        FindMetaTag("http-equiv", "refresh", page) != (meta.strings.empty() ? std::string() : meta.strings.front()))
        fuzz::Fail("the meta scan differs from its pattern");
    return 0;
}
