// Classification of one found link: its protocol row and, for file-carrying
// protocols, the file-type category of its document, filtered by the
// accepted protocols and types; plus the cells the exports show.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace skiffmark {

class TURIScheme {
public:
    static constexpr std::int32_t kNotComputed = -999;

    // text: the page URL, "|", the raw link (a text without "|" is a page URL
    // alone and gives an empty link).
    TURIScheme(std::string acceptedPrototypes, bool unwrap, std::string_view text, std::string acceptedTypes);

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
    void Normalise();
    std::int32_t ProtocolCategory() const;
};

// Host, domain and top-level domain of a host name, as the export cells show them.
std::string HostNameCell(std::string_view host);
std::string DomainNameCell(std::string_view host);
std::string TopLevelDomainCell(std::string_view host);

} // namespace skiffmark
