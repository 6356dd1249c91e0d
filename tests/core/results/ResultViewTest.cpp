#include "results/ResultView.h"

#include "rules/ExtensionManager.h"
#include "rules/ProtocolCatalogue.h"
#include "support/TempHive.h"

#include <gtest/gtest.h>

using namespace skiffmark;

namespace {

struct TItem {
    const char *item;
    const char *page;
    std::int32_t kind;
};

void Fill(TResultStore &store, std::initializer_list<TItem> items)
{
    for (const TItem &entry : items)
        store.AddFoundItem(entry.item, entry.page, entry.kind);
}

std::vector<std::uint32_t> Shown(const TResultView &view)
{
    std::vector<std::uint32_t> rows;
    for (std::size_t position = 0; position < view.Count(); ++position)
        rows.push_back(view.StoreRow(position));
    return rows;
}

struct TSortCase {
    const char *name;
    int column;
    bool descending;
    std::vector<std::uint32_t> rows;
};

TEST(ResultViewTest, SortsByEachColumnWithTiesInTheOrderFound)
{
    TResultStore store;
    Fill(store, {{"mailto:b@x.example", "http://p2.example/", kSchemeMailto},   // 0
                 {"http://a.example/", "http://p1.example/", kSchemeHttp},      // 1
                 {"https://c.example/", "http://p3.example/", kSchemeHttps},    // 2
                 {"http://a.example/", "http://p9.example/", kSchemeHttp},      // row 1 again
                 {"ftp://d.example/", "http://p1.example/", kSchemeFtp}});      // 3
    const TSortCase kCases[] = {
        {"found order", TResultView::kFoundOrder, false, {0, 1, 2, 3}},
        {"item", TResultView::kItemColumn, false, {3, 1, 2, 0}},
        {"item, descending", TResultView::kItemColumn, true, {0, 2, 1, 3}},
        {"protocol", TResultView::kProtocolColumn, false, {3, 1, 2, 0}},
        {"pages found on: ties stay in found order", TResultView::kPageCountColumn, false, {0, 2, 3, 1}},
        {"pages found on, descending: ties still in found order", TResultView::kPageCountColumn, true, {1, 0, 2, 3}},
        {"first page", TResultView::kFirstPageColumn, false, {1, 3, 0, 2}},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        TResultView view(store);
        view.SetSort(c.column, c.descending);
        view.Advance(100);
        EXPECT_EQ(Shown(view), c.rows);
        for (std::size_t position = 0; position < view.Count(); ++position)
            EXPECT_EQ(view.PositionOf(view.StoreRow(position)), position);
    }
}

TEST(ResultViewTest, RowsThatArriveInASortedViewWaitAtTheEndThenTakeTheirPlaces)
{
    TResultStore store;
    Fill(store, {{"http://m.example/", "http://p.example/", 1}, {"http://c.example/", "http://p.example/", 1}});
    TResultView view(store);
    view.SetSort(TResultView::kItemColumn, false);
    view.Advance(100);
    ASSERT_EQ(Shown(view), (std::vector<std::uint32_t>{1, 0}));
    Fill(store, {{"http://z.example/", "http://p.example/", 1}, {"http://a.example/", "http://p.example/", 1}});
    const TResultView::TChange change = view.Advance(100);
    EXPECT_FALSE(change.reset);
    EXPECT_EQ(change.appendedFrom, 2u);
    // Appended first, so that a view announces new rows before it reorders.
    EXPECT_EQ(Shown(view), (std::vector<std::uint32_t>{1, 0, 2, 3}));
    EXPECT_TRUE(view.HasUnplacedRows());
    EXPECT_EQ(view.PositionOf(3), 3u);
    view.PlaceNewRows();
    EXPECT_FALSE(view.HasUnplacedRows());
    EXPECT_EQ(Shown(view), (std::vector<std::uint32_t>{3, 1, 0, 2}));
    EXPECT_EQ(view.PositionOf(2), 3u);
}

TEST(ResultViewTest, FilterAndSortTogetherAndWhatIsShownIsWhatIsExported)
{
    TResultStore store;
    for (int i = 0; i < 30; ++i)
        store.AddFoundItem("http://site.example/" + std::to_string(29 - i) + (i % 3 == 0 ? ".pdf" : ".html"),
                           "http://p.example/", 1);
    TResultView view(store);
    ASSERT_TRUE(view.SetFilter(".pdf", TResultFilter::TMode::Substring));
    // A small budget: the filter looks at the rows a slice at a time.
    while (!view.Done())
        view.Advance(7);
    EXPECT_EQ(view.Count(), 10u);
    view.SetSort(TResultView::kItemColumn, false);
    const std::vector<std::string_view> items = view.ShownItems();
    ASSERT_EQ(items.size(), 10u);
    EXPECT_EQ(items.front(), "http://site.example/11.pdf");
    EXPECT_EQ(items.back(), "http://site.example/8.pdf");
    EXPECT_EQ(view.PositionOf(1), TResultView::kNotShown);  // "28.html" is filtered out
}

TEST(ResultViewTest, ExpressionThatDoesNotCompileSaysWhereAndFiltersNothing)
{
    TResultStore store;
    store.AddFoundItem("http://a.example/", "http://p.example/", 1);
    TResultView view(store);
    std::size_t position = 0;
    EXPECT_FALSE(view.SetFilter("ab(c", TResultFilter::TMode::Expression, &position));
    EXPECT_EQ(position, 5u);  // the engine stops after the last character
    EXPECT_FALSE(view.Filtered());
    view.Advance(10);
    EXPECT_EQ(view.Count(), 1u);
}

TEST(ResultViewTest, ANewSessionStartsTheViewAgain)
{
    TResultStore store;
    Fill(store, {{"http://b.example/", "http://p.example/", 1}, {"http://a.example/", "http://p.example/", 1}});
    TResultView view(store);
    view.SetSort(TResultView::kItemColumn, true);
    view.Advance(10);
    store.Clear();
    Fill(store, {{"http://c.example/", "http://p.example/", 1}});
    const TResultView::TChange change = view.Advance(10);
    EXPECT_TRUE(change.reset);
    EXPECT_EQ(Shown(view), (std::vector<std::uint32_t>{0}));
}

TEST(ResultViewTest, TheTypeIsTheCategoryTheKindNamesPlainOrSecured)
{
    test::TTempHive hive;
    SetExtensionManager(std::make_unique<TExtensionManager>(hive.Hive()));
    const TExtensionManager &catalogue = *ExtensionManager();
    ASSERT_GT(catalogue.CategoryCount(), 20);
    for (int index = 0; index < catalogue.CategoryCount(); ++index) {
        SCOPED_TRACE(catalogue.CategoryName(index));
        const int code = catalogue.Category(index).Code();
        EXPECT_EQ(TResultView::TypeText(code), catalogue.CategoryLabel(index));
        EXPECT_EQ(TResultView::TypeText(code + 1), catalogue.CategoryLabel(index)) << "the secured form";
    }
    // An html page is a web file.
    const int web = catalogue.ClassifyExtension("html", "all", false, kSchemeHttp);
    EXPECT_EQ(TResultView::TypeText(web), catalogue.CategoryLabel(catalogue.CategoryIndexOf("html")));
    SetExtensionManager(nullptr);
}

TEST(ResultViewTest, ColumnTexts)
{
    EXPECT_EQ(TResultView::ProtocolText("https://a.example/"), "https");
    EXPECT_EQ(TResultView::ProtocolText("mailto:a@b.example"), "mailto");
    EXPECT_EQ(TResultView::ProtocolText("nothing"), "-");
    EXPECT_EQ(TResultView::TypeText(kSchemeHttp), "-");  // a protocol kind has no file type
}

} // namespace
