/*
 * Checks the crawler's tag scanners in two ways: against hand-written cases, and against the
 * reference patterns that CollectMatches runs over random pages. A scan takes the page and a
 * TBudget, and can also take a TTagOpenings built once from the page and a stop check. It returns
 * a TTagScan holding the tags it found, whether time ran out or a stop was asked for, and how many
 * bytes it examined. The cost tests add those byte counts up over pages built to be costly and
 * require a fixed number of looks per page byte at most, at 1, 4 and 16 MB. TBudget(0) is the
 * budget used wherever a scan must run to its end.
 */
#include "core/crawl/CssUrls.h"
#include "core/crawl/TagScanner.h"
#include "core/regex/CollectMatches.h"
#include "support/TestClocks.h"

#include <gtest/gtest.h>

#include <random>

using namespace skiffmark;

namespace {

// The attribute name is passed with its "=", so "href=" cannot match "hrefx"; the values are
// expected in the order they appear.
struct TExtractCase {
    const char *attribute;
    const char *tag;
    std::vector<std::string> values;
};

TEST(TagScannerTest, ExtractAttributeValues)
{
    // The rows fix the value rules: the name matches in any case and as the end of a longer name
    // ("data-src="). A quoted value ends at its closing quote, or runs to the end of the tag when
    // unterminated. An unquoted value ends before ">" or a blank. After a blank following "=", the
    // text is taken as written, quotes and ">" included.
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

// Copies each found tag into a std::string, so a scan's result compares directly with a vector of
// expected strings.
std::vector<std::string> Strings(const TTagScan &scan)
{
    return {scan.tags.begin(), scan.tags.end()};
}

TEST(TagScannerTest, AnchorsInAnyCaseWithBytesAbove127)
{
    // The second anchor holds a byte above 127; "<abbr" starts like an anchor but must not count;
    // and a newline serves as the blank after "<a".
    const std::string page = "<A HREF=\"a.html\"> <a title=\"caf\xE9\" href=\"b.html\"> <abbr title=x> <a\nhref=c>";
    const auto tags = Strings(FindTags(page, TTagKind::Anchor, TBudget(0)));
    // Three tags: the uppercase anchor, the one with the high byte, and the one split by a
    // newline; "<abbr title=x>" is left out.
    ASSERT_EQ(tags.size(), 3u);
    EXPECT_EQ(tags[1], "<a title=\"caf\xE9\" href=\"b.html\">");
    EXPECT_EQ(tags[2], "<a\nhref=c>");
}

struct TScanCase {
    TTagKind kind;
    std::string text;
    std::vector<std::string> tags;
};

TEST(TagScannerTest, TagsAsThePatternCollectsThem)
{
    // In the second row the first tag ends at the first ">", so it holds "<a y>". The later "<a
    // y>" equals that tail and is not kept again. "<a <a <a x>" is one tag whose inner openings
    // are its tails. The frame and image rows show that the name must end at a blank: "xframe" and
    // "imgx" do not count.
    const TScanCase kCases[] = {
        // A repeated tag, or one inside a kept one, is kept once.
        {TTagKind::Anchor, "<a href=x> <a href=x>", {"<a href=x>"}},
        {TTagKind::Anchor, "<a t=\"<a y>\"> then <a y>", {"<a t=\"<a y>"}},
        {TTagKind::Anchor, "<a x=\" <a y> <a y>", {"<a x=\" <a y>"}},
        // A blank, then at least one byte, then ">"; a NUL ends every tag before it.
        {TTagKind::Anchor, "<a > <a  > <a", {"<a  >"}},
        {TTagKind::Anchor, std::string("<a x\0<a y>", 10), {"<a y>"}},
        {TTagKind::Anchor, "<a <a <a x>", {"<a <a <a x>"}},
        {TTagKind::Frame, "<FRAME src=f> <iframe src=i> <xframe src=n>", {"<FRAME src=f>", "<iframe src=i>"}},
        {TTagKind::Image, "<imgx src=n> <img\tsrc=y>", {"<img\tsrc=y>"}},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(Strings(FindTags(c.text, c.kind, TBudget(0))), c.tags);
    }
}

// Random pages over the pieces that matter, scanned both ways.
std::string RandomPage(std::mt19937 &random)
{
    // The pieces mix tag names in both cases, bare and complete openings, XML open and close
    // elements, a byte above 127, a NUL, the quoted refresh attribute in two cases and runs of
    // openings. Together they can make every kind of match, and also near misses.
    static const std::vector<std::string> kPieces = {"<",
                                                     ">",
                                                     " ",
                                                     "\n",
                                                     "a",
                                                     "A",
                                                     "img",
                                                     "IFRAME",
                                                     "frame",
                                                     "link",
                                                     "LINK",
                                                     "area",
                                                     "script",
                                                     "form",
                                                     "meta",
                                                     "<a ",
                                                     "<img ",
                                                     "<link>",
                                                     "</link>",
                                                     "<id>",
                                                     "</ID>",
                                                     "/",
                                                     "=",
                                                     "\"",
                                                     "x",
                                                     "\xE9",
                                                     std::string(1, '\0'),
                                                     "http-equiv=\"refresh\"",
                                                     "HTTP-EQUIV=\"Refresh\"",
                                                     "<meta ",
                                                     "<base ",
                                                     "<a x",
                                                     "<a <a "};
    std::string page;
    // From 1 to 24 pieces: random() % 24 gives 0 to 23, plus one.
    const int length = 1 + static_cast<int>(random() % 24);
    for (int i = 0; i < length; ++i)
        page += kPieces[random() % kPieces.size()];
    return page;
}

TEST(TagScannerTest, ScansAgreeWithTheReferencePatternsOnRandomPages)
{
    const TTagKind kinds[] = {TTagKind::Link, TTagKind::Anchor, TTagKind::Frame, TTagKind::Image,
                              TTagKind::Area, TTagKind::Script, TTagKind::Form,  TTagKind::Base};
    // A fixed seed gives the same pages on every run, so a failure comes back the same way; the
    // trace prints the page that failed.
    std::mt19937 random(2026);
    std::size_t tagsSeen = 0;
    std::size_t elementsSeen = 0;
    std::size_t metasSeen = 0;
    for (int round = 0; round < 3000; ++round) {
        const std::string page = RandomPage(random);
        SCOPED_TRACE(testing::PrintToString(page));
        // Built once for each page and shared by all eight kinds; the second check below shows the
        // scan gives the same tags with these openings as without them.
        const TTagOpenings openings(page);
        for (const TTagKind kind : kinds) {
            const TCollectedMatches reference = CollectMatches(TagPattern(kind), page, 0);
            // The reference must report no limit hits, so its list is complete and can serve as
            // the expected result.
            ASSERT_EQ(reference.limitHits, 0);
            // The pattern is printed on failure, so the kind that disagreed can be seen.
            ASSERT_EQ(Strings(FindTags(page, kind, TBudget(0))), reference.strings) << TagPattern(kind);
            ASSERT_EQ(Strings(FindTags(page, kind, TBudget(0), &openings)), reference.strings) << TagPattern(kind);
            tagsSeen += reference.strings.size();
        }
        // "link" and "id" are both lowercase, and the pieces include "<link>", "</link>", "<id>"
        // and "</ID>", so both matches and case mismatches occur.
        for (const char *element : {"link", "id"}) {
            const TCollectedMatches reference = CollectMatches(XmlElementPattern(element), page, 0);
            ASSERT_EQ(Strings(FindXmlElements(page, element, TBudget(0))), reference.strings) << element;
            elementsSeen += reference.strings.size();
        }
        const TCollectedMatches meta = CollectMatches(MetaPattern("http-equiv", "refresh"), page, 0);
        // FindMetaTag gives only the first match, or an empty string when there is none; the
        // reference's first string or "" is compared against that.
        ASSERT_EQ(FindMetaTag("http-equiv", "refresh", page), meta.strings.empty() ? "" : meta.strings.front());
        metasSeen += meta.strings.empty() ? 0 : 1;
    }
    // The pages are varied enough to hold every kind of match.
    EXPECT_GT(tagsSeen, 300u);
    EXPECT_GT(elementsSeen, 20u);
    EXPECT_GT(metasSeen, 20u);
}

TEST(TagScannerTest, TagOfAnyLengthIsFoundAndSoAreTheOnesAfterIt)
{
    // Far beyond what the pattern's repeated group could take on the engine.
    const std::string inline_image = "<img src=\"data:image/png;base64," + std::string(20'000'000, 'Q') + "\">";
    // Two identical small images follow the huge one; only one of them is expected back, since a
    // repeated tag is kept once.
    const std::string page = "<p>" + inline_image + "<img src=\"/after.png\"><img src=\"/after.png\">";
    const auto tags = FindTags(page, TTagKind::Image, TBudget(0)).tags;
    ASSERT_EQ(tags.size(), 2u);
    // The first tag comes back whole, both quotes and the final ">" included.
    EXPECT_EQ(tags[0].size(), inline_image.size());
    EXPECT_EQ(tags[1], "<img src=\"/after.png\">");
}

TEST(TagScannerTest, BudgetStopsTheScanAndKeepsWhatWasFound)
{
    std::string page;
    for (int i = 0; i < 1000; ++i)
        page += "<a href=\"p" + std::to_string(i) + ".html\">";
    // Time never moves, so the budget cannot run out and all 1000 anchors are found.
    test::TManualClock frozen;
    const TTagScan all = FindTags(page, TTagKind::Anchor, TBudget(kScanBudgetMs, frozen));
    EXPECT_EQ(all.tags.size(), 1000u);
    EXPECT_FALSE(all.timedOut);
    // A second a look: the 5000 ms budget is spent at the sixth tag.
    test::TSteppingClock stepping(std::chrono::seconds(1));
    const TTagScan bounded = FindTags(page, TTagKind::Anchor, TBudget(kScanBudgetMs, stepping));
    EXPECT_TRUE(bounded.timedOut);
    // Tags found before the budget ran out are kept rather than discarded, starting with the first
    // one in the page.
    EXPECT_EQ(bounded.tags.size(), 6u);
    EXPECT_EQ(bounded.tags.front(), "<a href=\"p0.html\">");
}

TEST(TagScannerTest, BudgetAndStopRequestEndAScanThatFindsNothing)
{
    // Openings that all fail: no tag is ever found, the scan must still end.
    std::string page;
    // The count of 5 keeps the NUL in each unit; the units repeat until the page reaches 4 MiB.
    while (page.size() < (4u << 20))
        page += std::string("<a x\0", 5);
    // With no budget the scan reads to the end; it finds nothing but sets neither flag, and its
    // byte count is the full cost that the bounded scans are compared with.
    const TTagScan whole = FindTags(page, TTagKind::Anchor, TBudget(0));
    EXPECT_FALSE(whole.timedOut || whole.stopped);
    EXPECT_TRUE(whole.tags.empty());
    // A second a look: the budget is spent at the sixth look, long before the end.
    test::TSteppingClock stepping(std::chrono::seconds(1));
    const TTagScan timed = FindTags(page, TTagKind::Anchor, TBudget(kScanBudgetMs, stepping));
    EXPECT_TRUE(timed.timedOut);
    EXPECT_LT(timed.bytesExamined, whole.bytesExamined / 2);
    // Pins how often the scan reads the clock; looking more or less often changes this count.
    EXPECT_EQ(stepping.Readings(), 7);

    int looks = 0;
    // Counts every call and asks to stop from the third call on.
    const TStopCheck stopAtThirdLook = [&looks] { return ++looks >= 3; };
    // A frozen clock keeps the budget from ending these scans, so only the stop check can end
    // them.
    test::TManualClock frozen;
    const TTagOpenings openings(page);
    const TTagScan stopped =
        FindTags(page, TTagKind::Anchor, TBudget(kScanBudgetMs, frozen), &openings, stopAtThirdLook);
    EXPECT_TRUE(stopped.stopped);
    EXPECT_FALSE(stopped.timedOut);
    // Exactly three calls: the scan does not call the check again once it has asked to stop.
    EXPECT_EQ(looks, 3);
    EXPECT_LT(stopped.bytesExamined, whole.bytesExamined / 2);

    // The counter is reset so that each of the other scanners gets its own three looks.
    looks = 0;
    const TTagScan meta = ScanMetaTag("http-equiv", "refresh", page, TBudget(kScanBudgetMs, frozen), stopAtThirdLook);
    EXPECT_TRUE(meta.stopped);
    looks = 0;
    const TTagScan elements = FindXmlElements(page, "link", TBudget(kScanBudgetMs, frozen), stopAtThirdLook);
    EXPECT_TRUE(elements.stopped);
}

// Pages made so that a scan that looks for ">" once per opening, or keeps
// every opening inside a kept tag, costs the square of the page.
struct TCostlyPage {
    // Builds a page of at most the given byte count.
    const char *name;
    std::string (*make)(std::size_t bytes);
    // The largest size in megabytes this shape is run at; the test skips any larger size.
    std::size_t largestMegabytes;
};

// Adds whole units while one more unit plus the tail still fits, then adds the tail. Example: unit
// "<a ", 10 bytes, tail ">": the unit goes in at sizes 0, 3 and 6 (6+3+1=10 fits), stops at 9, and
// the result is 10 bytes.
std::string Repeated(const std::string &unit, std::size_t bytes, const std::string &tail)
{
    std::string page;
    // Reserved once, so a 16 MB page is not reallocated over and over.
    page.reserve(bytes + unit.size() + tail.size());
    while (page.size() + unit.size() + tail.size() <= bytes)
        page += unit;
    return page + tail;
}

std::string NulPage(const char *opening, std::size_t bytes)
{
    // Each opening fails at its NUL, and three quarters of the page is filled with such openings;
    // std::string(1, '\0') is needed because a NUL inside a literal would end the C string.
    std::string page = Repeated(std::string(opening) + " x" + std::string(1, '\0'), bytes * 3 / 4, "");
    // The 21 bytes held back are exactly the length of the closing tail below, so the page comes
    // out at the given size. The single ">" that every failed opening could reach is therefore far
    // away, past all the blanks.
    page.append(bytes - page.size() - 21, ' ');
    return page + "><a href=\"last.html\">";
}

// Each shape uses one costly layout: failed openings before a distant ">", long runs of openings
// inside one tag, runs that grow deeper before each ">", XML elements that are never closed, and
// one tag whose attribute values overlap. The last three are run only up to 4 MB.
const TCostlyPage kCostlyPages[] = {
    {"<a x NUL ... >", [](std::size_t bytes) { return NulPage("<a", bytes); }, 16},
    {"<img x NUL ... >", [](std::size_t bytes) { return NulPage("<img", bytes); }, 16},
    {"<meta x NUL ... >", [](std::size_t bytes) { return NulPage("<meta", bytes); }, 16},
    {"<a <a <a ... >", [](std::size_t bytes) { return Repeated("<a ", bytes, ">"); }, 16},
    {"<a x> <a <a x> <a <a <a x> ...",
     [](std::size_t bytes) {
         std::string page;
         page.reserve(bytes + 8);
         // Runs of 1, 2, 3 and more openings, each closed by "x> ", so every kept tag has more and
         // more tails that are tags too.
         for (int depth = 1; page.size() < bytes; ++depth) {
             for (int i = 0; i < depth && page.size() < bytes; ++i)
                 page += "<a ";
             page += "x> ";
         }
         return page;
     },
     4},
    {"<link> NUL ...", [](std::size_t bytes) { return Repeated("<link>" + std::string(1, '\0'), bytes, ">"); }, 4},
    {"<a href=xhref=x ... >", [](std::size_t bytes) { return "<a " + Repeated("href=x", bytes, ">"); }, 4},
};

// The bytes the scans of anchors, images, meta refresh and feed links
// examine, with and without the page's openings, and the extraction of the
// anchors' links.
std::uint64_t CostOfTheScans(const std::string &page)
{
    // Building the openings is part of the cost, so it is counted first.
    const TTagOpenings openings(page);
    std::uint64_t cost = openings.BytesExamined();
    const TTagScan anchors = FindTags(page, TTagKind::Anchor, TBudget(0), &openings);
    cost += anchors.bytesExamined;
    for (const auto tag : anchors.tags) {
        std::uint64_t valueBytes = 0;
        // ExtractAttributeValues adds the bytes it examines to cost through the pointer.
        for (const auto &value : ExtractAttributeValues("href=", tag, &cost))
            valueBytes += value.size();
        // The values of one tag together may hold at most kValueBytesPerTagByte bytes for each
        // byte of that tag, even though they can overlap.
        EXPECT_LE(valueBytes, kValueBytesPerTagByte * tag.size());
    }
    // The anchors are scanned again without the openings, so both routes must stay within the
    // bound.
    cost += FindTags(page, TTagKind::Anchor, TBudget(0)).bytesExamined;
    cost += FindTags(page, TTagKind::Image, TBudget(0), &openings).bytesExamined;
    cost += FindXmlElements(page, "link", TBudget(0)).bytesExamined;
    cost += ScanMetaTag("http-equiv", "refresh", page, TBudget(0)).bytesExamined;
    return cost;
}

// One page size a test, in megabytes.
class CostlyPageTest : public testing::TestWithParam<std::size_t> {};

TEST_P(CostlyPageTest, EveryScanCostsAFewLooksPerByteOfThePage)
{
    constexpr std::uint64_t kLooksPerByte = 24;  // these scans together; one alone costs far less
    const std::size_t megabytes = GetParam();
    for (const auto &shape : kCostlyPages) {
        if (megabytes > shape.largestMegabytes)
            continue;
        SCOPED_TRACE(testing::Message() << shape.name << ", " << megabytes << " MB");
        // Shifting by 20 turns megabytes into bytes.
        const std::string page = shape.make(megabytes << 20);
        const std::uint64_t cost = CostOfTheScans(page);
        // At 16 MB this allows at most 24 × 16,777,216 = 402,653,184 bytes examined across all the
        // scans together.
        EXPECT_LE(cost, kLooksPerByte * page.size());
        EXPECT_GE(cost, page.size());  // it did read the page
    }
}

// Shapes whose largestMegabytes is 4 are skipped at 16.
INSTANTIATE_TEST_SUITE_P(Megabytes, CostlyPageTest, testing::Values(1, 4, 16));

TEST(TagScannerTest, TheLastLinkAfterFailedOpeningsIsFound)
{
    // The first shape is the NUL page of "<a" openings, at 1 MiB; its only complete anchor is the
    // one at the very end.
    const std::string page = kCostlyPages[0].make(1u << 20);
    const auto tags = FindTags(page, TTagKind::Anchor, TBudget(0)).tags;
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_EQ(tags[0], "<a href=\"last.html\">");
}

TEST(TagScannerTest, ValuesOfOneTagAreBoundedByItsLength)
{
    // Every value but the last is unterminated and holds all the later ones.
    const std::string tag = "<a " + Repeated("href=x", 64u << 10, ">");
    std::uint64_t examined = 0;
    const auto values = ExtractAttributeValues("href=", tag, &examined);
    std::uint64_t total = 0;
    for (const auto &value : values)
        total += value.size();
    EXPECT_LE(total, kValueBytesPerTagByte * tag.size());
    ASSERT_FALSE(values.empty());
    // Offset 8 skips "<a href=", and the length leaves out those 8 bytes and the final ">".
    EXPECT_EQ(values[0], tag.substr(8, tag.size() - 9));  // the first value as written, whole
    // The bytes examined are bounded by the tag's length too, not by the square of it.
    EXPECT_LE(examined, 4 * kValueBytesPerTagByte * tag.size());
    // A tag of a few such values gives them all.
    EXPECT_EQ(ExtractAttributeValues("href=", "<a href=xhref=yhref=z>"),
              (std::vector<std::string>{"xhref=yhref=z", "yhref=z", "z"}));
}

TEST(TagScannerTest, MetaRefreshNeedsTheExactQuotedAttribute)
{
    EXPECT_EQ(FindMetaTag("http-equiv", "refresh", R"(<META HTTP-EQUIV="Refresh" CONTENT="0;URL=x.html">)"),
              R"(<META HTTP-EQUIV="Refresh" CONTENT="0;URL=x.html">)");
    // The same attribute without quotes is not found, so the quotes must be there; case does not
    // matter, as the line above shows.
    EXPECT_EQ(FindMetaTag("http-equiv", "refresh", R"(<meta http-equiv=refresh content="0;url=x">)"), "");
}

TEST(TagScannerTest, XmlElementContentBecomesAnAnchor)
{
    EXPECT_EQ(XmlElementAsAnchor("<link>http://feed.example/item</link>", "link"),
              "<a href=\"http://feed.example/item\">");
    // The element name is matched in its exact case; empty content gives no anchor either.
    EXPECT_EQ(XmlElementAsAnchor("<LINK>http://feed.example/item</LINK>", "link"), "");
    EXPECT_EQ(XmlElementAsAnchor("<link></link>", "link"), "");
    EXPECT_EQ(XmlElementAsAnchor("<id>x</id>", "id"), "<a href=\"x\">");
}

}  // namespace

namespace {

TEST(TagScannerTest, MediaTagsAsThePatternCollectsThem)
{
    const TScanCase kCases[] = {
        {TTagKind::Source,
         "<source srcset=a> <SOURCE\tsrc=b> <sources src=n> <source>",
         {"<source srcset=a>", "<SOURCE\tsrc=b>"}},
        {TTagKind::Video, "<video poster=p> <videos poster=n> <VIDEO src=v>", {"<video poster=p>", "<VIDEO src=v>"}},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(Strings(FindTags(c.text, c.kind, TBudget(0))), c.tags);
        // Also checks the hand-written expectations against the reference pattern, so the table
        // and the pattern cannot drift apart.
        EXPECT_EQ(c.tags, CollectMatches(TagPattern(c.kind), c.text, 0).strings);
    }
}

struct TStyleCase {
    const char *name;
    std::string text;
    std::vector<std::string> found;
};

TEST(TagScannerTest, TagsThatHoldAStyleAttribute)
{
    // A tag must start with "<" and a letter, so "< p" and "<1" do not count. Any attribute name
    // that ends in "style=" counts, as in "data-style=" and "sstyle=". A tag with no ">" gives
    // nothing, and neither does a name broken by a blank.
    const std::vector<TStyleCase> cases = {
        {"none", "<p>text</p> style=x <b>", {}},
        {"any tag, any case", "<div style=a><P STYLE='b'>x<span class=c>", {"<div style=a>", "<P STYLE='b'>"}},
        {"a name that ends in style= counts", "<i data-style=x>", {"<i data-style=x>"}},
        {"a repeated tag is kept once", "<b style=x> <b style=x>", {"<b style=x>"}},
        {"a tag inside a kept one is one of its tails", "<a t=\"<b style=x>", {"<a t=\"<b style=x>"}},
        {"a NUL ends the tags before it", std::string("<a style=x\0<b style=y>", 22), {"<b style=y>"}},
        {"not a tag", "< p style=x> <1 style=x>", {}},
        {"unterminated", "<p style=x", {}},
        {"almost style=", "<p stylestyle= sstyle=>", {"<p stylestyle= sstyle=>"}},
        {"broken name", "<p styl e= style>", {}},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Strings(FindStyledTags(row.text, TBudget(0))), row.found);
    }
}

TEST(TagScannerTest, ContentsOfStyleBlocks)
{
    // Each result is the text after the opening style tag's ">" and before the closing element,
    // whose name matches in any case and may have blanks before ">". An empty block gives nothing,
    // a block never closed runs to the end of the page, and "<style>" inside a block is plain
    // text.
    const std::vector<TStyleCase> cases = {
        {"none", "<p>style</p>", {}},
        {"plain", "<style>a{}</style>", {"a{}"}},
        {"attributes, any case",
         "<STYLE type=\"text/css\">b{}</Style> <style media=print>c{}</STYLE >",
         {"b{}", "c{}"}},
        {"empty gives nothing", "<style></style><style>d{}</style>", {"d{}"}},
        {"other names are not it", "<styles>x</styles><stylex>y</style>", {}},
        {"unterminated runs to the end", "<style>e{} <p>", {"e{} <p>"}},
        {"a style tag never closed gives nothing", "<style type=x", {}},
        {"tags inside are text", "<style>f{content:'<style>'}</style>", {"f{content:'<style>'}"}},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Strings(FindStyleBlocks(row.text, TBudget(0))), row.found);
    }
}

