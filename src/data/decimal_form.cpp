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

  // Shortest scientific form: "d[.ddd]e[+-]xx". Its digits are taken in place, as every
  // stored cost and every number shown passes here.
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                    std::chars_format::scientific);
  const char* e = std::find(buffer, result.ptr, 'e');
  char mantissa[32];
  long mantissa_size = 0;
  for (const char* c = buffer; c < e; ++c) {
    if (*c != '.') mantissa[mantissa_size++] = *c;
  }
  const char* exponent_text = e + 1;
  const bool exponent_negative = *exponent_text == '-';
  if (*exponent_text == '-' || *exponent_text == '+') ++exponent_text;
  long exponent = 0;
  std::from_chars(exponent_text, result.ptr, exponent);
  if (exponent_negative) exponent = -exponent;

  // Mantissa digit k has the place value 10^(exponent - k).
  auto digit_at = [&](long k) { return k >= 0 && k < mantissa_size ? mantissa[k] : '0'; };
  const std::size_t integer_count = exponent >= 0 ? static_cast<std::size_t>(exponent) + 1 : 0;
  // Integer digits then `places` fraction digits.
  std::string digits(integer_count + static_cast<std::size_t>(places), '0');
  for (std::size_t i = 0; i < digits.size(); ++i) {
    const long k = i < integer_count ? static_cast<long>(i)
                                     : exponent + static_cast<long>(i - integer_count) + 1;
    digits[i] = digit_at(k);
  }

  bool carry = false;
  if (rounding == Rounding::kHalfAwayFromZero && digit_at(exponent + places + 1) >= '5') {
    carry = digits.empty() ? true : increment(digits);
  }
  const std::size_t first = digits.find_first_not_of('0');
  const std::size_t leading = std::min(first, integer_count);
  if (carry) form.integer += '1';
  if (carry || leading < integer_count)
    form.integer.append(digits, carry ? 0 : leading, integer_count - (carry ? 0 : leading));
  form.fraction.assign(digits, integer_count, std::string::npos);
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
