// Decimal digits of a double, for the pictures, the packed decimal and the text
// conversions: all of them place decimal digits, and all of them must round the way a
// person reading the number expects.
//
// The digits are those of the shortest decimal text that reads back as the same
// double, so 1.005 rounds to 1.01 at two places although its binary value lies just
// below 1.005.
#pragma once

#include <string>
#include <string_view>

namespace zentory::data {

enum class Rounding { kHalfAwayFromZero, kTruncate };

struct DecimalForm {
  bool negative = false;
  std::string integer;   // without leading zeros; empty when the integer part is 0
  std::string fraction;  // exactly the places asked for
  bool is_zero() const;
};

// REQUIRES: value is finite, places >= 0.
DecimalForm decimal_form(double value, int places, Rounding rounding);

// The double nearest to [-]integer.fraction; both parts are decimal digits only and
// either may be empty.
double parse_decimal(bool negative, std::string_view integer, std::string_view fraction);

}  // namespace zentory::data
