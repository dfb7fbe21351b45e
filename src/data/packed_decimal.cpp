#include "data/packed_decimal.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "data/decimal_form.h"

namespace zentory::data {
namespace {

constexpr std::uint8_t kNegative = 0x8;

// Up to this many digits a whole number is an exact double (10^15 < 2^53), and so is
// every power of ten up to it.
constexpr int kExactDigits = 15;
constexpr std::array<double, kExactDigits + 1> kPowersOfTen = {
    1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// The two digits a byte holds as one number from 0 to 99, each half-byte above 9
// counted as 9.
constexpr std::array<std::uint8_t, 256> kDigitPairs = [] {
  std::array<std::uint8_t, 256> pairs{};
  for (int b = 0; b < 256; ++b) {
    pairs[static_cast<std::size_t>(b)] =
        static_cast<std::uint8_t>(std::min(b >> 4, 9) * 10 + std::min(b & 0x0F, 9));
  }
  return pairs;
}();

// Half-byte `index` of the field: even indexes are high halves.
void put_nibble(std::span<std::uint8_t> out, int index, std::uint8_t nibble) {
  const auto byte = static_cast<std::size_t>(index / 2);
  if (byte >= out.size()) return;
  if (index % 2 == 0) {
    // Changes only the addressed half, so the neighbour already written survives.
    out[byte] = static_cast<std::uint8_t>((out[byte] & 0x0F) | (nibble << 4));
  } else {
    out[byte] = static_cast<std::uint8_t>((out[byte] & 0xF0) | nibble);
  }
}

std::uint8_t get_nibble(std::span<const std::uint8_t> in, int index) {
  const auto byte = static_cast<std::size_t>(index / 2);
  if (byte >= in.size()) return 0;
  return index % 2 == 0 ? in[byte] >> 4 : in[byte] & 0x0F;
}

}  // namespace

void encode_packed(double value, int digits, int decimals, std::span<std::uint8_t> out) {
  digits = std::max(digits, 0);
  decimals = std::max(decimals, 0);
  const auto size = std::min(out.size(), static_cast<std::size_t>(packed_size(digits, decimals)));
  std::fill_n(out.begin(), size, std::uint8_t{0});
  if (std::isnan(value)) return;

  const int count = digits + decimals;
  if (std::isinf(value)) {
    put_nibble(out, 0, std::signbit(value) ? kNegative : 0);
    for (int i = 1; i <= count; ++i) put_nibble(out, i, 9);
    return;
  }
  const DecimalForm form = decimal_form(value, decimals, Rounding::kHalfAwayFromZero);
  put_nibble(out, 0, form.negative ? kNegative : 0);
  if (form.integer.size() > static_cast<std::size_t>(digits)) {
    for (int i = 1; i <= count; ++i) put_nibble(out, i, 9);
    return;
  }
  // The integer digits padded to `digits` with the zeros already there, then the decimals.
  int at = 1 + digits - static_cast<int>(form.integer.size());
  for (const char c : form.integer) put_nibble(out, at++, static_cast<std::uint8_t>(c - '0'));
  for (const char c : form.fraction) put_nibble(out, at++, static_cast<std::uint8_t>(c - '0'));
}

double decode_packed(std::span<const std::uint8_t> in, int digits, int decimals) {
  digits = std::max(digits, 0);
  decimals = std::max(decimals, 0);
  const bool negative = (get_nibble(in, 0) & kNegative) != 0;
  double magnitude = 0;
  if (digits + decimals <= kExactDigits) {
    // The digits as one whole number, divided by a power of ten: both are exact doubles
    // and a division rounds once, to the double nearest the decimal value, which is
    // what reading the digits as text gives. No text is made for the cost of every
    // record read.
    const int count = digits + decimals;
    std::uint64_t whole = 0;
    if (in.size() >= static_cast<std::size_t>(packed_size(digits, decimals))) {
      // A whole byte (two digits) at a time: every record read decodes its cost.
      if (count > 0) whole = kDigitPairs[in[0]] % 10;
      int done = 1;
      std::size_t byte = 1;
      for (; done + 2 <= count; done += 2) whole = whole * 100 + kDigitPairs[in[byte++]];
      if (done < count) whole = whole * 10 + kDigitPairs[in[byte]] / 10;
    } else {
      for (int i = 0; i < count; ++i) {
        whole = whole * 10 + std::min<std::uint64_t>(get_nibble(in, i + 1), 9);
      }
    }
    magnitude = static_cast<double>(whole) / kPowersOfTen[static_cast<std::size_t>(decimals)];
  } else {
    std::string all;
    for (int i = 0; i < digits + decimals; ++i) {
      all += static_cast<char>('0' + std::min<int>(get_nibble(in, i + 1), 9));
    }
    const auto split = static_cast<std::size_t>(digits);
    magnitude = parse_decimal(false, std::string_view(all).substr(0, split),
                              std::string_view(all).substr(split));
  }
  // A stored "-0" is simply zero.
  return negative && magnitude != 0 ? -magnitude : magnitude;
}

}  // namespace zentory::data
