// A found link's classification: accepted protocols, accepted file types and
// "page|link" from the input; the category must be one the result list knows.
#include "FuzzEnvironment.h"

#include "core/crawl/URIScheme.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace skiffmark;
    fuzz::SharedOptions();  // protocol and file-type catalogues
    const auto parts = fuzz::SplitInput(data, size, '\n', 3);
    const std::string protocols(parts.size() > 2 ? parts[0] : std::string_view("all"));
    const std::string types(parts.size() > 2 ? parts[1] : std::string_view("all"));
    const std::string_view text = parts.back();
    for (const bool unwrap : {false, true}) {
        TURIScheme scheme(protocols, unwrap, text, types);
        const std::int32_t category = scheme.GetCategory();
        if (category < -1 || category > 78)
            fuzz::Fail("a category outside the catalogue");
        if (category > 0) {
            scheme.FileTypeIndex();
            scheme.HostName();
            scheme.DomainName();
            scheme.TopLevelDomain();
        }
        HostNameCell(scheme.Host);
        DomainNameCell(scheme.Host);
        TopLevelDomainCell(scheme.Host);
    }
    return 0;
}
