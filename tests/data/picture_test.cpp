/*
 * Pins how a picture turns a number into fixed-width text and how value_of reads such text back.
 * Display tables cover each kind of picture, then reading tables cover the same kinds, then round
 * trips run format and value_of against each other over whole ranges. The last tests cover
 * value_of when it is also given the field's current value: text that still equals what that value
 * shows returns the value itself, and other text is read by the rules. Reading dates takes this
 * year as an argument, so the results do not depend on the clock of the machine.
 */
#include "data/picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <string>

#include "data/calendar.h"

namespace zentory::data {
namespace {

namespace pic = pictures;

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::nan("");

std::string spaces(int n) {
  return std::string(static_cast<std::size_t>(n), ' ');
}
// Long dates are left-aligned and filled with blanks to the picture's width, which this spares the
// tables from spelling out. A text longer than n would be cut.
std::string padded(std::string text, int n) {
  text.resize(static_cast<std::size_t>(n), ' ');
  return text;
}
double day(int y, int m, int d) {
  return day_number({y, m, d});
}
// The last member is the hundredths, so these values are the first of their second.
double clock_value(int h, int m, int s) {
  return time_value({h, m, s, 0});
}

struct FormatCase {
  const Picture* picture;
  double value;
  std::string shown;
};

// Runs each case through both ways of formatting, so every display table below also tests
// format_to.
void expect_formats(std::initializer_list<FormatCase> cases) {
  for (const FormatCase& c : cases) {
    EXPECT_EQ(c.picture->format(c.value), c.shown) << "value " << c.value;
    // The shown text must fill the picture exactly, which also catches a miscounted blank in a
    // table.
    EXPECT_EQ(static_cast<int>(c.shown.size()), c.picture->length());
    // Written in place: the same characters, and none beside them.
    std::string place = "<" + std::string(c.shown.size(), '?') + ">";
    // The span leaves out the angle brackets, so a character written one place too far on either
    // side destroys a bracket and fails the comparison.
    c.picture->format_to(c.value, std::span<char>(place).subspan(1, c.shown.size()));
    EXPECT_EQ(place, "<" + c.shown + ">") << "value " << c.value << " in place";
  }
}

TEST(PictureShape, LengthsAndDigitPositions) {
  struct Case {
    const Picture* picture;
    int length;
    std::string digit_positions;  // 'd' where a digit goes
  } cases[] = {
      {&pic::small_count(), 3, "ddd"},          {&pic::item_number(), 4, "dddd"},
      {&pic::record_count(), 5, "d.ddd"},       {&pic::memory(), 9, "d.ddd.ddd"},
      {&pic::money(), 10, "ddd.ddd.dd"},        {&pic::short_date(), 8, "dd.dd.dd"},
      {&pic::medium_date(), 11, "....dd.dddd"}, {&pic::long_date(), 21, "....................."},
      {&pic::clock(), 8, "dd.dd.dd"},           {&pic::telephone(), 13, ".ddd.ddd.dddd"},
      {&pic::zip(), 10, "ddddd.dddd"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(c.picture->length(), c.length);
    std::string seen;
    // Month letters and separators are no digit positions, and the long date has none at all
    // because its day and year move with the length of the month's name.
    for (int i = 0; i < c.length; ++i) seen += c.picture->is_digit_position(i) ? 'd' : '.';
    EXPECT_EQ(seen, c.digit_positions);
    // Positions outside the picture are answered with false, so a caller may ask about the places
    // just before and after it.
    EXPECT_FALSE(c.picture->is_digit_position(-1));
    EXPECT_FALSE(c.picture->is_digit_position(c.length));
  }
  EXPECT_EQ(pic::money().decimals(), 2);
  EXPECT_TRUE(pic::money().blank_when_zero());
  EXPECT_FALSE(pic::short_date().blank_when_zero());
  EXPECT_TRUE(pic::short_date_blank().blank_when_zero());
  EXPECT_EQ(Picture::text(30).length(), 30);
  EXPECT_FALSE(Picture::text(30).is_digit_position(0));
}

TEST(NumericPicture, Display) {
  // Rounding comes before the tests for zero and for overflow. For money, 0.004 rounds to 0.00 and
  // is blank, 0.005 rounds to 0.01 and is shown, and 999999.995 rounds to 1,000,000.00, which no
  // longer fits and becomes asterisks. Infinities and NaN take the asterisks too.
  expect_formats({
      {&pic::item_number(), 42, "  42"},
      {&pic::item_number(), 0, "    "},
      {&pic::item_number(), 9999, "9999"},
      {&pic::item_number(), 10000, "****"},
      {&pic::item_number(), 2.5, "   3"},
      {&pic::item_number(), -2.5, "   3"},  // no sign position
      {&pic::item_number(), 0.4, "    "},   // rounds to zero: blank
      {&pic::small_count(), 0, "  0"},
      {&pic::small_count(), 255, "255"},
      {&pic::small_count(), 1000, "***"},
      {&pic::record_count(), 1234, "1,234"},
      {&pic::record_count(), 12, "   12"},
      {&pic::record_count(), 0, "    0"},
      {&pic::record_count(), 1000, "1,000"},
      {&pic::record_count(), 999, "  999"},
      {&pic::memory(), 1234567, "1,234,567"},
      {&pic::memory(), 1000, "    1,000"},
      {&pic::memory(), 10000000, "*********"},
      {&pic::money(), 1234.5, "  1,234.50"},
      {&pic::money(), 1000000, "**********"},
      {&pic::money(), 999999.99, "999,999.99"},
      {&pic::money(), 999999.995, "**********"},  // rounds over the top
      {&pic::money(), 0.5, "      0.50"},
      {&pic::money(), 0.005, "      0.01"},
      {&pic::money(), 0.004, spaces(10)},
      {&pic::money(), 0, spaces(10)},
      {&pic::money(), -1234.5, "  1,234.50"},
      {&pic::money(), 1.005, "      1.01"},
      {&pic::money(), 1e300, "**********"},
      {&pic::money(), 1e-300, spaces(10)},
      {&pic::money(), kInf, "**********"},
      {&pic::money(), -kInf, "**********"},
      {&pic::money(), kNaN, "**********"},
      {&pic::small_count(), kNaN, "***"},
  });
}

TEST(NumericPicture, BuiltFromAnyTemplate) {
  // The width is the template's length and the places after the point set the rounding. 99.9996
  // becomes 100.000, seven characters for a picture of six, so asterisks are shown.
  const Picture three_places = Picture::numeric("##.###", false);
  const Picture wide = Picture::numeric("###,###,###,###", false);
  EXPECT_EQ(three_places.decimals(), 3);
  expect_formats({
      {&three_places, 1.2345, " 1.235"},
      {&three_places, 0, " 0.000"},
      {&three_places, 99.9996, "******"},
      {&wide, 123456789012.0, "123,456,789,012"},
      {&wide, 1234567, "      1,234,567"},
  });
}

// Whole numbers at every magnitude a double holds exactly, and past it, on both sides of
// the sign, with and without decimals: the digits are the integer's own.
TEST(NumericPicture, WholeNumbersAtEveryMagnitude) {
  // Nineteen digit places hold the largest number tried, 3 * 10^18, without grouping, so the
  // expected text can be built from std::to_string alone.
  const Picture wide = Picture::numeric("###################", false);
  const Picture cents = Picture::numeric("###################.##", true);
  std::uint64_t power = 1;
  for (int k = 0; k <= 18; ++k, power *= 10) {
    for (const std::uint64_t n : {power - 1, power, power + 1, 3 * power}) {
      // Zero, which comes from power - 1 in the first round, is left out because the cents picture
      // shows it as blanks rather than as 0.00.
      if (n == 0 || n >= 10000000000000000000ULL) continue;
      const auto value = static_cast<double>(n);
      // The digits of the double itself: past 2^53 it is not always n.
      const std::string digits = std::to_string(static_cast<std::uint64_t>(value));
      const std::string shown = spaces(19 - static_cast<int>(digits.size())) + digits;
      EXPECT_EQ(wide.format(value), shown) << n;
      EXPECT_EQ(wide.format(-value), shown) << n;
      // Both pictures have 19 places before the point, so the same padded digits serve for each of
      // them.
      EXPECT_EQ(cents.format(value), shown + ".00") << n;
    }
  }
  expect_formats({
      {&wide, -0.0, spaces(18) + "0"},
      {&cents, -0.0, spaces(22)},
      {&pic::item_number(), -0.0, "    "},
      {&pic::item_number(), -7, "   7"},
      {&pic::money(), -3, "      3.00"},
      {&pic::money(), 999999, "999,999.00"},
  });
}

TEST(PatternPicture, Display) {
  // A pattern puts the number's digits into its places from the right and fills the places in
  // front with zeros: 5551234 becomes (000)555-1234. Fractions are cut off, not rounded, so 0.9
  // counts as zero and is blank, while this copy without blanking shows zeros.
  const Picture phone_no_blank = Picture::pattern("(###)###-####", false);
  expect_formats({
      {&pic::telephone(), 2125551234, "(212)555-1234"},
      {&pic::telephone(), 5551234, "(000)555-1234"},
      {&pic::telephone(), 0, spaces(13)},
      {&pic::telephone(), 0.9, spaces(13)},
      {&pic::telephone(), 5551234.99, "(000)555-1234"},  // no fraction
      {&pic::telephone(), -5551234, "(000)555-1234"},    // no sign
      {&pic::telephone(), 9999999999, "(999)999-9999"},
      {&pic::telephone(), 12125551234, "*************"},
      {&pic::telephone(), 1e300, "*************"},
      {&pic::telephone(), kNaN, "*************"},
      {&pic::telephone(), -kInf, "*************"},
      {&phone_no_blank, 0, "(000)000-0000"},
      {&pic::zip(), 123456789, "12345-6789"},
      {&pic::zip(), 123450000, "12345-0000"},
      {&pic::zip(), 1, "00000-0001"},
      {&pic::zip(), 0, spaces(10)},
  });
}

TEST(DatePicture, Display) {
  // Day 4 is 1/01/1801 and day 109211 is 12/31/2099. Values outside that range, fractions and
  // non-finite values show the bare separators. The blank variant differs only at 0: a 3, which is
  // no date either, still shows the separators there.
  expect_formats({
      {&pic::short_date(), 70194, " 3/05/93"},
      {&pic::short_date(), day(1999, 12, 31), "12/31/99"},
      {&pic::short_date(), 72687, " 1/01/00"},
      {&pic::short_date(), 4, " 1/01/01"},
      {&pic::short_date(), 109211, "12/31/99"},
      {&pic::short_date(), 0, "  /  /  "},
      {&pic::short_date(), 3, "  /  /  "},
      {&pic::short_date(), 109212, "  /  /  "},
      {&pic::short_date(), -70194, "  /  /  "},
      {&pic::short_date(), 70194.5, "  /  /  "},
      {&pic::short_date(), kNaN, "  /  /  "},
      {&pic::short_date(), kInf, "  /  /  "},
      {&pic::short_date(), 1e300, "  /  /  "},
      {&pic::short_date_blank(), 0, spaces(8)},
      {&pic::short_date_blank(), 70135, " 1/05/93"},
      {&pic::short_date_blank(), 3, "  /  /  "},
      {&pic::medium_date(), 70194, "MAR  5,1993"},
      {&pic::medium_date(), day(1999, 12, 31), "DEC 31,1999"},
      {&pic::medium_date(), day(2000, 2, 29), "FEB 29,2000"},
      {&pic::medium_date(), 0, "      ,    "},
      {&pic::long_date(), 70194, padded("March 5, 1993", 21)},
      {&pic::long_date(), day(1993, 9, 30), padded("September 30, 1993", 21)},
      {&pic::long_date(), day(1993, 5, 1), padded("May 1, 1993", 21)},
      {&pic::long_date(), 0, spaces(21)},
      {&pic::long_date(), kNaN, spaces(21)},
  });
}

TEST(TimePicture, Display) {
  // Times count hundredths of a second from 1, leaving 0 to mean no time. 9:05:03 is 32703
  // seconds, so its value is 32703 * 100 + 1 = 3270301. Values 1 to 100 are the first second of
  // the day and show as 24:00:00; 101 starts the next second.
  expect_formats({
      {&pic::clock(), clock_value(9, 5, 3), " 9:05:03"},
      {&pic::clock(), clock_value(13, 45, 0), "13:45:00"},
      {&pic::clock(), clock_value(13, 45, 0) + 99, "13:45:00"},
      {&pic::clock(), 1, "24:00:00"},
      {&pic::clock(), 100, "24:00:00"},
      {&pic::clock(), 101, " 0:00:01"},
      {&pic::clock(), clock_value(0, 1, 0), " 0:01:00"},
      {&pic::clock(), 8640000, "23:59:59"},
      {&pic::clock(), 0, "  :  :  "},
      {&pic::clock(), 8640001, "  :  :  "},
      {&pic::clock(), -5, "  :  :  "},
      {&pic::clock(), kNaN, "  :  :  "},
  });
}

TEST(TextPicture, CutOrPadded) {
  const Picture six = Picture::text(6);
  EXPECT_EQ(six.format_text("abc"), "abc   ");
  EXPECT_EQ(six.format_text("abcdefgh"), "abcdef");
  EXPECT_EQ(six.format_text(""), spaces(6));
  // A number in a text picture is written from the left edge, not right-aligned as in a numeric
  // picture, and reading it back skips the blanks on both sides.
  EXPECT_EQ(six.format(42), "42    ");
  EXPECT_EQ(six.value_of("  42  "), 42);
}

struct ReadCase {
  const Picture* picture;
  std::string shown;
  double value;
};

// Read in 2026 (two-digit years 1947..2046).
void expect_reads(std::initializer_list<ReadCase> cases) {
  // The second argument here is this year, not a current value, so these cases test the reading
  // rules alone.
  for (const ReadCase& c : cases) {
    EXPECT_EQ(c.picture->value_of(c.shown, 2026), c.value) << "'" << c.shown << "'";
  }
}

TEST(NumericPicture, ReadBack) {
  // Blanks count as 0 only between digits: "1 2" followed by blanks is 102, but "12" followed by
  // blanks stays 12. In "   ,  1. 5" the blank after the point holds a place, which gives 1.05. An
  // opening bracket or a minus on either side makes the value negative, and asterisks read as 0.
  expect_reads({
      {&pic::money(), "  1,234.50", 1234.5},
      {&pic::money(), "999,999.99", 999999.99},
      {&pic::money(), "      0.50", 0.5},
      {&pic::money(), spaces(10), 0},
      {&pic::money(), "**********", 0},
      {&pic::money(), "( 1,234.50", -1234.5},
      {&pic::money(), "  1,234.5-", -1234.5},
      {&pic::money(), "-     0.50", -0.5},
      {&pic::money(), "12", 12},  // typed from the left edge
      {&pic::money(), "12.5", 12.5},
      {&pic::money(), "12        ", 12},
      {&pic::money(), "1 2       ", 102},  // a blank between digits is 0
      {&pic::money(), "   ,  1. 5", 1.05},
      {&pic::money(), "1,234", 1234},
      {&pic::small_count(), "  0", 0},
      {&pic::small_count(), "255", 255},
      {&pic::item_number(), "  42", 42},
      {&pic::item_number(), "    ", 0},
      {&pic::record_count(), "1,234", 1234},
      {&pic::record_count(), "   12", 12},
      {&pic::memory(), "1,234,567", 1234567},
  });
}

TEST(PatternPicture, ReadBack) {
  // Here each place counts by its position, so a blank, a letter or a missing character is a 0 at
  // that place. "12345" is therefore 123450000, unlike in a numeric picture, and "1234A-12x4" is
  // 123401204.
  expect_reads({
      {&pic::telephone(), "(212)555-1234", 2125551234},
      {&pic::telephone(), "(000)555-1234", 5551234},
      {&pic::telephone(), "(   )555-1234", 5551234},
      {&pic::telephone(), "(212)555-    ", 2125550000},
      {&pic::telephone(), spaces(13), 0},
      {&pic::telephone(), "*************", 0},
      {&pic::zip(), "12345-6789", 123456789},
      {&pic::zip(), "12345-    ", 123450000},
      {&pic::zip(), "12345", 123450000},
      {&pic::zip(), "", 0},
      {&pic::zip(), "1234A-12x4", 123401204},
      {&pic::zip(), "12345-67890000", 123456789},  // past the picture: ignored
  });
}

TEST(DatePicture, ReadBack) {
  // A year of four digits is taken as it stands, even where it runs past the picture's eight
  // characters. Impossible days, years outside 1801 to 2099, a missing year and a month too long
  // for an integer all read as 0, which means no date.
  expect_reads({
      {&pic::short_date(), " 3/05/93", 70194},
      {&pic::short_date(), "01/05/93", 70135},
      {&pic::short_date(), "12/31/99", day(1999, 12, 31)},
      {&pic::short_date(), " 1/01/00", day(2000, 1, 1)},
      {&pic::short_date(), " 2/29/2000", day(2000, 2, 29)},
      {&pic::short_date(), " 2/29/1900", 0},  // 1900 is not a leap year
      {&pic::short_date(), " 2/28/1900", day(1900, 2, 28)},
      {&pic::short_date(), "13/01/93", 0},
      {&pic::short_date(), " 0/01/93", 0},
      {&pic::short_date(), " 4/31/93", 0},
      {&pic::short_date(), "12/31/1800", 0},
      {&pic::short_date(), " 1/01/2100", 0},
      {&pic::short_date(), " 1/01/1801", 4},
      {&pic::short_date(), "  /  /  ", 0},
      {&pic::short_date(), " 1/05/  ", 0},
      {&pic::short_date(), "99999999999/1/1", 0},
      {&pic::short_date_blank(), spaces(8), 0},
      {&pic::medium_date(), "MAR  5,1993", 70194},
      {&pic::medium_date(), "dec 31,1999", day(1999, 12, 31)},
      {&pic::medium_date(), "XYZ  5,1993", 0},
      {&pic::long_date(), "September 30, 1993", day(1993, 9, 30)},
      {&pic::long_date(), spaces(21), 0},
  });
}

TEST(DatePicture, TypedDigitsStoreAndShow) {
  const double stored = pic::short_date_blank().value_of("01/05/93", 2026);
  EXPECT_EQ(stored, 70135);
  EXPECT_EQ(pic::short_date_blank().format(stored), " 1/05/93");
}

TEST(TimePicture, ReadBack) {
  // Missing minutes and seconds count as 0 once there is an hour, but a clock with no digits is no
  // time. 24:00:00 reads as 1, the value that shows that way.
  expect_reads({
      {&pic::clock(), " 9:05:03", clock_value(9, 5, 3)},
      {&pic::clock(), "23:59:59", clock_value(23, 59, 59)},
      {&pic::clock(), "24:00:00", 1},
      {&pic::clock(), " 0:00:01", 101},
      {&pic::clock(), " 9:  :  ", clock_value(9, 0, 0)},
      {&pic::clock(), "  :  :  ", 0},
      {&pic::clock(), "25:00:00", 0},
      {&pic::clock(), "12:60:00", 0},
  });
}

TEST(PictureText, StoresThroughThePicture) {
  // The text is read to a number and formatted again, so "12345" becomes 123450000 and comes out
  // as 12345-0000. Text that amounts to zero comes out blank.
  EXPECT_EQ(pic::zip().format_text("12345"), "12345-0000");
  EXPECT_EQ(pic::zip().format_text("12345-6789"), "12345-6789");
  EXPECT_EQ(pic::zip().format_text(""), spaces(10));
  EXPECT_EQ(pic::zip().format_text("00000-0000"), spaces(10));
  EXPECT_EQ(pic::telephone().format_text("(212)555-1234"), "(212)555-1234");
}

TEST(PictureRoundTrip, EveryDayThroughEveryDatePicture) {
  for (std::int32_t d = kFirstDay; d <= kLastDay; ++d) {
    const std::string shown = pic::short_date().format(d);
    // Two digits cannot tell 1801 from 1901, so the day itself is passed as the current value and
    // the unchanged text must return it.
    ASSERT_EQ(pic::short_date().value_of(shown, d, 2026), d) << shown;
    const int year = civil_date(d)->year;
    // Without a current value, only the years in the window of 2026 can come back from two digits.
    if (year >= 1947 && year <= 2046) {
      ASSERT_EQ(pic::short_date().value_of(shown, 2026), d) << shown;
    }
    // These two pictures show all four digits of the year, so neither a current value nor this
    // year is needed.
    ASSERT_EQ(pic::medium_date().value_of(pic::medium_date().format(d)), d);
    ASSERT_EQ(pic::long_date().value_of(pic::long_date().format(d)), d);
  }
}

TEST(PictureRoundTrip, EverySecondThroughTheClock) {
  // Starts at the second after midnight and steps by 100, which keeps to the first hundredth of
  // each second. Reading gives that hundredth back, since the clock shows none.
  for (std::int32_t v = 101; v <= kLastTime; v += 100) {
    ASSERT_EQ(pic::clock().value_of(pic::clock().format(v)), v);
  }
}

TEST(PictureRoundTrip, MoneyAndTelephone) {
  // Ends at 999,999.99, the most the money picture can show. The large step samples the range, and
  // 0 takes part as blanks that read as 0.
  for (long cents = 0; cents <= 99999999; cents += 9973) {
    const double value = static_cast<double>(cents) / 100;
    ASSERT_EQ(pic::money().value_of(pic::money().format(value)), value) << cents;
  }
  for (double phone : {2125551234.0, 5551234.0, 1.0, 9999999999.0, 1000000000.0}) {
    EXPECT_EQ(pic::telephone().value_of(pic::telephone().format(phone)), phone);
  }
}

TEST(PictureReadBack, UnchangedTextKeepsTheFieldsValue) {
  struct Case {
    const Picture* picture;
    double current;
  } cases[] = {
      {&pic::money(), -12.5},                       // shown without its sign
      {&pic::money(), 12.345},                      // more places than shown
      {&pic::item_number(), 12345},                 // shown as asterisks
      {&pic::short_date_blank(), day(2085, 3, 5)},  // two-digit years outside the window
      {&pic::short_date_blank(), day(1850, 7, 4)},
      {&pic::short_date_blank(), day(1801, 1, 1)},
      {&pic::telephone(), 12125551234},
  };
  for (const Case& c : cases) {
    // Reading the text alone would lose these values: -12.5 would return as 12.5, 12345 from its
    // asterisks as 0, and the year 2085 as 1985. Passing the current value keeps an untouched
    // field from changing.
    EXPECT_EQ(c.picture->value_of(c.picture->format(c.current), c.current, 2026), c.current)
        << c.current;
  }
}

TEST(PictureReadBack, EditedTextFollowsTheRules) {
  const Picture& date = pic::short_date_blank();
  // The window alone places an edited year, whatever the date it replaces.
  EXPECT_EQ(date.value_of("12/31/98", day(2099, 12, 31), 2026), day(1998, 12, 31));
  EXPECT_EQ(date.value_of(" 3/06/05", day(1850, 3, 5), 2026), day(2005, 3, 6));
  EXPECT_EQ(date.value_of(" 3/06/05", kNaN, 2026), day(2005, 3, 6));
  EXPECT_EQ(date.value_of(" 3/06/1999", day(2005, 3, 5), 2026), day(1999, 3, 6));
  EXPECT_EQ(date.value_of(spaces(8), day(2005, 3, 5), 2026), 0);
  // The old value shows as 12.50, so this text counts as edited and the old minus sign is not
  // carried over.
  EXPECT_EQ(pic::money().value_of("     13.50", -12.5, 2026), 13.5);
  EXPECT_EQ(pic::money().value_of("     12.50", kNaN, 2026), 12.5);
}

// A two-digit year is the one ending in those digits within the 100 years that end 20
// years after this year.
TEST(PictureReadBack, TwoDigitYearsLieInTheWindowOfThisYear) {
  // The window ends at this_year + 20 and starts 99 years before that. For 2090 it is 2011 to
  // 2110, so 11 gives 2011, while 05 gives 2105, which no date can hold and which reads as 0.
  struct Case {
    int this_year;
    const char* shown;
    double value;
  } cases[] = {
      {2026, " 1/01/00", day(2000, 1, 1)},
      {2026, "12/31/46", day(2046, 12, 31)},  // the window's last year
      {2026, " 1/01/47", day(1947, 1, 1)},    // its first
      {2026, "12/31/99", day(1999, 12, 31)},
      {2026, " 3/15/24", day(2024, 3, 15)},
      {2026, "12/21/26", day(2026, 12, 21)},
      {2026, " 2/29/00", day(2000, 2, 29)},  // 2000 is a leap year
      {2026, " 2/29/47", 0},                 // 1947 is not
      {1993, " 3/05/93", day(1993, 3, 5)},   // another clock: 1914..2013
      {1993, "12/31/13", day(2013, 12, 31)},
      {1993, " 1/01/14", day(1914, 1, 1)},
      {1993, " 2/29/00", day(2000, 2, 29)},
      {1880, " 2/29/00", 0},                  // 1900 is no leap year: 1801..1900
      {1880, " 1/01/01", day(1801, 1, 1)},    // the first day a date can hold
      {2079, "12/31/99", day(2099, 12, 31)},  // 2000..2099: the last one
      {2090, " 1/01/05", 0},                  // 2105 is past the last year
      {2090, " 1/01/11", day(2011, 1, 1)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pic::short_date_blank().value_of(c.shown, c.this_year), c.value)
        << c.shown << " in " << c.this_year;
    // Edited over any stored date, the window alone decides.
    EXPECT_EQ(pic::short_date_blank().value_of(c.shown, day(1850, 6, 1), c.this_year), c.value)
        << c.shown << " in " << c.this_year;
  }
  // Without a year to place it in, a two-digit year names no date.
  EXPECT_EQ(pic::short_date_blank().value_of(" 3/05/93"), 0);
}

TEST(PictureReadBack, OnlyASignedPictureTakesAMinus) {
  // has_sign() speaks for the template only: value_of still takes a negative amount from a money
  // text, as the reading table above shows.
  EXPECT_FALSE(pic::money().has_sign());
  EXPECT_FALSE(pic::small_count().has_sign());
  EXPECT_FALSE(pic::item_number().has_sign());
  EXPECT_TRUE(Picture::numeric("-####", false).has_sign());
  EXPECT_FALSE(pic::telephone().has_sign());  // a pattern's literals are no sign
}

}  // namespace
}  // namespace zentory::data
