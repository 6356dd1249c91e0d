/*
 * Tests that the sitemap reader extracts the addresses from XML sitemaps, sitemap indexes and
 * plain-text lists, and that a separate reader decompresses gzip bodies within a size bound. Each
 * sitemap case is a text passed to ReadSitemap; the resulting document is compared on its kind,
 * address list, damaged flag, count of entries left out, and whether entries were cut at the
 * limit. The gzip tests compress text with the support helper and check the result of Gunzip for
 * whole output, cut output and damaged input.
 */
#include "core/crawl/SitemapReader.h"
#include "core/text/Gunzip.h"
#include "support/Gzip.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

using namespace skiffmark;
using skiffmark::test::GzipOf;

namespace {

using TLocations = std::vector<std::string>;

// The XML declaration and the opening urlset tag in the sitemap namespace. UrlSet appends the
// entries and the closing tag.
constexpr const char *kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n";

std::string UrlSet(const std::string &entries)
{
    return kHead + entries + "</urlset>\n";
}

// One expectation for ReadSitemap. damaged and leftOut default to false and 0, so most cases state
// only a kind and addresses.
struct TReadCase {
    const char *name;
    std::string text;
    TSitemapKind kind;
    TLocations locations;
    bool damaged = false;
    std::size_t leftOut = 0;
};

}  // namespace

