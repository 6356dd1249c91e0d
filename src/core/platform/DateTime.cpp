/*
 * Converts between time_t and the day-count date-time, copies date-times to and from raw bytes,
 * and formats a moment as the complete-date text. Both conversions pass through local wall-clock
 * time: DateTimeFromTimeT splits the moment into local fields and reads them back as if they were
 * UTC, and TimeTFromDateTime splits the day count as UTC and lets mktime read the fields as local
 * time. The day count therefore holds local time and no zone.
 */
#include "core/platform/DateTime.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace skiffmark {

namespace {

// Days from 30 December 1899 to 1 January 1970.
constexpr double kUnixEpochDays = 25569.0;

}  // namespace

TDateTime DateTimeFromTimeT(std::time_t moment)
{
    std::tm local{};
    localtime_r(&moment, &local);
    // The wall-clock time, counted as if it were UTC, gives the local date-time.
    const std::time_t wall = timegm(&local);
    // For example, in a zone one hour east of UTC, moment 0 gives local 01:00, so wall is 3600 and
    // the result is 25569 + 3600/86400, about 25569.0417.
    return kUnixEpochDays + static_cast<double>(wall) / 86400.0;
}

std::time_t TimeTFromDateTime(TDateTime value)
{
    // Rounded to the nearest second so that division error cannot drop a second; for example,
    // 25569.5 gives 43200.
    const auto wall = static_cast<std::time_t>(std::llround((value - kUnixEpochDays) * 86400.0));
    std::tm local{};
    gmtime_r(&wall, &local);
    // -1 lets mktime decide whether summer time applies to that local time.
    local.tm_isdst = -1;
    return mktime(&local);
}

TDateTime Now()
{
    return DateTimeFromTimeT(std::time(nullptr));
}

std::vector<std::uint8_t> DateTimeBytes(TDateTime value)
{
    std::vector<std::uint8_t> bytes(sizeof(double));
    // The double's bytes in the machine's own byte order.
    std::memcpy(bytes.data(), &value, sizeof(double));
    return bytes;
}

bool DateTimeFromBytes(const std::vector<std::uint8_t> &bytes, TDateTime &value)
{
    if (bytes.size() != sizeof(double))
        return false;
    std::memcpy(&value, bytes.data(), sizeof(double));
    // Returns false for a wrong size or for a NaN or infinite value; in the second case value has
    // already been overwritten.
    return std::isfinite(value);
}

std::string CompleteDateText(std::time_t moment, int format, int language)
{
    static const char *const kDays[2][7] = {
        {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"},
        {"dimanche", "lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi"}};
    static const char *const kMonths[2][12] = {{"January", "February", "March", "April", "May", "June", "July",
                                                "August", "September", "October", "November", "December"},
                                               {"janvier", "f\xC3\xA9vrier", "mars", "avril", "mai", "juin", "juillet",
                                                "ao\xC3\xBBt", "septembre", "octobre", "novembre",
                                                "d\xC3\xA9"
                                                "cembre"}};
    std::tm parts{};
    localtime_r(&moment, &parts);
    // Any language other than 1 gives English.
    const int lang = language == 1 ? 1 : 0;
    char text[128];
    // Values above 3 give a long date and short time, and negative values give short and short.
    const bool longDate = format >= 2;
    const bool longTime = format == 1 || format == 3;
    std::string result;
    if (!longDate) {
        // French puts the day first with zero padding, and English puts the month first without
        // padding.
        if (lang == 1)
            std::snprintf(text, sizeof text, "%02d/%02d/%04d", parts.tm_mday, parts.tm_mon + 1, parts.tm_year + 1900);
        else
            std::snprintf(text, sizeof text, "%d/%d/%04d", parts.tm_mon + 1, parts.tm_mday, parts.tm_year + 1900);
    } else if (lang == 1) {
        std::snprintf(text, sizeof text, "%s %d %s %04d", kDays[1][parts.tm_wday], parts.tm_mday,
                      kMonths[1][parts.tm_mon], parts.tm_year + 1900);
    } else {
        std::snprintf(text, sizeof text, "%s, %s %d, %04d", kDays[0][parts.tm_wday], kMonths[0][parts.tm_mon],
                      parts.tm_mday, parts.tm_year + 1900);
    }
    // The date is copied out so that text can be reused for the time part.
    result = text;
    if (longTime)
        std::snprintf(text, sizeof text, " %02d:%02d:%02d", parts.tm_hour, parts.tm_min, parts.tm_sec);
    else
        std::snprintf(text, sizeof text, " %02d:%02d", parts.tm_hour, parts.tm_min);
    return result + text;
}

}  // namespace skiffmark
