// Classification of one found link: its protocol row and, for file-carrying
// protocols, the file-type category of its document, filtered by the
// accepted protocols and types; plus the cells the exports show.
#pragma once

#include "core/crawl/URI.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace skiffmark {

// What the links of one page share, worked out once for all of them: the
// page parsed, its <base href> when it has one, and the scripted-link rules
// of the walk.
struct TURISchemeContext {
    std::string pageURL;
    TURI pageBase;                     // ParseURI(pageURL)
    std::optional<TURI> documentBase;  // what the page's links are resolved against, when not the page
    const std::vector<TScriptedLinkRule> *rules = nullptr;
};

class TURIScheme {
public:
    static constexpr std::int32_t kNotComputed = -999;

    // text: the page URL, "|", the raw link (a text without "|" is a page URL
    // alone and gives an empty link).
    TURIScheme(std::string acceptedPrototypes, bool unwrap, std::string_view text, std::string acceptedTypes);
    // The same, taking the page and the rules from context (which must outlive
    // the construction) when the text's page is the context's.
    TURIScheme(std::string acceptedPrototypes, bool unwrap, std::string_view text, std::string acceptedTypes,
               const TURISchemeContext *context);

    std::string Link;
    std::string PageURL;
    std::string FinalLink;
    bool ScriptedRedirect = false;
    bool Unwrap = false;
    std::string AcceptedPrototypes;
    std::string AcceptedTypes;
    std::int32_t Category = kNotComputed;
    std::string Host;

    // -1 refused, 0 unknown scheme, 1-34 protocol row, 35-78 file-type code.
    std::int32_t GetCategory();
    const std::string &GetLink() const { return FinalLink; }

    // Export cells.
    std::int32_t FileTypeIndex() const;
    std::string HostName() const;
    std::string DomainName() const;
    std::string TopLevelDomain() const;

private:
    void Normalise(const TURISchemeContext *context);
    std::int32_t ProtocolCategory() const;
};

// Host, domain and top-level domain of a host name, as the export cells show them.
std::string HostNameCell(std::string_view host);
std::string DomainNameCell(std::string_view host);
std::string TopLevelDomainCell(std::string_view host);

}  // namespace skiffmark
