// Day numbers and times of day.
//
// A date is a signed 32-bit day number: day 4 is January 1, 1801, each following day
// adds one; 0 means no date. The valid range is 4 (1801-01-01) to 109211 (2099-12-31);
// 1900 is not a leap year, 2000 is.
// A time is hundredths of a second since midnight plus 1 (1 = midnight); 0 = no time.
#pragma once

#include <cstdint>
#include <optional>

namespace zentory::data {

inline constexpr std::int32_t kFirstDay = 4;
inline constexpr std::int32_t kLastDay = 109211;
inline constexpr std::int32_t kLastTime = 8640000;  // 23:59:59.99

struct CivilDate {
  int year;
  int month;  // 1..12
  int day;    // 1..31
  friend bool operator==(const CivilDate&, const CivilDate&) = default;
};

bool is_leap_year(int year);
int days_in_month(int year, int month);
// 0 when the date does not exist or lies outside 1801..2099.
std::int32_t day_number(const CivilDate& date);
// Empty when the day number is outside the valid range.
std::optional<CivilDate> civil_date(std::int32_t day_number);

// Two-digit years. A year typed as two digits is the year ending in those digits within
// the 100 years that end kYearsAhead years after this year: in 2026, 00..46 are
// 2000..2046 and 47..99 are 1947..1999. The window moves with the clock, so a date a
// few years ahead (a licence's renewal) and the dates of the last decades both read
// as meant.
inline constexpr int kYearsAhead = 20;
// `two_digits` 0..99.
int year_in_window(int two_digits, int this_year);
// The year whose window two-digit years are read in when today is `today`. A day
// number that names no date (a clock set beyond the years a date can hold) gives the
// last year whose window holds only such years, so that every two-digit year still
// names a date.
int window_year(std::int32_t today);

struct ClockTime {
  int hours, minutes, seconds, hundredths;
  friend bool operator==(const ClockTime&, const ClockTime&) = default;
};
// 0 when a component is out of range (hours 0..23, minutes and seconds 0..59,
// hundredths 0..99).
std::int32_t time_value(const ClockTime& t);
// Empty when the value is outside 1..kLastTime.
std::optional<ClockTime> clock_time(std::int32_t value);

}  // namespace zentory::data
