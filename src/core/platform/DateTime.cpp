#include "platform/DateTime.h"

#include <cmath>
#include <cstring>

namespace skiffmark {

namespace {

// Days from 30 December 1899 to 1 January 1970.
constexpr double kUnixEpochDays = 25569.0;

} // namespace

TDateTime DateTimeFromTimeT(std::time_t moment)
{
    std::tm local {};
    localtime_r(&moment, &local);
    // The wall-clock time, counted as if it were UTC, gives the local date-time.
    const std::time_t wall = timegm(&local);
    return kUnixEpochDays + static_cast<double>(wall) / 86400.0;
}

std::time_t TimeTFromDateTime(TDateTime value)
{
    const auto wall = static_cast<std::time_t>(std::llround((value - kUnixEpochDays) * 86400.0));
    std::tm local {};
    gmtime_r(&wall, &local);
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
    std::memcpy(bytes.data(), &value, sizeof(double));
    return bytes;
}

bool DateTimeFromBytes(const std::vector<std::uint8_t> &bytes, TDateTime &value)
{
    if (bytes.size() != sizeof(double))
        return false;
    std::memcpy(&value, bytes.data(), sizeof(double));
    return std::isfinite(value);
}

} // namespace skiffmark
