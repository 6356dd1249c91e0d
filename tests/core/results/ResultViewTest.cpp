/*
 * Tests TResultView, which shows a TResultStore through a text filter, an optional
 * broken-links-only filter and a sort on one column. Advance(budget) brings the view up to date
 * and returns a TChange that says whether it reset for a new session, from which position rows
 * were appended and whether rows already shown moved. In a sorted view, newly arrived rows wait at
 * the end until PlaceNewRows puts them in order. StoreRow and PositionOf map between view
 * positions and store rows, and kNotShown marks hidden rows. Further tests check the static column
 * texts and the type labels taken from the extension catalogue.
 */
#include "core/results/ResultView.h"

#include "core/rules/ExtensionManager.h"
#include "core/rules/ProtocolCatalogue.h"
#include "support/TempHive.h"

#include <gtest/gtest.h>

using namespace skiffmark;

namespace {

struct TItem {
    const char *item;
    const char *page;
    std::int32_t kind;
};

// Each entry's kind is passed as the row's category; an item given twice joins its earlier row.
void Fill(TResultStore &store, std::initializer_list<TItem> items)
{
    for (const TItem &entry : items)
        store.AddFoundItem(entry.item, entry.page, entry.kind);
}

// Lists the store rows in the view's current order.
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
    Fill(store, {{"mailto:b@x.example", "http://p2.example/", kSchemeMailto},  // 0
                 {"http://a.example/", "http://p1.example/", kSchemeHttp},     // 1
                 {"https://c.example/", "http://p3.example/", kSchemeHttps},   // 2
                 {"http://a.example/", "http://p9.example/", kSchemeHttp},     // row 1 again
                 {"ftp://d.example/", "http://p1.example/", kSchemeFtp}});     // 3
    // By item and by protocol the order is ftp, http, https, mailto. By page count, rows 0, 2 and
    // 3 have one page and row 1 has two, and the ties keep found order in both directions. By
    // first page, rows 1 and 3 both start on p1 and keep found order.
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
        // PositionOf must undo StoreRow for every shown position.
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
    // z.example becomes row 2 and a.example row 3, arriving after the view was sorted.
    Fill(store, {{"http://z.example/", "http://p.example/", 1}, {"http://a.example/", "http://p.example/", 1}});
    const TResultView::TChange change = view.Advance(100);
    EXPECT_FALSE(change.reset);
    // appendedFrom is the view position of the first new row, here 2.
    EXPECT_EQ(change.appendedFrom, 2u);
    // Appended first, so that a view announces new rows before it reorders.
    EXPECT_EQ(Shown(view), (std::vector<std::uint32_t>{1, 0, 2, 3}));
    EXPECT_TRUE(view.HasUnplacedRows());
    // While unplaced, row 3 sits at its appended position 3.
    EXPECT_EQ(view.PositionOf(3), 3u);
    view.PlaceNewRows();
    EXPECT_FALSE(view.HasUnplacedRows());
    // Placing sorts the waiting rows in: a, c, m, z are rows 3, 1, 0, 2.
    EXPECT_EQ(Shown(view), (std::vector<std::uint32_t>{3, 1, 0, 2}));
    EXPECT_EQ(view.PositionOf(2), 3u);
}

TEST(ResultViewTest, FilterAndSortTogetherAndWhatIsShownIsWhatIsExported)
{
    TResultStore store;
    // Items are named 29 down to 0, and every third one from i = 0 is a pdf: 29, 26, ..., 2, ten
    // in all.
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
    // The sort compares text, so "11.pdf" comes first and "2.pdf" falls between "17.pdf" and
    // "20.pdf", leaving "8.pdf" last.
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
    // A refused expression leaves the view unfiltered, so the one row still shows.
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
    // Advance notices that the store was cleared, reports a reset and rebuilds the view from the
    // new rows.
    const TResultView::TChange change = view.Advance(10);
    EXPECT_TRUE(change.reset);
    EXPECT_EQ(Shown(view), (std::vector<std::uint32_t>{0}));
}

