/*
 * Checks how numbers become text of a set length, how text becomes numbers, and how doubles are
 * held to integer types. The conversions take odd input without reporting failure: text that
 * starts with no number reads as 0, a number beyond the type gives its nearest limit, and a result
 * too long for its field is cut.
 */
#include "data/conversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zentory::data {
namespace {

TEST(IntegerToText, DigitsAndALeadingMinus) {
  EXPECT_EQ(integer_to_text(0), "0");
  EXPECT_EQ(integer_to_text(42), "42");
  EXPECT_EQ(integer_to_text(-42), "-42");
  // The lowest value has no positive counterpart in 64 bits, so flipping its sign before writing
  // the digits would overflow.
  EXPECT_EQ(integer_to_text(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
}

TEST(TextToNumber, ReadsTheLeadingNumber) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"", 0},   {"      ", 0}, {"42", 42},       {"  42  ", 42},      {"-12.5", -12.5},
      {"+7", 7}, {".5", 0.5},   {"12.5.3", 12.5}, {"12abc", 12},       {"abc", 0},
      {"-", 0},  {"1,234", 1},  {"007", 7},       {"1234.50", 1234.5},
  };
  for (const Case& c : cases) EXPECT_EQ(text_to_number(c.text), c.value) << c.text;
}

TEST(NumberToText, CutOrPaddedToTheLength) {
  EXPECT_EQ(number_to_text(42, 5), "42   ");
  EXPECT_EQ(number_to_text(-0.25, 6), "-0.25 ");
  EXPECT_EQ(number_to_text(1234.5, 3), "123");
  EXPECT_EQ(number_to_text(0.1, 4), "0.1 ");
  EXPECT_EQ(number_to_text(7, 0), "");
  EXPECT_EQ(number_to_text(std::nan(""), 4).size(), 4u);
  EXPECT_EQ(number_to_text(1e300, 10).size(), 10u);
  // The padding must not disturb reading back: the blanks after 1234.5 are passed over.
  EXPECT_EQ(text_to_number(number_to_text(1234.5, 20)), 1234.5);
}

TEST(ToInteger, RoundsAndHoldsToTheRange) {
  EXPECT_EQ(to_integer<std::int16_t>(42), 42);
  EXPECT_EQ(to_integer<std::int16_t>(2.5), 3);
  // Halves go away from zero, so -2.5 gives -3 where rounding upwards would give -2.
  EXPECT_EQ(to_integer<std::int16_t>(-2.5), -3);
  EXPECT_EQ(to_integer<std::int16_t>(2.49), 2);
  EXPECT_EQ(to_integer<std::int16_t>(32767.4), 32767);
  EXPECT_EQ(to_integer<std::int16_t>(99999), 32767);
  EXPECT_EQ(to_integer<std::int16_t>(-99999), -32768);
  EXPECT_EQ(to_integer<std::uint8_t>(256), 255);
  EXPECT_EQ(to_integer<std::uint8_t>(-1), 0);
  EXPECT_EQ(to_integer<std::int32_t>(1e300), 2147483647);
  EXPECT_EQ(to_integer<std::int32_t>(-std::numeric_limits<double>::infinity()), -2147483647 - 1);
  EXPECT_EQ(to_integer<std::int32_t>(std::nan("")), 0);
  // 1e19 lies above the 64-bit limit of about 9.22e18. Converting such a double directly is
  // undefined in C++, so the limit has to be applied before the cast.
  EXPECT_EQ(to_integer<std::int64_t>(1e19), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(to_integer<std::int64_t>(-1e19), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(to_integer<std::int64_t>(9007199254740992.0), 9007199254740992);
}

TEST(TextToText, CutOrPadded) {
  EXPECT_EQ(text_to_text("abc", 5), "abc  ");
  EXPECT_EQ(text_to_text("abcdef", 3), "abc");
  EXPECT_EQ(text_to_text("abc", 0), "");
  EXPECT_EQ(text_to_text("abc", -1), "");
}

TEST(Trim, BlanksAtEitherEnd) {
  EXPECT_EQ(trim("  a b  "), "a b");
  EXPECT_EQ(trim("     "), "");
  EXPECT_EQ(trim(""), "");
  EXPECT_EQ(trim_leading("  a "), "a ");
  EXPECT_EQ(trim_trailing("  a "), "  a");
}

// Blanks at the ends of the text are dropped before it is placed. With abc in 6 the room is 3, so
// 2 blanks lead and 1 follows.
TEST(Centre, LeadingBlanksAreHalfTheRoomRoundedUp) {
  struct Case {
    const char* text;
    int length;
    const char* centred;
  } cases[] = {
      {"ab", 6, "  ab  "}, {"  ab      ", 6, "  ab  "},
      {"abc", 4, " abc"},  {"abc", 6, "  abc "},
      {"abcd", 4, "abcd"}, {"abcdef", 4, "abcd"},
      {"", 3, "   "},      {"Record will be Added", 30, "     Record will be Added     "},
  };
  for (const Case& c : cases) EXPECT_EQ(centre(c.text, c.length), c.centred) << c.text;
}

}  // namespace
}  // namespace zentory::data