// Suite: what a sitemap lists, whatever form the document takes.
TEST(SitemapReaderTest, DocumentsAndTheirAddresses)
{
    // leftOut counts entries found but refused. In the bad-references case six are refused: the
    // unknown &nbsp;, &#0;, a code point above U+10FFFF, a bare &, a blank loc, and an address
    // over 2100 characters; only ok survives. In the text case, lines are split on CR and LF and
    // blank lines are skipped. "not an address" and the ftp line are refused, which gives 2.
    const TReadCase kCases[] = {
        {"urlset",
         UrlSet("<url><loc>http://a.test/</loc><lastmod>2024-01-01</lastmod></url>\n"
                "<url>\n  <loc>\n   http://a.test/b.html  \n</loc>\n<priority>0.5</priority></url>"),
         TSitemapKind::Pages,
         {"http://a.test/", "http://a.test/b.html"}},
        {"index",
         "<?xml version=\"1.0\"?><sitemapindex xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">"
         "<sitemap><loc>http://a.test/s1.xml.gz</loc><lastmod>2024-01-01</lastmod></sitemap>"
         "<sitemap><loc>http://a.test/s2.xml</loc></sitemap></sitemapindex>",
         TSitemapKind::Index,
         {"http://a.test/s1.xml.gz", "http://a.test/s2.xml"}},
        {"entities",
         UrlSet("<url><loc>http://a.test/?a=1&amp;b=2&lt;&gt;&quot;&apos;</loc></url>"
                "<url><loc>http://a.test/&#233;t&#xE9;</loc></url>"),
         TSitemapKind::Pages,
         {"http://a.test/?a=1&b=2<>\"'", "http://a.test/\xC3\xA9t\xC3\xA9"}},
        {"cdata",
         UrlSet("<url><loc><![CDATA[http://a.test/?x=1&y=<2>]]></loc></url>"
                "<url><loc> http://a.test/<![CDATA[c]]>&amp;d </loc></url>"),
         TSitemapKind::Pages,
         {"http://a.test/?x=1&y=<2>", "http://a.test/c&d"}},
        {"comments and instructions",
         UrlSet("<!-- <url><loc>http://a.test/hidden</loc></url> -->"
                "<?pi <url> ?><url><loc>http://a.test/shown</loc></url>"),
         TSitemapKind::Pages,
         {"http://a.test/shown"}},
        // Extensions name their own loc deeper down: only the page's own counts.
        {"image extension",
         UrlSet("<url><loc>http://a.test/p</loc><image:image><image:loc>http://a.test/i.png"
                "</image:loc><loc>http://a.test/deep</loc></image:image></url>"),
         TSitemapKind::Pages,
         {"http://a.test/p"}},
        {"loc outside an entry",
         UrlSet("<loc>http://a.test/loose</loc><url><loc>http://a.test/in</loc></url>"),
         TSitemapKind::Pages,
         {"http://a.test/in"}},
        {"index entries of urlset name",
         "<sitemapindex><url><loc>http://a.test/x</loc></url></sitemapindex>",
         TSitemapKind::Index,
         {}},
        {"unknown and bad references",
         UrlSet("<url><loc>http://a.test/&nbsp;</loc></url>"
                "<url><loc>http://a.test/&#0;</loc></url>"
                "<url><loc>http://a.test/&#x110000;</loc></url>"
                "<url><loc>http://a.test/a & b</loc></url>"
                "<url><loc>   </loc></url>"
                "<url><loc>http://a.test/" +
                std::string(2100, 'x') +
                "</loc></url>"
                "<url><loc>http://a.test/ok</loc></url>"),
         TSitemapKind::Pages,
         {"http://a.test/ok"},
         false,
         6},
        {"doctype is skipped, its entities unknown",
         "<?xml version=\"1.0\"?><!DOCTYPE urlset [<!ENTITY e \"http://evil.test/\"> ]>"
         "<urlset><url><loc>&e;</loc></url><url><loc>http://a.test/k</loc></url></urlset>",
         TSitemapKind::Pages,
         {"http://a.test/k"},
         false,
         1},
        {"attributes with >",
         "<urlset a=\"x>y\" b='>'><url><loc>http://a.test/q</loc></url></urlset>",
         TSitemapKind::Pages,
         {"http://a.test/q"}},
        {"byte order mark",
         "\xEF\xBB\xBF" + UrlSet("<url><loc>http://a.test/bom</loc></url>"),
         TSitemapKind::Pages,
         {"http://a.test/bom"}},
        {"text",
         "http://a.test/one\r\n\n  https://a.test/two  \nnot an address\nftp://a.test/f\n",
         TSitemapKind::Pages,
         {"http://a.test/one", "https://a.test/two"},
         false,
         2},
        // Broken documents keep what came before the fault.
        {"truncated",
         std::string(kHead) + "<url><loc>http://a.test/1</loc></url><url><loc>http://a.te",
         TSitemapKind::Pages,
         {"http://a.test/1"},
         true},
        {"mismatched end",
         UrlSet("<url><loc>http://a.test/1</loc></url><url><loc>http://a.test/2</lo></url>"),
         TSitemapKind::Pages,
         {"http://a.test/1"},
         true},
        {"markup inside loc", UrlSet("<url><loc>http://a.test/<b>x</b></loc></url>"), TSitemapKind::Pages, {}, true},
        {"unclosed cdata", UrlSet("<url><loc><![CDATA[http://a.test/1</loc></url>"), TSitemapKind::Pages, {}, true},
        {"html page",
         "<!DOCTYPE html><html><body><a href=\"http://a.test/\">x</a></body></html>",
         TSitemapKind::NotSitemap,
         {}},
        {"rss",
         "<?xml version=\"1.0\"?><rss><channel><link>http://a.test/</link></channel></rss>",
         TSitemapKind::NotSitemap,
         {}},
        {"empty", "", TSitemapKind::NotSitemap, {}},
        {"words", "no addresses here\n", TSitemapKind::NotSitemap, {}, false, 1},
        {"empty urlset", "<urlset/>", TSitemapKind::Pages, {}},
        {"second root ignored",
         UrlSet("<url><loc>http://a.test/1</loc></url>") + "<urlset><url><loc>http://a.test/2</loc></url></urlset>",
         TSitemapKind::Pages,
         {"http://a.test/1"}},
    };
    // Each case checks the whole document, so an extra address, a wrong kind or a stray flag all
    // fail.
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        const TSitemapDocument document = ReadSitemap(c.text);
        EXPECT_EQ(document.kind, c.kind);
        EXPECT_EQ(document.locations, c.locations);
        EXPECT_EQ(document.damaged, c.damaged);
        EXPECT_EQ(document.leftOut, c.leftOut);
        // No case comes near the entry limit, so none may be cut.
        EXPECT_FALSE(document.entriesCut);
    }
}

