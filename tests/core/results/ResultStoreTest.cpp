/*
 * Tests TResultStore. It keeps one row per found item text, compared exactly, with a '|'-joined
 * list of the pages it was met on, a category, a link-source value from its first page and a link
 * status shared by all rows of the same item. A page goes to the item's first row whose source
 * list is still under kSourceListLimit, and when none is left it opens a new row. AddFoundItem
 * returns true only when it makes a row. AddFoundItems handles a batch from one page and reports
 * the batch indices that made rows. The tests compare both paths with a plain linear model and
 * check Clear, the status counters and the memory cost of a million statuses.
 */
#include "core/results/ResultStore.h"
#include "core/text/TextHash.h"

#include <gtest/gtest.h>

#include <random>

using namespace skiffmark;

namespace {

TEST(ResultStoreTest, PagesJoinTheRowUntilItsSourceListIsFull)
{
    TResultStore store;
    EXPECT_TRUE(store.AddFoundItem("http://x.example/", "A", 1));
    // The same page on the same item joins the existing row and is appended again, as the "A|A|B"
    // list shows, while PageCount counts each distinct page once.
    EXPECT_FALSE(store.AddFoundItem("http://x.example/", "A", 1));
    EXPECT_FALSE(store.AddFoundItem("http://x.example/", "B", 1));
    EXPECT_TRUE(store.AddFoundItem("HTTP://X.EXAMPLE/", "A", 1));  // captions compare exactly
    EXPECT_EQ(store.SourceList(0), "A|A|B");
    EXPECT_EQ(store.SourcePages(0), (std::vector<std::string_view>{"A", "A", "B"}));
    EXPECT_EQ(store.FirstSource(0), "A");
    EXPECT_EQ(store.PageCount(), 2u);  // each page is kept once

    // At the 50 000-character limit of the test's comment, each 10 000-character page adds its
    // length plus a separator: 10 000, 20 001, 30 002, 40 003, 50 004. A row therefore takes five
    // pages, and twelve pages make rows of 5, 5 and 2.
    const std::string longPage(10000, 'p');
    TResultStore full;
    int rows = 0;
    for (int i = 0; i < 12; ++i)
        rows += full.AddFoundItem("http://busy.example/", longPage, 1) ? 1 : 0;
    EXPECT_EQ(rows, 3);  // 50 000 characters reached twice
    // The limit is checked before appending, so a full row can end above it; hence GE rather than
    // EQ.
    EXPECT_GE(full.SourceListLength(0), TResultStore::kSourceListLimit);
    // SourceListLength must agree with the size of the joined text.
    EXPECT_EQ(full.SourceList(0).size(), full.SourceListLength(0));
    // The third row holds two pages, 20 001 characters, which is still under the limit.
    EXPECT_LT(full.SourceListLength(2), TResultStore::kSourceListLimit);
    EXPECT_EQ(full.Item(2), "http://busy.example/");
}

// The rows as the plain reading keeps them: a walk over every row, a source
// list that grows by appending.
struct TPlainRow {
    std::string item;
    std::int32_t category;
    // Pages joined by '|' in the order added, repeats included; the category stays the one given
    // when the row was made.
    std::string sources;
};

// Scans rows in order for the first row with this item whose list is still under the limit and
// appends the page there. Full rows are skipped, so an overflowing item gets a new row at the end.
// Returns whether a row was made, the same answer AddFoundItem must give.
bool PlainAdd(std::vector<TPlainRow> &rows, const std::string &item, const std::string &page, std::int32_t category)
{
    for (auto &row : rows) {
        // Because the size is tested before appending, a list may pass the limit by one page, and
        // a row at or past the limit never takes another.
        if (row.item == item && row.sources.size() < TResultStore::kSourceListLimit) {
            row.sources += "|" + page;
            return false;
        }
    }
    rows.push_back({item, category, page});
    return true;
}

TEST(ResultStoreTest, AgreesWithThePlainRowsOneByOneAndPageByPage)
{
    // A fixed seed makes every run use the same data, so a failure repeats.
    std::mt19937 random(1212);
    std::vector<TPlainRow> plain;
    TResultStore single;
    TResultStore batched;
    // Few items and pages, long page names: items meet, repeat and overflow their rows.
    const auto page = [&](unsigned n) { return "http://p.example/" + std::string(n * 700, 'x') + std::to_string(n); };
    for (int round = 0; round < 400; ++round) {
        // Every 37th round, round 0 included, uses an empty page URL, so empty page names go
        // through both paths as well. Other page names run up to 39 × 700 characters, so a few
        // pages fill a row.
        const std::string pageURL = round % 37 == 0 ? std::string() : page(random() % 40);
        std::vector<std::string> texts;
        std::vector<std::int32_t> categories;
        // Zero to eleven items per round; zero sends an empty batch through AddFoundItems.
        const int count = static_cast<int>(random() % 12);
        for (int i = 0; i < count; ++i) {
            texts.push_back("http://i.example/" + std::to_string(random() % 25));
            categories.push_back(static_cast<std::int32_t>(random() % 79));
        }
        TFoundItems found;
        found.pageURL = pageURL;
        // The batch carries HashText hashes of the page and of each item next to the texts.
        found.pageHash = HashText(pageURL);
        std::vector<std::uint32_t> expectedMade;
        for (int i = 0; i < count; ++i) {
            found.items.push_back({texts[static_cast<std::size_t>(i)], HashText(texts[static_cast<std::size_t>(i)]),
                                   categories[static_cast<std::size_t>(i)]});
            // The plain model and the one-by-one store get the same items in the same order, and
            // their "made a row" answers must match at every step.
            const bool made =
                PlainAdd(plain, texts[static_cast<std::size_t>(i)], pageURL, categories[static_cast<std::size_t>(i)]);
            EXPECT_EQ(single.AddFoundItem(texts[static_cast<std::size_t>(i)], pageURL,
                                          categories[static_cast<std::size_t>(i)]),
                      made);
            if (made)
                expectedMade.push_back(static_cast<std::uint32_t>(i));
        }
        std::vector<std::uint32_t> madeRows;
        // The batched store takes the whole round at once and must report exactly the indices
        // whose one-by-one adds made rows, including items repeated within one batch.
        batched.AddFoundItems(found, madeRows);
        ASSERT_EQ(madeRows, expectedMade) << "round " << round;
    }
    // With only 25 distinct item texts, more than 25 rows proves that some items overflowed into
    // extra rows.
    ASSERT_GT(plain.size(), 25u);  // some rows overflowed into new ones
    for (const TResultStore *store : {&single, &batched}) {
        ASSERT_EQ(store->Count(), plain.size());
        for (std::size_t row = 0; row < plain.size(); ++row) {
            SCOPED_TRACE(row);
            EXPECT_EQ(store->Item(row), plain[row].item);
            EXPECT_EQ(store->Category(row), plain[row].category);
            EXPECT_EQ(store->SourceList(row), plain[row].sources);
            EXPECT_EQ(store->SourceListLength(row), plain[row].sources.size());
            // SourcePages must give the same pages as splitting the plain model's joined list.
            EXPECT_EQ(store->SourcePages(row), TResultStore::SplitSourceList(plain[row].sources));
        }
    }
}

TEST(ResultStoreTest, ClearEmptiesEverything)
{
    TResultStore store;
    store.AddFoundItem("http://x.example/", "A", 1);
    store.Clear();
    EXPECT_EQ(store.Count(), 0u);
    EXPECT_EQ(store.PageCount(), 0u);
    // After Clear, the same item makes row 0 again with only the new page and category.
    EXPECT_TRUE(store.AddFoundItem("http://x.example/", "B", 2));
    EXPECT_EQ(store.SourceList(0), "B");
}

TEST(ResultStoreTest, KeepsWhereTheItemWasMetOnItsFirstPage)
{
    TResultStore store;
    // The optional fourth argument is the link-source value; when it is left out, the row keeps 0.
    EXPECT_TRUE(store.AddFoundItem("http://a.example/1.png", "http://a.example/", 35));
    EXPECT_TRUE(store.AddFoundItem("http://a.example/2.png", "http://a.example/", 35, 10));
    // A later page joins row 1 but its 14 does not replace the 10 kept from the first page.
    EXPECT_FALSE(store.AddFoundItem("http://a.example/2.png", "http://a.example/p", 35, 14));
    TFoundItems batch;
    batch.pageURL = "http://a.example/q";
    batch.pageHash = HashText(batch.pageURL);
    batch.items.push_back({"http://a.example/3.png", HashText("http://a.example/3.png"), 35, 15});
    batch.items.push_back({"http://a.example/4.png", HashText("http://a.example/4.png"), 35});
    std::vector<std::uint32_t> made;
    // Batch items carry the same value as a fourth field, and the batch path keeps it in the same
    // way.
    store.AddFoundItems(batch, made);
    ASSERT_EQ(store.Count(), 4u);
    EXPECT_EQ(store.LinkSource(0), 0);   // not told
    EXPECT_EQ(store.LinkSource(1), 10);  // the first page's, not the later one's
    EXPECT_EQ(store.LinkSource(2), 15);
    EXPECT_EQ(store.LinkSource(3), 0);
    // Clear also drops the kept values, so a re-added item starts at 0.
    store.Clear();
    EXPECT_TRUE(store.AddFoundItem("http://a.example/2.png", "http://a.example/", 35));
    EXPECT_EQ(store.LinkSource(0), 0);
}

// Sets hops to 1 only when a final URL is given. Every other field is fixed, so two calls with the
// same arguments give statuses that compare equal, which the row loop near the end of the next
// test needs.
TLinkStatus CheckedStatus(int code, std::string finalURL = std::string(), std::string contentType = "text/html")
{
    TLinkStatus status;
    status.state = TLinkCheckState::Checked;
    status.code = static_cast<std::uint16_t>(code);
    status.hops = finalURL.empty() ? 0 : 1;
    status.responseMs = 12;
    status.contentLength = 4096;
    status.contentType = std::move(contentType);
    status.finalURL = std::move(finalURL);
    return status;
}

TEST(ResultStoreTest, LinkStatusesBelongToEveryRowOfTheirItemAndAreCounted)
{
    TResultStore store;
    // At 30 000 characters two pages fill a row, so a third page opens a second row for the item.
    const std::string longPage(30000, 'p');
    store.AddFoundItem("http://a.example/", "A", 1);
    for (int i = 0; i < 3; ++i)  // the third page opens a second row for the same item
        store.AddFoundItem("http://busy.example/", longPage, 1);
    ASSERT_EQ(store.Count(), 3u);
    // A row never given a status equals a default TLinkStatus and classes as NotChecked.
    EXPECT_EQ(store.LinkStatusOf(1), TLinkStatus{});
    EXPECT_EQ(store.StatusClass(2), TLinkStatusClass::NotChecked);
    // Setting a status for an item with no row does nothing and returns false.
    EXPECT_FALSE(store.SetLinkStatus("http://nowhere.example/", CheckedStatus(200)));

    TLinkStatus pending;
    pending.state = TLinkCheckState::Pending;
    EXPECT_TRUE(store.SetLinkStatus("http://busy.example/", pending));
    EXPECT_TRUE(store.SetLinkStatus("http://a.example/", pending));
    // Counters count items, not rows: busy.example has two rows but counts once.
    EXPECT_EQ(store.PendingItems(), 2u);
    const TLinkStatus moved = CheckedStatus(404, "http://busy.example/gone", "text/plain");
    // Replacing pending with a checked 404 moves the item from the pending count to the checked
    // and broken counts.
    EXPECT_TRUE(store.SetLinkStatus("http://busy.example/", moved));
    EXPECT_EQ(store.LinkStatusOf(1), moved);
    EXPECT_EQ(store.LinkStatusOf(2), moved);
    EXPECT_EQ(store.StatusClass(1), TLinkStatusClass::ClientError);
    EXPECT_EQ(store.LinkStatusOf(0), pending);
    EXPECT_EQ(store.PendingItems(), 1u);
    EXPECT_EQ(store.CheckedItems(), 1u);
    EXPECT_EQ(store.BrokenItems(), 1u);

    // A third row of the item takes its status; a new check replaces it everywhere.
    store.AddFoundItem("http://busy.example/", longPage, 1);
    store.AddFoundItem("http://busy.example/", longPage, 1);
    ASSERT_EQ(store.Count(), 4u);
    // The new row takes the status already set for its item, not a default one.
    EXPECT_EQ(store.LinkStatusOf(3), moved);
    EXPECT_TRUE(store.SetLinkStatus("http://busy.example/", CheckedStatus(200)));
    for (std::size_t row : {1u, 2u, 3u})
        EXPECT_EQ(store.LinkStatusOf(row), CheckedStatus(200)) << row;
    // A 200 is not broken, and the same item stays counted once as checked.
    EXPECT_EQ(store.BrokenItems(), 0u);
    EXPECT_EQ(store.CheckedItems(), 1u);

    store.Clear();
    // Clear resets all three counters, and a re-added item starts unchecked.
    EXPECT_EQ(store.CheckedItems() + store.PendingItems() + store.BrokenItems(), 0u);
    store.AddFoundItem("http://busy.example/", "A", 1);
    EXPECT_EQ(store.LinkStatusOf(0), TLinkStatus{});
}

TEST(ResultStoreTest, AMillionStatusesCostUnderFortyMegabytes)
{
    TResultStore store;
    constexpr int kItems = 1000000;
    std::string item;
    for (int i = 0; i < kItems; ++i)
        store.AddFoundItem("http://host.example:8080/r/" + std::to_string(i / 1000) + "/" + std::to_string(i) + ".png",
                           "http://host.example:8080/r/" + std::to_string(i / 1000) + "/", 35);
    // Memory is measured before any status is set, so the bound below covers only the statuses.
    const std::size_t unchecked = store.MemoryBytes();
    for (int i = 0; i < kItems; ++i) {
        item = "http://host.example:8080/r/" + std::to_string(i / 1000) + "/" + std::to_string(i) + ".png";
        // One in ten was redirected elsewhere.
        store.SetLinkStatus(
            item, CheckedStatus(i % 10 == 0 ? 404 : 200, i % 10 == 0 ? item + "?gone" : std::string(), "image/png"));
    }
    // Each item has one row and one status, so checked equals the item count and broken is one in
    // ten.
    EXPECT_EQ(store.CheckedItems(), static_cast<std::size_t>(kItems));
    EXPECT_EQ(store.BrokenItems(), static_cast<std::size_t>(kItems / 10));
    // 40 000 000 bytes over a million statuses allows at most 40 bytes each on average, long final
    // URLs included.
    EXPECT_LE(store.MemoryBytes() - unchecked, 40u * 1000 * 1000);
}

}  // namespace
