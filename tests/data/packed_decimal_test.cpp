/*
 * Pins the byte layout of packed decimal fields in both directions. A field is a sign half-byte
 * followed by one half-byte for each digit, with a 0 at the end when that makes an odd count.
 * Encoding is checked against literal bytes, decoding against literal values, and the two together
 * by round trips. Random fields are also compared with parse_decimal reading the same digits as
 * text, so both ways of reading a number must agree to the last bit.
 */
#include "data/packed_decimal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/decimal_form.h"

namespace zentory::data {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The buffer starts as 0xAA, so a byte that encode_packed leaves unwritten shows up in the
// comparison instead of passing as a zero.
Bytes encode(double value, int digits = 7, int decimals = 2) {
  Bytes out(static_cast<std::size_t>(packed_size(digits, decimals)), 0xAA);
  encode_packed(value, digits, decimals, out);
  return out;
}

TEST(PackedDecimal, Sizes) {
  // One sign half-byte and nine digits make ten half-bytes, which is five bytes.
  EXPECT_EQ(packed_size(7, 2), 5);
  EXPECT_EQ(packed_size(6, 2), 5);  // odd count of half-bytes: a trailing 0
  EXPECT_EQ(packed_size(1, 0), 1);
}

TEST(PackedDecimal, EncodesCost) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    double value;
    Bytes bytes;
  } cases[] = {
      {1234.50, {0x00, 0x00, 0x12, 0x34, 0x50}},
      {-1234.50, {0x80, 0x00, 0x12, 0x34, 0x50}},
      {0, {0x00, 0x00, 0x00, 0x00, 0x00}},
      {-0.0, {0x00, 0x00, 0x00, 0x00, 0x00}},
      {-0.004, {0x00, 0x00, 0x00, 0x00, 0x00}},
      {0.005, {0x00, 0x00, 0x00, 0x00, 0x01}},  // halves away from zero
      {-0.005, {0x80, 0x00, 0x00, 0x00, 0x01}},
      {1.005, {0x00, 0x00, 0x00, 0x01, 0x01}},  // as written, not as stored in binary
      {2.675, {0x00, 0x00, 0x00, 0x02, 0x68}},
      {9999999.99, {0x09, 0x99, 0x99, 0x99, 0x99}},
      {9999999.995, {0x09, 0x99, 0x99, 0x99, 0x99}},  // rounds over: largest that fits
      {10000000.0, {0x09, 0x99, 0x99, 0x99, 0x99}},
      {-12345678.0, {0x89, 0x99, 0x99, 0x99, 0x99}},
      {1e300, {0x09, 0x99, 0x99, 0x99, 0x99}},
      {kInf, {0x09, 0x99, 0x99, 0x99, 0x99}},
      {-kInf, {0x89, 0x99, 0x99, 0x99, 0x99}},
      {std::nan(""), {0x00, 0x00, 0x00, 0x00, 0x00}},
      {1e-300, {0x00, 0x00, 0x00, 0x00, 0x00}},
  };
  for (const Case& c : cases) EXPECT_EQ(encode(c.value), c.bytes) << c.value;
}

TEST(PackedDecimal, OddHalfByteCountEndsInZero) {
  EXPECT_EQ(encode(123456.78, 6, 2), (Bytes{0x01, 0x23, 0x45, 0x67, 0x80}));
  // The half-bytes are sign 8, digits 0 and 5, then the filling 0, which gives 80 50.
  EXPECT_EQ(encode(-5, 2, 0), (Bytes{0x80, 0x50}));
}

TEST(PackedDecimal, Decodes) {
  struct Case {
    Bytes bytes;
    double value;
  } cases[] = {
      {{0x00, 0x00, 0x12, 0x34, 0x50}, 1234.5},
      {{0x80, 0x00, 0x12, 0x34, 0x50}, -1234.5},
      {{0x80, 0x00, 0x00, 0x00, 0x00}, 0.0},
      {{0x0F, 0xFF, 0xFF, 0xFF, 0xFF}, 9999999.99},  // damaged half-bytes read as 9
      {{0x00, 0x00, 0x00, 0x00}, 0.0},               // short field: missing bytes are 0
  };
  for (const Case& c : cases) EXPECT_EQ(decode_packed(c.bytes, 7, 2), c.value);
  // -0.0 compares equal to 0.0, so the table above cannot tell them apart; only the sign bit shows
  // that a negative zero field decodes to plain zero.
  EXPECT_FALSE(std::signbit(decode_packed(Bytes{0x80, 0, 0, 0, 0}, 7, 2)));
}

TEST(PackedDecimal, EveryCentRoundTrips) {
  // The step of 7 shares no factor with 10, so the last digits take every value while the loop
  // stays short. Dividing by 100 gives the double nearest to the decimal, which is why exact
  // equality can be asked for.
  for (long cents = -2000000; cents <= 2000000; cents += 7) {
    const double value = static_cast<double>(cents) / 100;
    ASSERT_EQ(decode_packed(encode(value), 7, 2), value) << cents;
  }
  for (double value : {9999999.99, -9999999.99, 0.01, 123456.7}) {
    EXPECT_EQ(decode_packed(encode(value), 7, 2), value);
  }
}

// Any digits, at any split, read as the nearest double to the decimal they spell, the
// value reading the same digits as text gives; also past the fifteen digits a double
// holds whole.
TEST(PackedDecimal, DecodesToTheNearestDouble) {
  std::mt19937_64 random(7);
  // Odd and even digit counts, short and long.
  constexpr std::pair<int, int> kSplits[] = {{7, 2}, {2, 7}, {0, 9}, {9, 0},  {13, 2}, {9, 6},
                                             {6, 2}, {4, 0}, {1, 0}, {12, 8}, {17, 0}};
  for (const auto& [digits, decimals] : kSplits) {
    Bytes field(static_cast<std::size_t>(packed_size(digits, decimals)));
    for (int round = 0; round < 2000; ++round) {
      // Random bytes also bring half-bytes above 9, set sign bits and a filling half-byte that is
      // not 0, none of which may upset the result.
      for (auto& byte : field) byte = static_cast<std::uint8_t>(random());
      std::string text;
      for (int i = 1; i <= digits + decimals; ++i) {
        // Half-byte 0 is the sign, so digit i lies in byte i / 2, in the high half when i is even.
        // Digit 3, for example, is the low half of byte 1.
        const int nibble = i % 2 == 0 ? field[static_cast<std::size_t>(i / 2)] >> 4
                                      : field[static_cast<std::size_t>(i / 2)] & 0x0F;
        text += static_cast<char>('0' + std::min(nibble, 9));
      }
      const auto split = static_cast<std::size_t>(digits);
      const double magnitude = parse_decimal(false, std::string_view(text).substr(0, split),
                                             std::string_view(text).substr(split));
      const bool negative = (field[0] & 0x80) != 0 && magnitude != 0;
      ASSERT_EQ(decode_packed(field, digits, decimals), negative ? -magnitude : magnitude)
          << text << " at " << digits << "." << decimals;
    }
  }
}

TEST(PackedDecimal, WritesNoMoreThanItsSize) {
  // The field covers the five bytes in the middle, and the byte on each side must keep its 0xAA.
  std::array<std::uint8_t, 7> out;
  out.fill(0xAA);
  encode_packed(1234.5, 7, 2, std::span<std::uint8_t>(out).subspan(1, 5));
  EXPECT_EQ(out[0], 0xAA);
  EXPECT_EQ(out[6], 0xAA);
}

}  // namespace
}  // namespace zentory::data
