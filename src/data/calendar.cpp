/*
 * Converts dates and clock times to the single integers that stand for them, and back. Dates go
 * through the std::chrono count of days from 1970, shifted by one constant. Each pair of
 * conversions is inverse over its valid range; input outside it gives 0 or an empty optional, so
 * callers test the result.
 */
#include "data/calendar.h"

#include <chrono>

namespace zentory::data {
namespace {

constexpr int kFirstYear = 1801;
constexpr int kLastYear = 2099;

namespace chr = std::chrono;

// The days since 1970-01-01 of a date the calendar has already checked.
constexpr std::int64_t days_from_epoch(const CivilDate& date) {
  const chr::year_month_day ymd{chr::year{date.year}, chr::month{static_cast<unsigned>(date.month)},
                                chr::day{static_cast<unsigned>(date.day)}};
  return chr::sys_days{ymd}.time_since_epoch().count();
}

// Day 4 is January 1, 1801.
constexpr std::int64_t kEpochOffset = kFirstDay - days_from_epoch(CivilDate{kFirstYear, 1, 1});

}  // namespace

bool is_leap_year(int year) {
  return chr::year{year}.is_leap();
}

int days_in_month(int year, int month) {
  if (month < 1 || month > 12) return 0;
  const chr::year_month_day_last last{
      chr::year{year}, chr::month_day_last{chr::month{static_cast<unsigned>(month)}}};
  return static_cast<int>(static_cast<unsigned>(last.day()));
}

std::int32_t day_number(const CivilDate& date) {
  if (date.year < kFirstYear || date.year > kLastYear) return 0;
  // A month outside 1..12 has length 0, so this test rejects it too, whatever the day.
  if (date.day < 1 || date.day > days_in_month(date.year, date.month)) return 0;
  // The offset works out at 61730, the day number of 1970-01-01.
  return static_cast<std::int32_t>(days_from_epoch(date) + kEpochOffset);
}

std::optional<CivilDate> civil_date(std::int32_t day_number) {
  if (day_number < kFirstDay || day_number > kLastDay) return std::nullopt;
  const chr::year_month_day ymd{chr::sys_days{chr::days{day_number - kEpochOffset}}};
  return CivilDate{static_cast<int>(ymd.year()),
                   static_cast<int>(static_cast<unsigned>(ymd.month())),
                   static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

int year_in_window(int two_digits, int this_year) {
  const int last = this_year + kYearsAhead;
  // A negative difference leaves a negative remainder in C++, which the second step brings into
  // 0..99. In 2026 `last` is 2046, so 47 gives 1999 % 100 = 99 years back: 1947.
  const int back = ((last - two_digits) % 100 + 100) % 100;
  return last - back;
}

int window_year(std::int32_t today) {
  const std::optional<CivilDate> date = civil_date(today);
  // 2099 - 20 = 2079, whose window is 2000..2099.
  return date ? date->year : kLastYear - kYearsAhead;
}

std::int32_t time_value(const ClockTime& t) {
  if (t.hours < 0 || t.hours > 23 || t.minutes < 0 || t.minutes > 59 || t.seconds < 0 ||
      t.seconds > 59 || t.hundredths < 0 || t.hundredths > 99) {
    return 0;
  }
  // The added 1 keeps midnight distinct from 0, no time: 12:30:00.00 gives 4500001.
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
