/*
 * Pins down the day numbers, two-digit year window and time values of the calendar code. Known
 * values and the edges of each range come first; a walk over every day from 1801 to 2099 then
 * checks both directions against a count kept by the test itself. Zero stands for an impossible
 * date or time throughout.
 */
#include "data/calendar.h"

#include <gtest/gtest.h>

namespace zentory::data {
namespace {

TEST(DayNumber, KnownDays) {
  struct Case {
    CivilDate date;
    std::int32_t day;
  } cases[] = {
      {{1801, 1, 1}, 4},
      {{1993, 3, 5}, 70194},
      {{2000, 1, 1}, 72687},
      {{2099, 12, 31}, 109211},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(day_number(c.date), c.day) << c.date.year << "-" << c.date.month;
    // ASSERT ends the test here, because the next line may not dereference an empty optional.
    ASSERT_TRUE(civil_date(c.day).has_value());
    EXPECT_EQ(*civil_date(c.day), c.date);
  }
}

TEST(DayNumber, LeapDays) {
  // 1900 is divisible by 100 but not by 400, so it has no 29 February, while 2000 has one.
  EXPECT_EQ(day_number({1900, 2, 29}), 0);
  EXPECT_EQ(day_number({1900, 3, 1}) - day_number({1900, 2, 28}), 1);
  EXPECT_NE(day_number({2000, 2, 29}), 0);
  EXPECT_EQ(day_number({2000, 3, 1}) - day_number({2000, 2, 28}), 2);
  EXPECT_EQ(day_number({1804, 3, 1}) - day_number({1804, 2, 28}), 2);
  EXPECT_FALSE(is_leap_year(1800));
  EXPECT_FALSE(is_leap_year(2100));
  EXPECT_EQ(days_in_month(2000, 2), 29);
  EXPECT_EQ(days_in_month(1999, 2), 28);
  EXPECT_EQ(days_in_month(1999, 13), 0);
}

TEST(DayNumber, DatesThatDoNotExistAreZero) {
  // 31 December 1800 would count back to day 3, yet it must give 0 like any date outside the
  // range.
  const CivilDate cases[] = {
      {1800, 12, 31}, {2100, 1, 1},  {1993, 0, 1},  {1993, 13, 1},
      {1993, 1, 0},   {1993, 4, 31}, {1993, 1, 32}, {-5, 1, 1},
  };
  for (const CivilDate& d : cases) {
    EXPECT_EQ(day_number(d), 0) << d.year << "-" << d.month << "-" << d.day;
  }
}

TEST(CivilDate, OutsideTheRangeIsEmpty) {
  // 3 and 109212 lie just outside the first and last day, 4 and 109211.
  for (std::int32_t n : {-1, 0, 3, 109212, 2147483647}) EXPECT_FALSE(civil_date(n)) << n;
}

TEST(YearWindow, EndsTwentyYearsAfterThisYear) {
  for (int this_year : {1801, 1899, 1900, 1993, 2000, 2026, 2079, 2099}) {
    for (int two = 0; two < 100; ++two) {
      // For 1993 the window runs from 1914 to 2013: 13 gives 2013 and 14 gives 1914. The three
      // checks together leave just one possible year.
      const int year = year_in_window(two, this_year);
      ASSERT_EQ(year % 100, two) << this_year;
      ASSERT_LE(year, this_year + kYearsAhead) << this_year << " " << two;
      ASSERT_GT(year, this_year + kYearsAhead - 100) << this_year << " " << two;
    }
  }
  EXPECT_EQ(window_year(day_number({2026, 12, 21})), 2026);
  EXPECT_EQ(window_year(kLastDay), 2099);
  // A clock beyond the years a date holds: the window that still names a date for
  // every two-digit year, 2000..2099.
  EXPECT_EQ(window_year(0), 2079);
  EXPECT_EQ(year_in_window(0, window_year(0)), 2000);
  EXPECT_EQ(year_in_window(99, window_year(0)), 2099);
}

// Walks the calendar one day at a time with its own month lengths and checks both
// directions for every day of the range.
TEST(DayNumber, RoundTripOverEveryDay) {
  auto month_length = [](int y, int m) {
    static const int kLengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
    return m == 2 && leap ? 29 : kLengths[m - 1];
  };
  // The count starts at 4, the number of 1 January 1801, and moves on together with the day in the
  // innermost loop.
  std::int32_t expected = 4;
  for (int y = 1801; y <= 2099; ++y) {
    for (int m = 1; m <= 12; ++m) {
      for (int d = 1; d <= month_length(y, m); ++d, ++expected) {
        ASSERT_EQ(day_number({y, m, d}), expected) << y << "-" << m << "-" << d;
        const auto back = civil_date(expected);
        ASSERT_TRUE(back.has_value());
        ASSERT_EQ(*back, (CivilDate{y, m, d}));
      }
    }
  }
  // The loop leaves the count one past the last day: 109208 days numbered from 4 end at 109211.
  EXPECT_EQ(expected - 1, kLastDay);
}

// The added 1 keeps midnight apart from 0. For 9:05:03 that is 32703 seconds, so 3270301.
TEST(TimeValue, HundredthsSinceMidnightPlusOne) {
  struct Case {
    ClockTime time;
    std::int32_t value;
  } cases[] = {
      {{0, 0, 0, 0}, 1},           {{0, 0, 0, 99}, 100},
      {{0, 0, 1, 0}, 101},         {{9, 5, 3, 0}, (9 * 3600 + 5 * 60 + 3) * 100 + 1},
      {{23, 59, 59, 99}, 8640000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(time_value(c.time), c.value);
    ASSERT_TRUE(clock_time(c.value).has_value());
    EXPECT_EQ(*clock_time(c.value), c.time);
  }
}

TEST(TimeValue, ImpossibleTimes) {
  const ClockTime bad[] = {{24, 0, 0, 0}, {-1, 0, 0, 0},  {0, 60, 0, 0},
                           {0, 0, 60, 0}, {0, 0, 0, 100}, {0, -1, 0, 0}};
  for (const ClockTime& t : bad) EXPECT_EQ(time_value(t), 0) << t.hours << ":" << t.minutes;
  // 8640000 is the last hundredth of the day, so 8640001 is the first value too large.
  for (std::int32_t v : {0, -1, 8640001}) EXPECT_FALSE(clock_time(v)) << v;
}

}  // namespace
}  // namespace zentory::data
