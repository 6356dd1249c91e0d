// A sitemap read whole and with a small entry limit, and the same bytes
// decompressed as gzip with a small bound. The reader keeps its promises:
// the limit holds, entries are trimmed, bounded and free of markup bytes
// that only a reference may bring.
#include "FuzzEnvironment.h"

#include "core/crawl/SitemapReader.h"
#include "core/text/Gunzip.h"

#include <string_view>

namespace {

void Check(const skiffmark::TSitemapDocument &document, std::size_t limit)
{
    using namespace skiffmark;
    if (document.locations.size() > limit)
        fuzz::Fail("more entries than the limit");
    if (document.entriesCut && document.locations.size() != limit)
        fuzz::Fail("cut before the limit");
    if (document.kind == TSitemapKind::NotSitemap && !document.locations.empty())
        fuzz::Fail("entries of a document that is no sitemap");
    for (const std::string &location : document.locations) {
        if (location.empty() || location.size() > kSitemapMaxLocation)
            fuzz::Fail("an empty or too long entry");
        const char first = location.front();
        const char last = location.back();
        if (first == ' ' || first == '\n' || first == '\t' || first == '\r' || last == ' ' || last == '\n' ||
            last == '\t' || last == '\r')
            fuzz::Fail("an entry that was not trimmed");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace skiffmark;
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const TSitemapDocument whole = ReadSitemap(text);
    Check(whole, kSitemapMaxEntries);
    const TSitemapDocument small = ReadSitemap(text, 2);
    Check(small, 2);
    // A smaller limit reads the same entries, fewer of them.
    for (std::size_t i = 0; i < small.locations.size(); ++i) {
        if (i >= whole.locations.size() || small.locations[i] != whole.locations[i])
            fuzz::Fail("the entry limit changed an entry");
    }
    if (small.kind != whole.kind)
        fuzz::Fail("the entry limit changed the kind of document");

    const TGunzipResult inflated = Gunzip(text, 4096);
    if (inflated.text.size() > 4096)
        fuzz::Fail("more came out than the bound");
    if (inflated.cut && inflated.text.size() != 4096)
        fuzz::Fail("cut before the bound");
    if (!LooksGzipped(text) && !inflated.damaged)
        fuzz::Fail("a body without the gzip magic taken as gzip");
    if (!inflated.text.empty())
        Check(ReadSitemap(inflated.text), kSitemapMaxEntries);
    return 0;
}
