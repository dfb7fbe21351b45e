// The forms values take in exchanged files: what is written, what is taken back, and
// what is refused because it would not come back exactly.

#include "tools/exchange/csv_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "data/calendar.h"
#include "tools/exchange/exchanged_text.h"

namespace zentory::tools {
namespace {

// Checks the conversions between stored values and their text in exchanged files, in both
// directions. The date and telephone writers return no value when the stored number has no exact
// form; the readers return whether they took the text, fill in the value and put the reason for a
// refusal in problem. Empty text reads as zero and is a success, not a refusal. Results start at
// -1, so a reader that reports success without setting the value is caught. The last two tests
// carry text between stored bytes and UTF-8.
TEST(CsvValues, DatesAreIsoOrEmptyAndReadBackExactly) {
  struct Case {
    std::int32_t day;
    const char* text;  // nullptr: no form
  };
  // Day 0 has a form, the empty text, while nullptr marks a day that has none. Both limits appear
  // with the day just past them. Day 72687 is 2000-01-01, so the leap day 59 days later is 72746.
  const std::vector<Case> cases = {
      {0, ""},
      {data::kFirstDay, "1801-01-01"},
      {data::kLastDay, "2099-12-31"},
      {70194, "1993-03-05"},
      {72687, "2000-01-01"},
      {data::day_number({2000, 2, 29}), "2000-02-29"},
      {data::kFirstDay - 1, nullptr},
      {data::kLastDay + 1, nullptr},
      {-1, nullptr},
      {std::numeric_limits<std::int32_t>::max(), nullptr},
  };
  for (const Case& c : cases) {
    const auto text = exchange::iso_date_text(c.day);
    if (c.text == nullptr) {
      EXPECT_FALSE(text.has_value()) << c.day;
      continue;
    }
    ASSERT_TRUE(text.has_value()) << c.day;
    EXPECT_EQ(*text, c.text);
    std::int32_t back = -1;
    std::string problem;
    EXPECT_TRUE(exchange::read_iso_date(*text, &back, &problem)) << problem;
    EXPECT_EQ(back, c.day);
  }
}

TEST(CsvValues, DatesThatDoNotExistOrAreNotIsoAreRefusedWithTheReason) {
  struct Case {
    const char* text;
    const char* reason;
  };
  // Three kinds of refusal: 1900 is no leap year, so its 29 February does not exist; 2100-01-01
  // exists but lies outside the years; 1993-3-5 lacks its leading zeros.
  const std::vector<Case> cases = {
      {"1900-02-29", "not a date that exists"},
      {"2001-02-29", "not a date that exists"},
      {"1993-13-01", "not a date that exists"},
      {"1993-04-31", "not a date that exists"},
      {"1993-00-10", "not a date that exists"},
      {"1800-12-31", "outside the years 1801 to 2099"},
      {"2100-01-01", "outside the years 1801 to 2099"},
      {"3/5/93", "form YYYY-MM-DD"},
      {"1993-3-5", "form YYYY-MM-DD"},
      {"19930305", "form YYYY-MM-DD"},
      {"1993-03-05T00:00", "form YYYY-MM-DD"},
  };
  for (const Case& c : cases) {
    std::int32_t day = -1;
    std::string problem;
    EXPECT_FALSE(exchange::read_iso_date(c.text, &day, &problem)) << c.text;
    EXPECT_NE(problem.find(c.reason), std::string::npos) << c.text << ": " << problem;
  }
  std::int32_t day = -1;
  std::string problem;
  // Blanks around a date are ignored, while other text after it, as in "1993-03-05T00:00", is
  // refused.
  EXPECT_TRUE(exchange::read_iso_date("  1993-03-05 ", &day, &problem));
  EXPECT_EQ(day, 70194);
}

TEST(CsvValues, MoneyHasTwoDecimalsAndFitsThePicture) {
  struct Case {
    const char* text;
    bool taken;
    double value;
  };
  // A comma must group three digits, so 1,234.50 is taken and 12,34.00 is not. One decimal or none
  // will do, three will not, and 999999.99 is the largest amount taken.
  const std::vector<Case> cases = {
      {"", true, 0},
      {"1234.50", true, 1234.5},
      {"1234.5", true, 1234.5},
      {"1234", true, 1234},
      {".99", true, 0.99},
      {"0.01", true, 0.01},
      {"1,234.50", true, 1234.5},
      {"999,999.99", true, 999999.99},
      {"-12.30", true, -12.3},
      {"007.00", true, 7},
      {"1000000.00", false, 0},
      {"999999.995", false, 0},
      {"12.345", false, 0},
      {"12,34.00", false, 0},
      {"1.2.3", false, 0},
      {"$12", false, 0},
      {"abc", false, 0},
      {"-", false, 0},
      {".", false, 0},
      {"1e3", false, 0},
  };
  for (const Case& c : cases) {
    double value = -1;
    std::string problem;
    EXPECT_EQ(exchange::read_money(c.text, &value, &problem), c.taken) << c.text << ": " << problem;
    if (c.taken) {
      EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    }
  }
  EXPECT_EQ(exchange::money_text(0), "");
  EXPECT_EQ(exchange::money_text(1234.5), "1234.50");
  EXPECT_EQ(exchange::money_text(0.5), "0.50");
  EXPECT_EQ(exchange::money_text(-3), "-3.00");
  // Writing reaches further than reading: this amount gets a text, though read_money refuses
  // amounts from 1000000.00 on.
  EXPECT_EQ(exchange::money_text(9999999.99), "9999999.99");
}

TEST(CsvValues, TelephoneIsItsDigitsOrNothing) {
  EXPECT_EQ(exchange::telephone_text(0), "");
  EXPECT_EQ(exchange::telephone_text(2125551234), "2125551234");
  EXPECT_EQ(exchange::telephone_text(5551234), "5551234");
  EXPECT_EQ(exchange::telephone_text(9999999999.0), "9999999999");
  // Numbers a double can hold that are no telephone of up to ten digits; 1e10 is the smallest
  // whole number with eleven.
  for (const double bad : {1e300, 1e10, -5.0, 1.5, std::nan(""), double{INFINITY}})
    EXPECT_FALSE(exchange::telephone_text(bad).has_value()) << bad;
  EXPECT_EQ(exchange::telephone_display(2125551234), "(212)555-1234");
  EXPECT_EQ(exchange::telephone_display(1e300), "");

  struct Case {
    const char* text;
    bool taken;
    double value;
  };
  // Leading zeros and a blank area code add nothing to the number, so 0005551234 and (   )555-1234
  // both give 5551234. Punctuation must follow the layout (212)555-1234 exactly: one blank after
  // the bracket is enough for a refusal.
  const std::vector<Case> cases = {
      {"", true, 0},
      {"2125551234", true, 2125551234},
      {"0005551234", true, 5551234},
      {"(212)555-1234", true, 2125551234},
      {"(   )555-1234", true, 5551234},
      {"12345678901", false, 0},
      {"555-1234", false, 0},
      {"(212) 555-1234", false, 0},
      {"+1 212 555 1234", false, 0},
  };
  for (const Case& c : cases) {
    double value = -1;
    std::string problem;
    EXPECT_EQ(exchange::read_telephone(c.text, &value, &problem), c.taken)
        << c.text << ": " << problem;
    if (c.taken) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

TEST(CsvValues, WholeNumbersWithinTheirRange) {
  struct Case {
    const char* text;
    bool taken;
    std::int64_t value;
  };
  // The last text is too large for 64 bits and must be refused like 255, not wrapped into the
  // range.
  const std::vector<Case> cases = {
      {"", true, 0},        {"0", true, 0},
      {"254", true, 254},   {" 12 ", true, 12},
      {"00254", true, 254}, {"255", false, 0},
      {"-1", false, 0},     {"1.0", false, 0},
      {"12a", false, 0},    {"99999999999999999999999", false, 0},
  };
  for (const Case& c : cases) {
    std::int64_t value = -1;
    std::string problem;
    EXPECT_EQ(exchange::read_whole(c.text, 0, 254, &value, &problem), c.taken) << c.text;
    if (c.taken) {
      EXPECT_EQ(value, c.value) << c.text;
    }
    if (!c.taken) {
      EXPECT_NE(problem.find("0 to 254"), std::string::npos) << problem;
    }
  }
}

TEST(ExchangedText, EveryByteSurvivesTheRoundTripAndNoControlIsWritten) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  const std::string utf8 = exchange::stored_to_utf8(all);
  for (const char c : utf8) {
    // Where char is signed, bytes from 0x80 up would compare as negative without this cast.
    const auto u = static_cast<unsigned char>(c);
    EXPECT_TRUE(u >= 0x20 && u != 0x7F) << "control byte " << int(u) << " written";
  }
  std::string back, problem;
  ASSERT_TRUE(exchange::utf8_to_stored(utf8, &back, &problem)) << problem;
  EXPECT_EQ(back, all);
}

TEST(ExchangedText, CharactersWithoutAStoredFormAreNamedWhereTheyStand) {
  struct Case {
    std::string utf8;
    const char* named;
  };
  // Positions count characters from 1, not bytes: the euro sign follows the six characters of
  // "price " and is number 7. The length 3 is given because a plain literal would end at its NUL.
  // The last three are a sequence cut short, an overlong NUL and a surrogate half, none of which
  // UTF-8 allows.
  const std::vector<Case> cases = {
      {"price \xE2\x82\xAC"
       "5",
       "\"\xE2\x82\xAC\" (U+20AC) as character 7"},
      {"a\tb", "a tab as character 2"},
      {"a\nb", "a line break"},
      {std::string("a\0b", 3), "the control character U+0000"},
      {"\xF0\x9F\x98\x80", "(U+1F600) as character 1"},
      {"ok\xC3", "not valid UTF-8"},
      {"\xC0\x80", "not valid UTF-8"},
      {"\xED\xA0\x80", "not valid UTF-8"},
  };
  for (const Case& c : cases) {
    std::string stored, problem;
    EXPECT_FALSE(exchange::utf8_to_stored(c.utf8, &stored, &problem));
    EXPECT_NE(problem.find(c.named), std::string::npos) << problem;
  }
  std::string stored, problem;
  ASSERT_TRUE(exchange::utf8_to_stored("caf\xC3\xA9 \xE2\x95\x94\xCE\xB2", &stored, &problem));
  EXPECT_EQ(stored, "caf\x82 \xC9\xE1");  // beta taken as the sharp s, as the keyboard does
}

}  // namespace
}  // namespace zentory::tools
