/*
 * Checks the small text helpers. FormatText fills %s and %d placeholders from an argument list,
 * and the string helpers split, trim, zero-pad, parse 32-bit integers and search without regard to
 * ASCII case. The FindIgnoringCase cases give a start offset and the expected position, or npos
 * when there is none.
 */
#include "core/text/Format.h"
#include "core/text/StringUtil.h"

#include <gtest/gtest.h>

using namespace skiffmark;

namespace {

TEST(FormatTextTest, FillsPlaceholdersInOrder)
{
    EXPECT_EQ(FormatText(" : redirected to %s with code %d", {"http://b.example/", std::int64_t{301}}),
              " : redirected to http://b.example/ with code 301");
    // A doubled percent sign yields one literal percent and uses no argument.
    EXPECT_EQ(FormatText("100%% of %s", {"pages"}), "100% of pages");
    // Missing arguments leave the place empty; a text never acts as a format.
    EXPECT_EQ(FormatText("%s and %s", {"%d%s"}), "%d%s and ");
    // An unknown conversion such as %x is copied as written.
    EXPECT_EQ(FormatText("50%x", {}), "50%x");
}

TEST(StringUtilTest, SplitTrimAndPadding)
{
    EXPECT_EQ(Split("a||b", '|'), (std::vector<std::string>{"a", "", "b"}));
    // With false as the third argument, empty fields between or after separators are dropped.
    EXPECT_EQ(Split("a||b|", '|', false), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Trim("\t  page.html \r\n"), "page.html");
    EXPECT_EQ(ZeroPadded(7, 3), "007");
    // Padding only adds zeros; a number wider than the width is kept whole.
    EXPECT_EQ(ZeroPadded(1234, 3), "1234");
    int value = 0;
    EXPECT_TRUE(ParseInt32("-2147483648", value));
    EXPECT_EQ(value, INT32_MIN);
    // One past INT32_MAX must fail rather than wrap; trailing letters and empty text also fail.
    EXPECT_FALSE(ParseInt32("2147483648", value));
    EXPECT_FALSE(ParseInt32("12a", value));
    EXPECT_FALSE(ParseInt32("", value));
}

// One search: the text, the needle, the start offset and the expected position.
struct TFindCase {
    const char *text;
    const char *needle;
    std::size_t from;
    std::size_t found;
};

TEST(StringUtilTest, FindIgnoringCaseWithoutALoweredCopy)
{
    constexpr std::size_t npos = std::string_view::npos;
    // An empty needle is found at the start offset itself, and a start at the end finds nothing.
    // Partial candidates such as the run of h before HREF must not hide the later match.
    constexpr TFindCase kCases[] = {
        {"<A HREF=x>", "href=", 0, 3},  {"hhhhHREF=", "href=", 0, 4},  // candidates of both cases before the match
        {"HrEf= href=", "href=", 1, 6}, {"href", "href=", 0, npos},    // shorter than the needle
        {"xx[CDATA[", "[cdata[", 0, 2}, {"abc", "", 1, 1},
        {"abc", "c", 3, npos},          {"ABC", "abc", 0, 0},
        {"\xC9t\xE9", "\xE9", 0, 2},  // bytes above 127 compare as they are
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(testing::Message() << c.text << " / " << c.needle << " from " << c.from);
        EXPECT_EQ(FindIgnoringCase(c.text, c.needle, c.from), c.found);
    }
}

}  // namespace
