/*
 * Turns a double into decimal digits at a chosen number of places, and digits back into a double.
 * Rounding works on the characters of the shortest decimal text, not on the binary value. A carry
 * may lengthen the integer part, so leading zeros and the sign of a zero are settled only after
 * it.
 */
#include "data/decimal_form.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace zentory::data {
namespace {

// Adds one unit in the last place of `digits`; a carry out of the top digit is
// reported so the caller can prepend it.
bool increment(std::string& digits) {
  // A 9 turns to 0 and passes the carry on: "199" becomes "200" and returns false, "99" becomes
  // "00" and returns true.
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    if (*it != '9') {
      ++*it;
      return false;
    }
    *it = '0';
  }
  return true;
}

}  // namespace

bool DecimalForm::is_zero() const {
  return integer.empty() &&
         std::all_of(fraction.begin(), fraction.end(), [](char c) { return c == '0'; });
}

DecimalForm decimal_form(double value, int places, Rounding rounding) {
  DecimalForm form;
  form.negative = std::signbit(value);
  places = std::max(places, 0);

  // Shortest scientific form: "d[.ddd]e[+-]xx".
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                    std::chars_format::scientific);
  const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
  const std::size_t e = text.find('e');
  std::string mantissa;
  for (char c : text.substr(0, e)) {
    if (c != '.') mantissa += c;
  }
  const int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());

  // Mantissa digit k has the place value 10^(exponent - k).
  auto digit_at = [&](long k) {
    // A k below 0 gives the zeros between the point and the first digit of a small value; a k past
    // the end pads.
    return k >= 0 && k < static_cast<long>(mantissa.size()) ? mantissa[static_cast<std::size_t>(k)]
                                                            : '0';
  };
  std::string digits;  // integer digits then `places` fraction digits
  for (long k = 0; k <= exponent; ++k) digits += digit_at(k);
  const std::size_t integer_count = digits.size();
  for (long j = 1; j <= places; ++j) digits += digit_at(exponent + j);

  bool carry = false;
  if (rounding == Rounding::kHalfAwayFromZero && digit_at(exponent + places + 1) >= '5') {
    // 0.5 at 0 places keeps no digits, so the carry alone makes the 1.
    carry = digits.empty() ? true : increment(digits);
  }
  form.integer = digits.substr(0, integer_count);
  form.fraction = digits.substr(integer_count);
  // 9.995 at two places: "999" became "000", so integer "0" turns into "10" beside fraction "00".
  if (carry) form.integer.insert(form.integer.begin(), '1');

  const std::size_t first = form.integer.find_first_not_of('0');
  form.integer.erase(0, first == std::string::npos ? form.integer.size() : first);
  // Tested after rounding, so -0.004 at two places is a plain zero.
  if (form.is_zero()) form.negative = false;
  return form;
}

double parse_decimal(bool negative, std::string_view integer, std::string_view fraction) {
  // The added zeros keep the text a valid number, "0.0", when both parts are empty.
  std::string text = "0";
  text += integer;
  text += '.';
  text += fraction;
  text += '0';
  double value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stores no value in this case. A nonzero integer digit means too large; otherwise
  // the fraction was too small.
  if (result.ec == std::errc::result_out_of_range) {
    const bool large = integer.find_first_not_of('0') != std::string_view::npos;
    value = large ? HUGE_VAL : 0.0;
  }
  return negative ? -value : value;
}

}  // namespace zentory::data
