// A page through the tag scans, each of which must give exactly what
// collecting the matches of its reference pattern gives.
#include "FuzzEnvironment.h"

#include "crawl/TagScanner.h"
#include "regex/CollectMatches.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace skiffmark;
    if (size > 4096)
        return 0;  // the engine's side must stay far from its limits
    const std::string_view page(reinterpret_cast<const char *>(data), size);
    const auto same = [](const TTagScan &scan, const TCollectedMatches &reference) {
        return reference.limitHits > 0 ||
               std::vector<std::string>(scan.tags.begin(), scan.tags.end()) == reference.strings;
    };
    for (const TTagKind kind : {TTagKind::Link, TTagKind::Anchor, TTagKind::Frame, TTagKind::Image, TTagKind::Area,
                                TTagKind::Script, TTagKind::Form}) {
        if (!same(FindTags(page, kind, TBudget(0)), CollectMatches(TagPattern(kind), page, 0)))
            fuzz::Fail("a tag scan differs from its pattern");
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