TEST(SitemapReaderTest, EntriesBeyondTheLimitAreCut)
{
    std::string entries;
    // 50,003 entries, indices 0 to 50,002.
    for (int i = 0; i < 50'003; ++i)
        entries += "<url><loc>http://a.test/p" + std::to_string(i) + "</loc></url>\n";
    const TSitemapDocument document = ReadSitemap(UrlSet(entries));
    EXPECT_EQ(document.kind, TSitemapKind::Pages);
    ASSERT_EQ(document.locations.size(), kSitemapMaxEntries);
    // The last kept address is p49999, so exactly the first kSitemapMaxEntries (50,000) are kept,
    // in document order.
    EXPECT_EQ(document.locations.back(), "http://a.test/p49999");
    EXPECT_TRUE(document.entriesCut);
    EXPECT_FALSE(document.damaged);

    // Exactly at the limit nothing is cut; the text form counts alike.
    struct TCase {
        const char *name;
        std::size_t count;
        bool text;
    };
    // The second argument to ReadSitemap lowers the limit to 3. Three entries are kept whole,
    // while four are cut to three and marked, in both the XML and the text form.
    for (const TCase c : {TCase{"xml at limit", 3, false}, TCase{"xml over", 4, false}, TCase{"text at limit", 3, true},
                          TCase{"text over", 4, true}}) {
        SCOPED_TRACE(c.name);
        std::string body;
        for (std::size_t i = 0; i < c.count; ++i) {
            const std::string address = "http://a.test/" + std::to_string(i);
            body += c.text ? address + "\n" : "<url><loc>" + address + "</loc></url>";
        }
        const TSitemapDocument small = ReadSitemap(c.text ? body : UrlSet(body), 3);
        EXPECT_EQ(small.locations.size(), 3u);
        EXPECT_EQ(small.entriesCut, c.count > 3);
    }
}

TEST(SitemapReaderTest, NestingTooDeepIsDamage)
{
    std::string deep;
    for (int i = 0; i < 100; ++i)
        deep += "<x>";
    // A hundred unclosed nested elements after a valid entry: the entry before them is kept and
    // the document is marked damaged.
    const TSitemapDocument document = ReadSitemap(UrlSet("<url><loc>http://a.test/1</loc></url>" + deep));
    EXPECT_EQ(document.locations, TLocations{"http://a.test/1"});
    EXPECT_TRUE(document.damaged);
}

// Suite: gzip bodies come out whole, cut at the bound, or marked damaged.
TEST(GunzipTest, BoundedDecompression)
{
    const std::string text = UrlSet("<url><loc>http://a.test/z</loc></url>");
    const std::string zipped = GzipOf(text);
    ASSERT_TRUE(LooksGzipped(zipped));
    EXPECT_FALSE(LooksGzipped(text));

    const TGunzipResult whole = Gunzip(zipped, kSitemapMaxBytes);
    EXPECT_EQ(whole.text, text);
    EXPECT_FALSE(whole.cut);
    EXPECT_FALSE(whole.damaged);

    // Two gzip members back to back decode as one text with no damage.
    const TGunzipResult twoMembers = Gunzip(zipped + GzipOf("more"), kSitemapMaxBytes);
    EXPECT_EQ(twoMembers.text, text + "more");
    EXPECT_FALSE(twoMembers.damaged);

    // Dropping the last 6 bytes cuts into the gzip trailer, which makes the input damaged rather
    // than cut.
    const TGunzipResult early = Gunzip(zipped.substr(0, zipped.size() - 6), kSitemapMaxBytes);
    EXPECT_TRUE(early.damaged);
    EXPECT_FALSE(early.cut);

    // The gzip magic bytes followed by non-deflate data are damaged, and so is input with no gzip
    // header at all.
    EXPECT_TRUE(Gunzip("\x1f\x8bnot deflate at all", 100).damaged);
    EXPECT_TRUE(Gunzip("plain", 100).damaged);
}

TEST(GunzipTest, ABombStopsAtTheBound)
{
    // A few hundred KB that would grow to 60 MB: only the bound comes out.
    const std::string bomb = GzipOf(std::string(60u << 20, ' '), Z_BEST_COMPRESSION);
    ASSERT_LT(bomb.size(), 1u << 20);
    const TGunzipResult result = Gunzip(bomb, kSitemapMaxBytes);
    EXPECT_TRUE(result.cut);
    EXPECT_FALSE(result.damaged);
    EXPECT_EQ(result.text.size(), kSitemapMaxBytes);

    // With a bound of 4, only the first four bytes of the ten come out.
    const TGunzipResult small = Gunzip(GzipOf("0123456789"), 4);
    EXPECT_TRUE(small.cut);
    EXPECT_EQ(small.text, "0123");
}