// The bytes the scans that the modern link sources add examine, with the CSS
// reading of what they find.
std::uint64_t CostOfTheModernScans(const std::string &page)
{
    // Opens with the same openings cost as CostOfTheScans; the source and video scans then share
    // those openings.
    const TTagOpenings openings(page);
    std::uint64_t cost = openings.BytesExamined();
    cost += FindTags(page, TTagKind::Source, TBudget(0), &openings).bytesExamined;
    cost += FindTags(page, TTagKind::Video, TBudget(0), &openings).bytesExamined;
    const TTagScan styled = FindStyledTags(page, TBudget(0));
    cost += styled.bytesExamined;
    for (const auto tag : styled.tags) {
        for (const auto &value : ExtractAttributeValues("style=", tag, &cost))
            FindCssUrls(value, &cost);
    }
    const TTagScan blocks = FindStyleBlocks(page, TBudget(0));
    cost += blocks.bytesExamined;
    for (const auto block : blocks.tags)
        FindCssUrls(block, &cost);
    return cost;
}

const TCostlyPage kCostlyModernPages[] = {
    {"<a style=x> <b style=x> ...",
     [](std::size_t bytes) {
         std::string page;
         // The counter makes every tag different, so none is dropped as a repeat and every one is
         // read.
         for (std::uint32_t i = 0; page.size() < bytes; ++i)
             page += "<b style=\"background:url(" + std::to_string(i) + ".png)\">";
         return page;
     },
     16},
    {"<a <a <a ... style=x>", [](std::size_t bytes) { return Repeated("<a ", bytes, "style=x>"); }, 16},
    {"<p stylestylestyle ... >", [](std::size_t bytes) { return "<p " + Repeated("stylestyl", bytes, "e=>"); }, 16},
    {"<style><style><style> ...", [](std::size_t bytes) { return Repeated("<style>", bytes, ""); }, 16},
    {"<style>url(url(url( ...", [](std::size_t bytes) { return "<style>" + Repeated("url(", bytes, ""); }, 16},
    {"<source x NUL ... >", [](std::size_t bytes) { return NulPage("<source", bytes); }, 16},
};

class CostlyModernPageTest : public testing::TestWithParam<std::size_t> {};

TEST_P(CostlyModernPageTest, EveryModernScanCostsAFewLooksPerByteOfThePage)
{
    constexpr std::uint64_t kLooksPerByte = 24;
    const std::size_t megabytes = GetParam();
    // The earlier costly pages are run again through the modern scans, along with the pages built
    // for these scans.
    std::vector<TCostlyPage> shapes(std::begin(kCostlyPages), std::end(kCostlyPages));
    shapes.insert(shapes.end(), std::begin(kCostlyModernPages), std::end(kCostlyModernPages));
    {
        for (const auto &shape : shapes) {
            if (megabytes > shape.largestMegabytes)
                continue;
            SCOPED_TRACE(testing::Message() << shape.name << ", " << megabytes << " MB");
            const std::string page = shape.make(megabytes << 20);
            const std::uint64_t cost = CostOfTheModernScans(page);
            EXPECT_LE(cost, kLooksPerByte * page.size());
            EXPECT_GE(cost, page.size());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Megabytes, CostlyModernPageTest, testing::Values(1, 4, 16));

}  // namespace
