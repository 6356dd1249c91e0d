#include "core/crawl/RetryAfter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

using namespace skiffmark;

namespace {

// 1994-11-06 08:49:37 UTC, the example date of RFC 9110.
constexpr std::int64_t kExampleDate = 784111777;

std::chrono::system_clock::time_point At(std::int64_t secondsSinceEpoch)
{
    return std::chrono::system_clock::time_point(std::chrono::seconds(secondsSinceEpoch));
}

struct TDateCase {
    const char *text;
    std::optional<std::int64_t> seconds;
};

TEST(RetryAfterTest, HttpDatesInTheirThreeFormsStrictly)
{
    const TDateCase kCases[] = {
        {"Sun, 06 Nov 1994 08:49:37 GMT", kExampleDate},   // IMF-fixdate
        {"Sunday, 06-Nov-94 08:49:37 GMT", kExampleDate},  // obsolete RFC 850 form
        {"Sun Nov  6 08:49:37 1994", kExampleDate},        // asctime
        {"Wed Nov 16 08:49:37 1994", kExampleDate + 10 * 86400},
        {"Thu, 01 Jan 1970 00:00:00 GMT", 0},
        {"Thu, 29 Feb 2024 23:59:59 GMT", 1709251199},  // a leap day
        {"Sat, 01 Jan 2000 00:00:00 GMT", 946684800},
        {"Sun, 06 Nov 1994 08:49:37 UTC", std::nullopt},  // only GMT
        {"sun, 06 Nov 1994 08:49:37 GMT", std::nullopt},  // names are case-sensitive
        {"Mon, 06 Nov 1994 08:49:37 GMT", std::nullopt},  // the wrong day of the week
        {"Sun, 6 Nov 1994 08:49:37 GMT", std::nullopt},   // a day of one digit
        {"Sun, 06 Nov 94 08:49:37 GMT", std::nullopt},    // a year of two digits
        {"Sun, 06 Nov 1994 8:49:37 GMT", std::nullopt},
        {"Sun, 06 Nov 1994 24:00:00 GMT", std::nullopt},   // no such hour
        {"Thu, 30 Feb 2023 10:00:00 GMT", std::nullopt},   // no such day
        {"Wed, 29 Feb 2023 10:00:00 GMT", std::nullopt},   // not a leap year
        {"Sun, 06 Nov 1994 08:49:37 GMT ", std::nullopt},  // trailing text
        {"Sun,  06 Nov 1994 08:49:37 GMT", std::nullopt},
        {"Sun, 06 Foo 1994 08:49:37 GMT", std::nullopt},
        {"Sun Nov 6 08:49:37 1994", std::nullopt},      // asctime pads the day with a space
        {"Sun, 06-Nov-94 08:49:37 GMT", std::nullopt},  // RFC 850 names the whole day
        {"", std::nullopt},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseHttpDate(c.text), c.seconds);
    }
}

struct TRetryCase {
    const char *value;
    const char *serverDate;
    std::optional<std::int64_t> seconds;
};

TEST(RetryAfterTest, SecondsOrADateOrNothing)
{
    const TRetryCase kCases[] = {
        {"120", "", 120},
        {"0", "", 0},
        {" 30 ", "", 30},  // the field's own whitespace
        {"007", "", 7},
        {"99999999999999999999999", "", std::int64_t{1} << 40},  // too large for the clock: very long
        {"-5", "", std::nullopt},
        {"+5", "", std::nullopt},
        {"1.5", "", std::nullopt},
        {"5s", "", std::nullopt},
        {"5 5", "", std::nullopt},
        {"0x10", "", std::nullopt},
        {"", "", std::nullopt},
        {"soon", "", std::nullopt},
        // A date is measured from the server's Date when it sent one...
        {"Sun, 06 Nov 1994 08:51:37 GMT", "Sun, 06 Nov 1994 08:49:37 GMT", 120},
        // ... from our clock otherwise (here, the server's clock ahead of ours).
        {"Sun, 06 Nov 1994 08:59:37 GMT", "", 600 - 100},
        {"Sun, 06 Nov 1994 08:59:37 GMT", "not a date", 600 - 100},
        {"Sun, 06 Nov 1994 08:40:00 GMT", "", 0},  // already past
        {"Sun, 06 Nov 1994 08:49:37 UTC", "", std::nullopt},
    };
    const auto now = At(kExampleDate + 100);
    for (const auto &c : kCases) {
        SCOPED_TRACE(std::string(c.value) + " | " + c.serverDate);
        const auto pause = ParseRetryAfter(c.value, c.serverDate, now);
        ASSERT_EQ(pause.has_value(), c.seconds.has_value());
        if (pause) {
            EXPECT_EQ(pause->count(), *c.seconds);
        }
    }
}

TEST(RetryAfterTest, TwoDigitYearsTakeTheNearestCentury)
{
    // Seen in 2030, "94" is 1994; "75" would be 2075 were it within 50 years, and is.
    const auto in2030 = At(1893456000);
    EXPECT_EQ(ParseRetryAfter("Sunday, 06-Nov-94 08:49:37 GMT", "Sunday, 06-Nov-94 08:49:07 GMT", in2030)->count(), 30);
    const auto later = ParseRetryAfter("Tuesday, 01-Jan-75 00:00:10 GMT", "", in2030);
    ASSERT_TRUE(later.has_value());
    EXPECT_GT(later->count(), 40LL * 365 * 86400);
}

}  // namespace
