#include "text/Format.h"
#include "text/StringUtil.h"

#include <gtest/gtest.h>

using namespace skiffmark;

namespace {

TEST(FormatTextTest, FillsPlaceholdersInOrder)
{
    EXPECT_EQ(FormatText(" : redirected to %s with code %d", {"http://b.example/", std::int64_t{301}}),
              " : redirected to http://b.example/ with code 301");
    EXPECT_EQ(FormatText("100%% of %s", {"pages"}), "100% of pages");
    // Missing arguments leave the place empty; a text never acts as a format.
    EXPECT_EQ(FormatText("%s and %s", {"%d%s"}), "%d%s and ");
    EXPECT_EQ(FormatText("50%x", {}), "50%x");
}

TEST(StringUtilTest, SplitTrimAndPadding)
{
    EXPECT_EQ(Split("a||b", '|'), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(Split("a||b|", '|', false), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Trim("\t  page.html \r\n"), "page.html");
    EXPECT_EQ(ZeroPadded(7, 3), "007");
    EXPECT_EQ(ZeroPadded(1234, 3), "1234");
    int value = 0;
    EXPECT_TRUE(ParseInt32("-2147483648", value));
    EXPECT_EQ(value, INT32_MIN);
    EXPECT_FALSE(ParseInt32("2147483648", value));
    EXPECT_FALSE(ParseInt32("12a", value));
    EXPECT_FALSE(ParseInt32("", value));
}

} // namespace
