// Date-times as the stored formats keep them: a double counting days since
// 30 December 1899, the fraction being the time of day (local time).
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace skiffmark {

using TDateTime = double;

TDateTime DateTimeFromTimeT(std::time_t moment);
std::time_t TimeTFromDateTime(TDateTime value);
TDateTime Now();

// The 8 little-endian bytes of the IEEE-754 double, as binary hive values hold it.
std::vector<std::uint8_t> DateTimeBytes(TDateTime value);
bool DateTimeFromBytes(const std::vector<std::uint8_t> &bytes, TDateTime &value);

// The date and time as the complete-date format shows it: 0 short date and
// short time, 1 short date and long time, 2 long date and short time, 3 long
// date and long time; in English (language 0) or French (1).
std::string CompleteDateText(std::time_t moment, int format, int language);

}  // namespace skiffmark