TEST(ResultViewTest, TheTypeIsTheCategoryTheKindNamesPlainOrSecured)
{
    test::TTempHive hive;
    // The extension manager is global, built here over a temporary hive, and removed at the end so
    // other tests do not see it.
    SetExtensionManager(std::make_unique<TExtensionManager>(hive.Hive()));
    const TExtensionManager &catalogue = *ExtensionManager();
    ASSERT_GT(catalogue.CategoryCount(), 20);
    for (int index = 0; index < catalogue.CategoryCount(); ++index) {
        SCOPED_TRACE(catalogue.CategoryName(index));
        const int code = catalogue.Category(index).Code();
        EXPECT_EQ(TResultView::TypeText(code), catalogue.CategoryLabel(index));
        // A category code and the code one above it give the same label, the second being the
        // secured form.
        EXPECT_EQ(TResultView::TypeText(code + 1), catalogue.CategoryLabel(index)) << "the secured form";
    }
    // An html page is a web file.
    const int web = catalogue.ClassifyExtension("html", "all", false, kSchemeHttp);
    EXPECT_EQ(TResultView::TypeText(web), catalogue.CategoryLabel(catalogue.CategoryIndexOf("html")));
    SetExtensionManager(nullptr);
}

TEST(ResultViewTest, ColumnTexts)
{
    // ProtocolText gives the scheme of a link, or "-" for text with no scheme.
    EXPECT_EQ(TResultView::ProtocolText("https://a.example/"), "https");
    EXPECT_EQ(TResultView::ProtocolText("mailto:a@b.example"), "mailto");
    EXPECT_EQ(TResultView::ProtocolText("nothing"), "-");
    EXPECT_EQ(TResultView::TypeText(kSchemeHttp), "-");  // a protocol kind has no file type
}

}  // namespace

namespace {

// Same idea as the helper in the status test, but it takes the code already as 16 bits.
TLinkStatus Checked(std::uint16_t code, TLinkFailure failure = TLinkFailure::None)
{
    TLinkStatus status;
    status.state = TLinkCheckState::Checked;
    status.code = code;
    status.failure = failure;
    return status;
}

// Only the state is set, so the status has no code or failure.
TLinkStatus PendingStatus()
{
    TLinkStatus status;
    status.state = TLinkCheckState::Pending;
    return status;
}

// Six links, one of each status class, found in an order unlike any sort.
void FillWithStatuses(TResultStore &store)
{
    // Row 2 is never given a status, so it stays NotChecked. The broken rows are 0, 3 and 4.
    Fill(store, {{"http://h.example/500", "http://p.example/", kSchemeHttp},     // 0: server error
                 {"http://h.example/200", "http://p.example/", kSchemeHttp},     // 1: success
                 {"http://h.example/none", "http://p.example/", kSchemeHttp},    // 2: not checked
                 {"http://h.example/404", "http://p.example/", kSchemeHttp},     // 3: client error
                 {"http://h.example/closed", "http://p.example/", kSchemeHttp},  // 4: failure
                 {"http://h.example/301", "http://p.example/", kSchemeHttp},     // 5: redirect
                 {"http://h.example/wait", "http://p.example/", kSchemeHttp}});  // 6: pending
    store.SetLinkStatus("http://h.example/500", Checked(500));
    store.SetLinkStatus("http://h.example/200", Checked(200));
    store.SetLinkStatus("http://h.example/404", Checked(404));
    store.SetLinkStatus("http://h.example/closed", Checked(0, TLinkFailure::Refused));
    store.SetLinkStatus("http://h.example/301", Checked(301));
    store.SetLinkStatus("http://h.example/wait", PendingStatus());
}

}  // namespace

TEST(ResultViewTest, SortsByStatusClassThenCode)
{
    TResultStore store;
    FillWithStatuses(store);
    // Row 7's 403 is in the same class as row 3's 404, so the status sort must then order by code.
    store.AddFoundItem("http://h.example/403", "http://p.example/", kSchemeHttp);  // 7: client error, lower code
    store.SetLinkStatus("http://h.example/403", Checked(403));
    const TSortCase kCases[] = {
        {"status", TResultView::kStatusColumn, false, {2, 6, 1, 5, 7, 3, 0, 4}},
        {"status, descending", TResultView::kStatusColumn, true, {4, 0, 3, 7, 5, 1, 6, 2}},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        TResultView view(store);
        view.SetSort(c.column, c.descending);
        view.Advance(100);
        EXPECT_EQ(Shown(view), c.rows);
    }
}

