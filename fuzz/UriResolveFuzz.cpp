// A base address and a link as found in a page: parsing, resolution and the
// unwrapping of links carried in parameters must accept any bytes.
#include "FuzzEnvironment.h"

#include "core/crawl/URI.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace skiffmark;
    fuzz::SharedOptions();  // the scripted-link lists
    static const std::vector<TScriptedLinkRule> rules = CurrentScriptedLinkRules();
    const auto parts = fuzz::SplitInput(data, size, '\n', 2);
    const TURI base = ParseURI(parts[0]);
    const std::string_view link = parts.size() > 1 ? parts[1] : parts[0];
    // The raw text as a base too, as a <base href> of the page would be.
    const TURI documentBase = TURI::Parse(parts[0]);
    ResolveReference(link, parts[0]);
    RemoveDotSegments(link);
    for (const bool unwrap : {false, true}) {
        ResolveLink(link, unwrap, base, rules, &documentBase).FullForm(true, true);
        TURI resolved = ResolveLink(link, unwrap, base, rules);
        resolved.ComputeDepth();
        const std::string full = resolved.FullForm(true, true);
        ParseURI(full).BaseDocument();
        resolved.QueryForm();
        resolved.Extension();
    }
    ParentPath(base.Path);
    return 0;
}
