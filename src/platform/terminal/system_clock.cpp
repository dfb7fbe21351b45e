/*
 * Each call reads the real-time clock once, so all parts of a result belong to the same instant in
 * local time.
 */
#include "platform/terminal/system_clock.h"

#include <algorithm>
#include <ctime>

#include "data/calendar.h"

namespace zentory::terminal {
namespace {

std::tm local_now(long* hundredths) {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm t{};
  localtime_r(&ts.tv_sec, &t);
  // Truncates to 0..99: 999,999,999 ns gives 99.
  if (hundredths) *hundredths = ts.tv_nsec / 10'000'000;
  return t;
}

}  // namespace

std::int32_t system_today() {
  const std::tm t = local_now(nullptr);
  return data::day_number(data::CivilDate{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday});
}

std::int32_t system_time_of_day() {
  long hundredths = 0;
  const std::tm t = local_now(&hundredths);
  // A leap second may arrive as 60 and counts as 59.
  return data::time_value(
      data::ClockTime{t.tm_hour, t.tm_min, std::min(t.tm_sec, 59), static_cast<int>(hundredths)});
}

}  // namespace zentory::terminal