TEST(ResultViewTest, StatusOrderFollowsStatusesThatChangeAfterSorting)
{
    TResultStore store;
    FillWithStatuses(store);
    TResultView view(store);
    view.SetSort(TResultView::kStatusColumn, false);
    view.Advance(100);
    // A second Advance with no status change must not report a reorder.
    EXPECT_FALSE(view.Advance(100).reordered);  // nothing changed
    // The pending link turns out broken: it moves among the failures (a
    // time-out before a refused connection).
    store.SetLinkStatus("http://h.example/wait", Checked(0, TLinkFailure::Timeout));
    EXPECT_TRUE(view.Advance(100).reordered);
    // Row 6 moves from second place to the failures, just before row 4, and row 2 stays first.
    EXPECT_EQ(Shown(view), (std::vector<std::uint32_t>{2, 1, 5, 3, 0, 6, 4}));
    EXPECT_EQ(view.PositionOf(6), 5u);
    EXPECT_EQ(view.PositionOf(2), 0u);
}

TEST(ResultViewTest, BrokenLinksOnlyWithAndWithoutText)
{
    struct TCase {
        const char *name;
        std::string text;
        std::vector<std::uint32_t> rows;
    };
    const TCase kCases[] = {
        {"broken only", "", {0, 3, 4}},
        {"broken and holding 404", "404", {3}},
        {"broken and holding 200: none", "200", {}},
    };
    TResultStore store;
    FillWithStatuses(store);
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        TResultView view(store);
        view.SetFilter(c.text, TResultFilter::TMode::Substring);
        // The text filter is set before broken-only here, and the reverse order below must show
        // the same rows, so each filter keeps the other.
        view.SetBrokenOnly(true);
        EXPECT_TRUE(view.Filtered());
        view.Advance(100);
        EXPECT_EQ(Shown(view), c.rows);
        // The text filter set afterwards keeps the broken links only.
        view.SetFilter(c.text, TResultFilter::TMode::Substring);
        view.Advance(100);
        EXPECT_EQ(Shown(view), c.rows);
    }
    TResultView view(store);
    view.SetBrokenOnly(true);
    view.SetBrokenOnly(false);
    // With empty text and broken-only turned off, the view counts as unfiltered and shows every
    // store row.
    EXPECT_FALSE(view.Filtered());
    view.Advance(100);
    EXPECT_EQ(view.Count(), store.Count());
}

TEST(ResultViewTest, RowsBecomingBrokenAppearAndRowsCheckedAgainLeave)
{
    // Both passes must end with the same set of rows, sorted and unsorted.
    for (const bool sorted : {false, true}) {
        SCOPED_TRACE(sorted ? "sorted by item" : "in the order found");
        TResultStore store;
        FillWithStatuses(store);
        TResultView view(store);
        if (sorted)
            view.SetSort(TResultView::kItemColumn, false);
        view.SetBrokenOnly(true);
        view.Advance(100);
        ASSERT_EQ(view.Count(), 3u);
        // Looked at already, the pending link's answer makes it broken.
        store.SetLinkStatus("http://h.example/wait", Checked(410));
        TResultView::TChange change = view.Advance(100);
        EXPECT_TRUE(change.reordered);
        EXPECT_NE(view.PositionOf(6), TResultView::kNotShown);
        EXPECT_EQ(view.Count(), 4u);
        // A broken link checked again is pending, not broken: it leaves.
        store.SetLinkStatus("http://h.example/404", PendingStatus());
        change = view.Advance(100);
        EXPECT_TRUE(change.reordered);
        EXPECT_EQ(view.PositionOf(3), TResultView::kNotShown);
        EXPECT_EQ(view.Count(), 3u);
        // A new row that is broken when it comes is simply appended.
        store.AddFoundItem("http://h.example/new", "http://p.example/", kSchemeHttp);
        store.SetLinkStatus("http://h.example/new", Checked(500));
        view.Advance(100);
        if (view.HasUnplacedRows())
            view.PlaceNewRows();
        EXPECT_NE(view.PositionOf(7), TResultView::kNotShown);
        EXPECT_EQ(view.Count(), 4u);
        // A status that changes without changing broken-ness moves nothing.
        store.SetLinkStatus("http://h.example/200", Checked(204));
        EXPECT_FALSE(view.Advance(100).reordered);
        const std::vector<std::uint32_t> expected =
            sorted ? std::vector<std::uint32_t>{0, 4, 7, 6} : std::vector<std::uint32_t>{0, 4, 6, 7};
        EXPECT_EQ(Shown(view), expected);
    }
}
