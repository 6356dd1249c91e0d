#include "crawl/TagScanner.h"
#include "regex/CollectMatches.h"

#include <gtest/gtest.h>

using namespace skiffmark;

namespace {

struct TExtractCase {
    const char *attribute;
    const char *tag;
    std::vector<std::string> values;
};

TEST(TagScannerTest, ExtractAttributeValues)
{
    const TExtractCase kCases[] = {
        {"href=", R"(<a href="page.html">)", {"page.html"}},
        {"href=", R"(<A HREF='Page.HTML'>)", {"Page.HTML"}},
        {"href=", R"(<a href=page.html class=x>)", {"page.html"}},
        {"href=", R"(<a href=/dir/>)", {"/dir/"}},
        {"href=", R"(<a href= "page.html" x>)", {R"("page.html")"}},
        {"href=", R"(<a href= page.html>)", {"page.html>"}},
        {"src=", R"(<img data-src="lazy.jpg" src="now.jpg">)", {"lazy.jpg", "now.jpg"}},
        {"href=", R"(<a href="unterminated>)", {"unterminated>"}},
        {"href=", R"(<a title="x">)", {}},
        {"url=", R"(<meta http-equiv="refresh" content="5;url=next.html">)", {"next.html"}},
    };
    for (const auto &c : kCases)
        EXPECT_EQ(ExtractAttributeValues(c.attribute, c.tag), c.values) << c.tag;
}

TEST(TagScannerTest, AnchorsInAnyCaseWithBytesAbove127)
{
    const std::string page = "<A HREF=\"a.html\"> <a title=\"caf\xE9\" href=\"b.html\"> <abbr title=x> <a\nhref=c>";
    const auto tags = CollectMatches(TagPattern("a"), page, kScanBudgetMs).strings;
    ASSERT_EQ(tags.size(), 3u);
    EXPECT_EQ(tags[1], "<a title=\"caf\xE9\" href=\"b.html\">");
    EXPECT_EQ(tags[2], "<a\nhref=c>");
}

TEST(TagScannerTest, MetaRefreshNeedsTheExactQuotedAttribute)
{
    EXPECT_EQ(FindMetaTag("http-equiv", "refresh", R"(<META HTTP-EQUIV="Refresh" CONTENT="0;URL=x.html">)"),
              R"(<META HTTP-EQUIV="Refresh" CONTENT="0;URL=x.html">)");
    EXPECT_EQ(FindMetaTag("http-equiv", "refresh", R"(<meta http-equiv=refresh content="0;url=x">)"), "");
}

TEST(TagScannerTest, XmlElementContentBecomesAnAnchor)
{
    EXPECT_EQ(XmlElementAsAnchor("<link>http://feed.example/item</link>", "link"),
              "<a href=\"http://feed.example/item\">");
    EXPECT_EQ(XmlElementAsAnchor("<LINK>http://feed.example/item</LINK>", "link"), "");
    EXPECT_EQ(XmlElementAsAnchor("<link></link>", "link"), "");
    EXPECT_EQ(XmlElementAsAnchor("<id>x</id>", "id"), "<a href=\"x\">");
}

} // namespace
