/*
 * Classifies one link found on a page. The constructor splits the "page|link" text and sends some
 * links through ResolveLink: those without a scheme, and http or https links with a query. It uses
 * the shared per-page context when that context's page matches, then fixes FinalLink. GetCategory
 * derives and caches the category from the scheme row, filtered by the accepted protocols, and for
 * file-carrying schemes from the document's extension. The export cells take host, domain and
 * top-level domain from the dots of the resolved host.
 */
#include "core/crawl/URIScheme.h"

#include "core/crawl/URI.h"
#include "core/rules/ExtensionManager.h"
#include "core/rules/ProtocolCatalogue.h"
#include "core/text/StringUtil.h"

#include <algorithm>

namespace skiffmark {

TURIScheme::TURIScheme(std::string acceptedPrototypes, bool unwrap, std::string_view text, std::string acceptedTypes)
    : TURIScheme(std::move(acceptedPrototypes), unwrap, text, std::move(acceptedTypes), nullptr)
{
}

TURIScheme::TURIScheme(std::string acceptedPrototypes, bool unwrap, std::string_view text, std::string acceptedTypes,
                       const TURISchemeContext *context)
    : Unwrap(unwrap), AcceptedPrototypes(std::move(acceptedPrototypes)), AcceptedTypes(std::move(acceptedTypes))
{
    // Split at the first two "|": a raw link holding "|" is cut there.
    const auto bar = text.find('|');
    if (bar == std::string_view::npos) {
        PageURL = Trim(text);
    } else {
        PageURL = Trim(text.substr(0, bar));
        const std::string_view rest = text.substr(bar + 1);
        // The link ends at a second "|" or at the end of the text; anything after a second "|" is
        // ignored.
        Link = Trim(rest.substr(0, rest.find('|')));
    }
    if (!HasScheme(Link))
        Normalise(context);
    const int row = SchemeIndexOf(Link);
    // The row comes from Link as it now stands, so a link resolved just above is resolved again
    // when it came out as http or https with a query; ResolveLink can then unwrap a link carried
    // in that query.
    if ((row == kSchemeHttp || row == kSchemeHttps) && Link.find('?') != std::string::npos)
        Normalise(context);
    FinalLink = Link;
}

void TURIScheme::Normalise(const TURISchemeContext *context)
{
    // The context counts only when its page URL equals this one exactly; otherwise the page is
    // parsed here, no document base is used, and the rules are read from the lists only when
    // unwrapping.
    const bool shared = context && context->pageURL == PageURL;
    TURI parsed;
    if (!shared)
        parsed = ParseURI(PageURL);
    const TURI &base = shared ? context->pageBase : parsed;
    const TURI *documentBase = shared && context->documentBase ? &*context->documentBase : nullptr;
    const bool sharedRules = shared && context->rules;
    std::vector<TScriptedLinkRule> ownRules;
    if (!sharedRules && Unwrap)
        ownRules = CurrentScriptedLinkRules();
    const TURI resolved = ResolveLink(Link, Unwrap, base, sharedRules ? *context->rules : ownRules, documentBase);
    // Host is set only here, so a link that never reaches Normalise keeps an empty Host.
    Link = resolved.FullForm(true, true);
    Host = resolved.Host;
    ScriptedRedirect = resolved.ScriptedRedirect;
}

std::int32_t TURIScheme::ProtocolCategory() const
{
    std::int32_t row = SchemeIndexOf(FinalLink);
    // With "http|https" accepted, an ftp link's row becomes -1; an unknown scheme passes only when
    // "unknown" is listed.
    if (AcceptedPrototypes != "all") {
        const auto names = Split(AcceptedPrototypes, '|', false);
        const std::string name = row == kSchemeUnknown ? "unknown" : SchemeName(row);
        if (std::find(names.begin(), names.end(), name) == names.end())
            row = -1;
    }
    return row;
}

std::int32_t TURIScheme::GetCategory()
{
    // Once set, the cached value ignores later changes to FinalLink or to the accepted lists.
    if (Category != kNotComputed)
        return Category;
    const std::int32_t row = ProtocolCategory();
    Category = row;
    // For file-carrying schemes the row is replaced by the catalogue's classification of the
    // extension, with https and ftps passed as secured; without a catalogue the protocol row
    // stays.
    if (IsFileCarryingScheme(row)) {
        const std::string extension = ParseURI(FinalLink).Extension();
        const bool secured = row == kSchemeHttps || row == kSchemeFtps;
        if (const TExtensionManager *catalogue = ExtensionManager())
            Category = catalogue->ClassifyExtension(extension, AcceptedTypes, secured, row);
    }
    return Category;
}

std::int32_t TURIScheme::FileTypeIndex() const
{
    const TExtensionManager *catalogue = ExtensionManager();
    return catalogue ? catalogue->CategoryIndexOf(ParseURI(FinalLink).Extension()) : -1;
}

std::string TURIScheme::HostName() const
{
    return HostNameCell(Host);
}

std::string TURIScheme::DomainName() const
{
    return DomainNameCell(Host);
}

std::string TURIScheme::TopLevelDomain() const
{
    return TopLevelDomainCell(Host);
}

std::string HostNameCell(std::string_view host)
{
    return std::count(host.begin(), host.end(), '.') >= 2 ? std::string(host) : "-";
}

std::string DomainNameCell(std::string_view host)
{
    // "localhost" gives "-", "example.com" gives itself, and "a.b.example.com" loses only its
    // first label: "b.example.com".
    const auto dots = std::count(host.begin(), host.end(), '.');
    if (dots == 0)
        return "-";
    if (dots == 1)
        return std::string(host);
    return std::string(host.substr(host.find('.') + 1));
}

std::string TopLevelDomainCell(std::string_view host)
{
    const auto dot = host.rfind('.');
    return dot == std::string_view::npos ? "-" : std::string(host.substr(dot + 1));
}

}  // namespace skiffmark
