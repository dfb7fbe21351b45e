// Conversions between values without a picture (assignments between fields of
// different types, message and report line building), and the small text helpers the
// screens share.
#pragma once

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>

namespace zentory::data {

// The decimal digits, a leading "-" when negative, no padding.
std::string integer_to_text(std::int64_t value);

// Leading blanks are skipped, then an optional sign and the longest run of digits
// with at most one decimal point are read; anything after it is ignored. Blank text,
// or text that does not start with a number, is 0.
double text_to_number(std::string_view text);

// The shortest exact decimal form of the number (whole numbers without a point; "nan"
// and "inf" for the values that are not numbers), cut or padded to `length`.
std::string number_to_text(double value, int length);

// A number stored into an integer field: rounded halves away from zero and held to
// the type's range (NaN is 0), so that no value read from a screen can overflow it.
template <class Int>
Int to_integer(double value) {
  if (std::isnan(value)) return 0;
  const double rounded = std::round(value);
  if (rounded <= static_cast<double>(std::numeric_limits<Int>::min())) {
    return std::numeric_limits<Int>::min();
  }
  // The maximum of a 64-bit type is not a double; 2^63 is, and nothing at or above it fits.
  constexpr double kAboveMax = 2.0 * static_cast<double>(std::numeric_limits<Int>::max() / 2 + 1);
  if (rounded >= kAboveMax) return std::numeric_limits<Int>::max();
  return static_cast<Int>(rounded);
}

// Cut or padded with spaces on the right to `length` (negative counts as 0).
std::string text_to_text(std::string_view text, int length);

std::string_view trim_leading(std::string_view text);
std::string_view trim_trailing(std::string_view text);
std::string_view trim(std::string_view text);

// The trimmed text with (length - L + 1) div 2 leading blanks, L its length, padded
// with blanks to `length`; a text of `length` or more is cut.
std::string centre(std::string_view text, int length);

// The texts one after the other.
std::string joined(std::initializer_list<std::string_view> parts);

}  // namespace zentory::data
