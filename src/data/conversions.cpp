/*
 * Small conversions between numbers and text, and the trimming, padding and centring of
 * fixed-width fields. The fixed-width results are all cut or padded by text_to_text, and a blank
 * is the space character alone, not a tab. The trim functions return views into the caller's text,
 * which must outlive them.
 */
#include "data/conversions.h"

#include <algorithm>
#include <charconv>

#include "data/decimal_form.h"

namespace zentory::data {
namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

std::string integer_to_text(std::int64_t value) {
  return std::to_string(value);
}

double text_to_number(std::string_view text) {
  text = trim_leading(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  std::size_t i = 0;
  while (i < text.size() && is_digit(text[i])) ++i;
  // May be empty, as in .5, which passes no integer digits and the fraction 5. Exponents are not
  // read: 1e5 stops at the e and is 1.
  const std::string_view integer = text.substr(0, i);
  std::string_view fraction;
  if (i < text.size() && text[i] == '.') {
    std::size_t j = i + 1;
    while (j < text.size() && is_digit(text[j])) ++j;
    fraction = text.substr(i + 1, j - i - 1);
  }
  return parse_decimal(negative, integer, fraction);
}

std::string number_to_text(double value, int length) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  // to_chars writes no terminating zero, so the length comes from result.ptr.
  return text_to_text(std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)),
                      length);
}

std::string text_to_text(std::string_view text, int length) {
  // A negative length must become 0 before the cast, which would turn it into a huge size.
  const auto n = static_cast<std::size_t>(std::max(length, 0));
  std::string out(text.substr(0, n));
  out.resize(n, ' ');
  return out;
}

std::string_view trim_leading(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  // substr would throw on npos, so text of blanks only is handled apart.
  return first == std::string_view::npos ? std::string_view{} : text.substr(first);
}

std::string_view trim_trailing(std::string_view text) {
  const std::size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view{} : text.substr(0, last + 1);
}

std::string_view trim(std::string_view text) {
  return trim_trailing(trim_leading(text));
}

std::string centre(std::string_view text, int length) {
  const std::string_view core = trim(text);
  // An odd spare blank goes to the left: 3 characters in 10 get (10 - 3 + 1) / 2 = 4 before and 3
  // after. Text longer than the field gets none, and text_to_text cuts its end.
  const int lead = std::max((length - static_cast<int>(core.size()) + 1) / 2, 0);
  return text_to_text(std::string(static_cast<std::size_t>(lead), ' ') + std::string(core), length);
}

std::string joined(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (const std::string_view part : parts) out += part;
  return out;
}

}  // namespace zentory::data
