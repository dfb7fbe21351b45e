/*
 * Converts dates and times of day to single integers and back, with 0 or an empty optional for
 * what does not exist. day_number validates a date, counts its days from 1970 and shifts the count
 * by kEpochOffset; civil_date undoes both steps. Two-digit years are a separate matter:
 * window_year supplies the year that year_in_window takes as this year.
 */
#include "data/calendar.h"

namespace zentory::data {
namespace {

constexpr int kFirstYear = 1801;
constexpr int kLastYear = 2099;

// Days from 1970-01-01 to a proleptic Gregorian date, by counting 400-year eras
// from March 1 so that the leap day falls at the end of the counted year.
constexpr std::int64_t days_from_epoch(int year, int month, int day) {
  // January and February count as months 10 and 11 of the year before.
  const std::int64_t y = year - (month <= 2 ? 1 : 0);
  // Division truncates towards zero, so negative years are shifted to round down instead.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t year_of_era = y - era * 400;
  // Days before the month, March being month 0: April gives (153 + 2) / 5 = 31, May (306 + 2) / 5
  // = 61.
  const std::int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t day_of_era =
      year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  // 146097 days make 400 years; 719468 lie between March 1 of year 0 and 1970-01-01.
  return era * 146097 + day_of_era - 719468;
}

constexpr CivilDate civil_from_epoch(std::int64_t days) {
  const std::int64_t z = days + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t day_of_era = z - era * 146097;
  // Takes out the leap days first, so that dividing by 365 cannot run into the next year on the
  // last day of a leap year.
  const std::int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const std::int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  // Inverse of the month formula above: day 31 gives 157 / 153 = 1, April, and then day 1.
  const std::int64_t mp = (5 * day_of_year + 2) / 153;
  const int day = static_cast<int>(day_of_year - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int year = static_cast<int>(year_of_era + era * 400 + (month <= 2 ? 1 : 0));
  return {year, month, day};
}

// Day 4 is January 1, 1801.
constexpr std::int64_t kEpochOffset = kFirstDay - days_from_epoch(kFirstYear, 1, 1);

}  // namespace

bool is_leap_year(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int days_in_month(int year, int month) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // With 0 days no day fits, which is how day_number refuses a bad month.
  if (month < 1 || month > 12) return 0;
  if (month == 2 && is_leap_year(year)) return 29;
  return kDays[month - 1];
}

std::int32_t day_number(const CivilDate& date) {
  if (date.year < kFirstYear || date.year > kLastYear) return 0;
  if (date.day < 1 || date.day > days_in_month(date.year, date.month)) return 0;
  return static_cast<std::int32_t>(days_from_epoch(date.year, date.month, date.day) + kEpochOffset);
}

std::optional<CivilDate> civil_date(std::int32_t day_number) {
  if (day_number < kFirstDay || day_number > kLastDay) return std::nullopt;
  return civil_from_epoch(day_number - kEpochOffset);
}

int year_in_window(int two_digits, int this_year) {
  const int last = this_year + kYearsAhead;
  // The second + 100 and % 100 keep the result in 0..99 when the difference is negative. In 2026,
  // `last` is 2046: 47 gives 1999 % 100 = 99 and so 1947.
  const int back = ((last - two_digits) % 100 + 100) % 100;
  return last - back;
}

int window_year(std::int32_t today) {
  const std::optional<CivilDate> date = civil_date(today);
  // The fallback is 2079, whose window is 2000..2099.
  return date ? date->year : kLastYear - kYearsAhead;
}

std::int32_t time_value(const ClockTime& t) {
  if (t.hours < 0 || t.hours > 23 || t.minutes < 0 || t.minutes > 59 || t.seconds < 0 ||
      t.seconds > 59 || t.hundredths < 0 || t.hundredths > 99) {
    return 0;
  }
  // The 1 added keeps 0 free for no time; 23:59:59.99 gives 8640000, which is kLastTime.
  return ((t.hours * 60 + t.minutes) * 60 + t.seconds) * 100 + t.hundredths + 1;
}

std::optional<ClockTime> clock_time(std::int32_t value) {
  if (value < 1 || value > kLastTime) return std::nullopt;
  std::int32_t rest = value - 1;
  ClockTime t{};
  t.hundredths = rest % 100;
  rest /= 100;
  t.seconds = rest % 60;
  rest /= 60;
  t.minutes = rest % 60;
  t.hours = rest / 60;
  return t;
}

}  // namespace zentory::data
