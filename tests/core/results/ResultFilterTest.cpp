/*
 * Tests TResultFilter over a TResultStore. Set chooses the text and whether it is matched as a
 * substring that ignores letter case or as an expression. Advance examines store rows up to a
 * budget and returns true once it has caught up, and Rows lists the matching store rows in
 * ascending order. Between calls the filter keeps how far it has looked, so later calls look only
 * at rows added since, and it starts again from row 0 after the store is cleared.
 */
#include "core/results/ResultFilter.h"

#include <gtest/gtest.h>

using namespace skiffmark;

namespace {

// Every item comes from the same page with category 1, so each distinct item gets its own row,
// numbered in the order given.
TResultStore Store(const std::vector<std::string> &items)
{
    TResultStore store;
    for (const auto &item : items)
        store.AddFoundItem(item, "http://page.example/", 1);
    return store;
}

struct TFilterCase {
    const char *text;
    TResultFilter::TMode mode;
    std::vector<std::uint32_t> rows;
};

TEST(ResultFilterTest, SubstringOrExpressionPicksTheRows)
{
    const TResultStore store = Store(
        {"http://a.example/Doc.PDF", "mailto:me@a.example", "http://b.example/x.html", "https://c.example/report.pdf"});
    using M = TResultFilter::TMode;
    // An empty substring matches every row. An expression keeps letter case unless it begins with
    // (?i), so "\\.pdf$" misses row 0's upper-case "Doc.PDF", while the substring "pdf" catches
    // it.
    const TFilterCase
        kCases
            [] =
                {
                    {"", M::Substring, {0, 1, 2, 3}},
                    {"pdf", M::Substring, {0, 3}},  // letter case ignored
                    {"A.EXAMPLE", M::Substring, {0, 1}},
                    {"\\.pdf$", M::Expression, {3}},  // the rule syntax: case kept unless (?i)
                    {"(?i)\\.pdf$", M::Expression, {0, 3}},
                    {"^mailto:", M::Expression, {1}},
                    {"nothing", M::Substring, {}},
                };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.text);
        TResultFilter filter;
        ASSERT_TRUE(filter.Set(c.text, c.mode));
        // A budget of 100 covers all four rows, so one call finishes and returns true.
        EXPECT_TRUE(filter.Advance(store, 100));
        EXPECT_EQ(filter.Rows(), c.rows);
    }
}

TEST(ResultFilterTest, SlicesFollowTheGrowingStoreAndANewSession)
{
    TResultStore store;
    for (int i = 0; i < 1000; ++i)
        store.AddFoundItem("http://x.example/" + std::to_string(i), "p", 1);
    TResultFilter filter;
    filter.Set("/9", TResultFilter::TMode::Substring);
    // Only 400 of the 1000 rows fit the budget, so Advance returns false and Examined reports the
    // 400 looked at.
    EXPECT_FALSE(filter.Advance(store, 400));
    EXPECT_EQ(filter.Examined(), 400u);
    EXPECT_TRUE(filter.Advance(store, 1000));
    // Items are numbered 0 to 999, and "/9" matches those whose number starts with 9: 9, the ten
    // from 90 to 99 and the hundred from 900 to 999, making 111.
    EXPECT_EQ(filter.Rows().size(), 111u);  // 9, 90..99, 900..999
    store.AddFoundItem("http://x.example/9999", "p", 1);
    EXPECT_TRUE(filter.Advance(store, 10));
    // The new item is row 1000 and contains "/9"; the next call needs to look only at that row.
    EXPECT_EQ(filter.Rows().back(), 1000u);
    store.Clear();
    store.AddFoundItem("http://y.example/9", "p", 1);
    // After Clear, the filter starts again from row 0 instead of resuming past row 1000, so the
    // single new row is found.
    EXPECT_TRUE(filter.Advance(store, 10));
    EXPECT_EQ(filter.Rows(), std::vector<std::uint32_t>{0});
}

TEST(ResultFilterTest, ExpressionThatDoesNotCompileIsRefusedWithItsMessage)
{
    TResultFilter filter;
    std::string error;
    // An expression that fails to compile makes Set return false and fill the message, and the
    // filter stays inactive.
    EXPECT_FALSE(filter.Set("(unclosed", TResultFilter::TMode::Expression, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(filter.Active());
}

}  // namespace
