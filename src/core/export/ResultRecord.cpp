/*
 * Builds the export record of one result-view item: it parses the item as a URI, takes the scheme
 * name, asks the extension manager, when there is one, for the category name of the URI's
 * extension, and fills host, domain and top-level domain, turning a report cell's "-" into an
 * empty string.
 */
#include "core/export/ResultRecord.h"

#include "core/crawl/URI.h"
#include "core/crawl/URIScheme.h"
#include "core/rules/ExtensionManager.h"
#include "core/rules/ProtocolCatalogue.h"

namespace skiffmark {

namespace {

// The report cells say "-" for nothing; here nothing is empty.
std::string Absent(std::string cell)
{
    return cell == "-" ? std::string() : cell;
}

}  // namespace

TResultRecord ResultRecordOf(std::string_view item, std::int32_t category, const TLinkStatus &status)
{
    TResultRecord record;
    record.status = status;
    record.url = std::string(item);
    record.category = category;
    record.protocol = SchemeName(SchemeIndexOf(item));
    const TURI uri = ParseURI(item);
    if (const TExtensionManager *catalogue = ExtensionManager()) {
        const int index = catalogue->CategoryIndexOf(uri.Extension());
        if (index >= 0)
            record.type = catalogue->CategoryName(index);
    }
    record.host = uri.Host;
    record.domain = Absent(DomainNameCell(uri.Host));
    record.tld = Absent(TopLevelDomainCell(uri.Host));
    return record;
}

}  // namespace skiffmark
