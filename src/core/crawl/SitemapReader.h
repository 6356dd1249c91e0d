// The addresses a sitemap lists: an XML urlset (pages) or sitemapindex (other
// sitemaps), or a plain list of addresses, one a line. A small linear reader
// of its own: no DTD is read and no entity but the five of XML and numeric
// character references is expanded.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace skiffmark {

// The most one sitemap file may list and weigh, uncompressed, as sitemaps
// are defined; beyond that a file is cut.
inline constexpr std::size_t kSitemapMaxEntries = 50'000;
inline constexpr std::size_t kSitemapMaxBytes = 50u * 1024 * 1024;
// Longer addresses are not valid sitemap entries and are left out.
inline constexpr std::size_t kSitemapMaxLocation = 2048;

enum class TSitemapKind {
    NotSitemap,  // another XML document, or text without one address
    Pages,       // urlset, or a list of addresses
    Index,       // sitemapindex: its entries are sitemaps
};

struct TSitemapDocument {
    TSitemapKind kind = TSitemapKind::NotSitemap;
    std::vector<std::string> locations;  // in file order, trimmed
    bool entriesCut = false;             // more entries than the limit: the rest was not read
    bool damaged = false;                // XML that ends or breaks before its root closes
    std::size_t leftOut = 0;             // entries that were empty, too long or held a bad reference
};

TSitemapDocument ReadSitemap(std::string_view text, std::size_t maxEntries = kSitemapMaxEntries);

}  // namespace skiffmark
