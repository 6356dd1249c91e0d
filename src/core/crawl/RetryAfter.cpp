/*
 * Turns a Retry-After value into a pause. After trimming spaces and tabs, a value led by a digit
 * is read as delta seconds. Otherwise the IMF-fixdate, RFC 850 and asctime forms are tried in that
 * order. Each uses a TDateReader that consumes its text from the front, and SecondsOf checks that
 * the day exists, the time is in range and the weekday name matches. DaysFromCivil then gives
 * seconds since the epoch, measured from the server's Date when that parses, else from now, and
 * never below zero.
 */
#include "core/crawl/RetryAfter.h"

#include <algorithm>
#include <array>

namespace skiffmark {

namespace {

// Index 0 is Monday, the same numbering WeekDay returns, so SecondsOf can compare the two
// directly.
constexpr std::array<std::string_view, 7> kDays = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
constexpr std::array<std::string_view, 7> kLongDays = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                                       "Friday", "Saturday", "Sunday"};
// Months are 0-based (0 January); DaysInMonth and DaysFromCivil expect that.
constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Reads the text in front of value, case-sensitive as the grammar is.
class TDateReader {
public:
    explicit TDateReader(std::string_view text) : m_text(text) {}

    // Consumes only on a match, so a failed alternative leaves the text for the next one to try.
    bool Literal(std::string_view expected)
    {
        if (m_text.substr(0, expected.size()) != expected)
            return false;
        m_text.remove_prefix(expected.size());
        return true;
    }
    // Exactly count digits.
    bool Digits(int count, int &value)
    {
        // On failure nothing is consumed, though value may already hold the digits read before the
        // bad one.
        if (m_text.size() < static_cast<std::size_t>(count))
            return false;
        value = 0;
        for (int i = 0; i < count; ++i) {
            const char c = m_text[static_cast<std::size_t>(i)];
            if (c < '0' || c > '9')
                return false;
            value = value * 10 + (c - '0');
        }
        m_text.remove_prefix(static_cast<std::size_t>(count));
        return true;
    }
    // One name of the list; its index.
    template <std::size_t N>
    bool OneOf(const std::array<std::string_view, N> &names, int &index)
    {
        // No name in these lists is a prefix of another, so taking the first match in list order
        // is unambiguous.
        for (std::size_t i = 0; i < N; ++i) {
            if (Literal(names[i])) {
                index = static_cast<int>(i);
                return true;
            }
        }
        return false;
    }
    bool Time(int &hour, int &minute, int &second)
    {
        return Digits(2, hour) && Literal(":") && Digits(2, minute) && Literal(":") && Digits(2, second);
    }
    bool AtEnd() const { return m_text.empty(); }

private:
    std::string_view m_text;
};

bool IsLeapYear(int year)
{
    // 1900 is not a leap year; 2000 is.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month)
{
    static constexpr int kDaysIn[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 1 && IsLeapYear(year) ? 29 : kDaysIn[month];
}

// Days from 1970-01-01 to the civil date (month 0-11), proleptic Gregorian.
std::int64_t DaysFromCivil(int year, int month, int day)
{
    // Counts years from March so the leap day falls last. Example 1970-01-01: y=1969, era 4,
    // yearOfEra 369, dayOfYear 306, dayOfEra 135080; 4*146097+135080-719468 = 0.
    const int m = month + 1;
    const std::int64_t y = m <= 2 ? year - 1 : year;
    // Rounds toward minus infinity for negative years, where plain division would truncate toward
    // zero.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yearOfEra = y - era * 400;
    const std::int64_t dayOfYear = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// The day of the week the date falls on (0 Monday), to check the name sent.
int WeekDay(std::int64_t daysSinceEpoch)
{
    // Day 0 gives 3, Thursday in the Monday-0 numbering; C++ % can be negative for dates before
    // 1970, hence the correction below.
    const std::int64_t day = (daysSinceEpoch + 3) % 7;  // 1970-01-01 was a Thursday
    return static_cast<int>(day < 0 ? day + 7 : day);
}

std::optional<std::int64_t> SecondsOf(int weekDay, int year, int month, int day, int hour, int minute, int second)
{
    // Second 60 admits a leap second; the digit readers never yield negatives, and the month is
    // always 0-11 from OneOf.
    if (day < 1 || day > DaysInMonth(year, month) || hour > 23 || minute > 59 || second > 60)
        return std::nullopt;
    const std::int64_t days = DaysFromCivil(year, month, day);
    if (WeekDay(days) != weekDay)
        return std::nullopt;
    return days * 86400 + hour * 3600 + minute * 60 + second;
}

// "Sun, 06 Nov 1994 08:49:37 GMT"
std::optional<std::int64_t> ParseImfFixdate(std::string_view value)
{
    TDateReader reader(value);
    int weekDay = 0, day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0;
    if (!(reader.OneOf(kDays, weekDay) && reader.Literal(", ") && reader.Digits(2, day) && reader.Literal(" ") &&
          reader.OneOf(kMonths, month) && reader.Literal(" ") && reader.Digits(4, year) && reader.Literal(" ") &&
          reader.Time(hour, minute, second) && reader.Literal(" GMT") && reader.AtEnd()))
        return std::nullopt;
    return SecondsOf(weekDay, year, month, day, hour, minute, second);
}

// "Sunday, 06-Nov-94 08:49:37 GMT": a two-digit year more than 50 years
// ahead is taken in the century before (RFC 9110 §5.6.7).
std::optional<std::int64_t> ParseRfc850Date(std::string_view value, int currentYear)
{
    TDateReader reader(value);
    int weekDay = 0, day = 0, month = 0, shortYear = 0, hour = 0, minute = 0, second = 0;
    if (!(reader.OneOf(kLongDays, weekDay) && reader.Literal(", ") && reader.Digits(2, day) && reader.Literal("-") &&
          reader.OneOf(kMonths, month) && reader.Literal("-") && reader.Digits(2, shortYear) && reader.Literal(" ") &&
          reader.Time(hour, minute, second) && reader.Literal(" GMT") && reader.AtEnd()))
        return std::nullopt;
    // With currentYear 2025, "94" gives 2094, which is past 2075, so 1994; "30" stays 2030.
    int year = currentYear / 100 * 100 + shortYear;
    if (year > currentYear + 50)
        year -= 100;
    return SecondsOf(weekDay, year, month, day, hour, minute, second);
}

// "Sun Nov  6 08:49:37 1994"
std::optional<std::int64_t> ParseAsctimeDate(std::string_view value)
{
    TDateReader reader(value);
    int weekDay = 0, day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0;
    if (!(reader.OneOf(kDays, weekDay) && reader.Literal(" ") && reader.OneOf(kMonths, month) && reader.Literal(" ")))
        return std::nullopt;
    // A one-digit day is padded with a space ("Nov  6"), a two-digit one is not ("Nov 16").
    if (reader.Literal(" ")) {
        if (!reader.Digits(1, day))
            return std::nullopt;
    } else if (!reader.Digits(2, day)) {
        return std::nullopt;
    }
    if (!(reader.Literal(" ") && reader.Time(hour, minute, second) && reader.Literal(" ") && reader.Digits(4, year) &&
          reader.AtEnd()))
        return std::nullopt;
    return SecondsOf(weekDay, year, month, day, hour, minute, second);
}

int YearOf(std::int64_t secondsSinceEpoch)
{
    // Close enough to choose a century: a year is never off by more than one.
    int year = 1970 + static_cast<int>(secondsSinceEpoch / 31'556'952);
    while (DaysFromCivil(year, 0, 1) * 86400 > secondsSinceEpoch)
        --year;
    while (DaysFromCivil(year + 1, 0, 1) * 86400 <= secondsSinceEpoch)
        ++year;
    return year;
}

std::optional<std::int64_t> ParseHttpDateAt(std::string_view value, std::int64_t now)
{
    if (auto date = ParseImfFixdate(value))
        return date;
    // YearOf runs only once the IMF-fixdate form has failed.
    if (auto date = ParseRfc850Date(value, YearOf(now)))
        return date;
    return ParseAsctimeDate(value);
}

std::int64_t SecondsSinceEpoch(std::chrono::system_clock::time_point time)
{
    // duration_cast truncates toward zero.
    return std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
}

// 1*DIGIT, nothing else; a value too large for the clock counts as very long.
std::optional<std::chrono::seconds> ParseDeltaSeconds(std::string_view value)
{
    if (value.empty())
        return std::nullopt;
    // Capping at every digit keeps seconds*10 + 9 far inside int64, so a 30-digit value yields
    // 2^40 seconds instead of overflowing.
    constexpr std::int64_t kVeryLong = std::int64_t{1} << 40;
    std::int64_t seconds = 0;
    for (const char c : value) {
        if (c < '0' || c > '9')
            return std::nullopt;
        seconds = std::min(kVeryLong, seconds * 10 + (c - '0'));
    }
    return std::chrono::seconds(seconds);
}

}  // namespace

std::optional<std::int64_t> ParseHttpDate(std::string_view value)
{
    // Reads the clock only to choose the century of an RFC 850 two-digit year.
    return ParseHttpDateAt(value, SecondsSinceEpoch(std::chrono::system_clock::now()));
}

std::optional<std::chrono::seconds> ParseRetryAfter(std::string_view value, std::string_view serverDate,
                                                    std::chrono::system_clock::time_point now)
{
    // Surrounding whitespace is the field's, not the value's.
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
        value.remove_suffix(1);
    // A value that starts with a digit but is not all digits ("12a") gives nothing; it does not
    // fall back to the date forms.
    if (!value.empty() && value.front() >= '0' && value.front() <= '9')
        return ParseDeltaSeconds(value);
    const std::int64_t nowSeconds = SecondsSinceEpoch(now);
    const auto date = ParseHttpDateAt(value, nowSeconds);
    if (!date)
        return std::nullopt;
    const auto reference = ParseHttpDateAt(serverDate, nowSeconds);
    // A Date header that does not parse is ignored, not an error.
    const std::int64_t from = reference ? *reference : nowSeconds;
    // A date 30 s after the server's Date gives 30 s; a date before it gives 0.
    return std::chrono::seconds(std::max<std::int64_t>(0, *date - from));
}

}  // namespace skiffmark
