/*
 * Turns stored dates, amounts and telephone numbers into text, and reads these and whole numbers
 * back. The writers give empty text for zero. The readers trim their input, set the result to 0
 * before any check and, where 0 is allowed, take empty text as that 0; a refusal leaves the 0 in
 * place and explains itself through problem. Digits are checked by hand before conversion, so
 * std::stoi and std::stoll meet nothing they would throw on.
 */
#include "tools/exchange/csv_values.h"

#include <cmath>
#include <cstdio>

#include "data/calendar.h"
#include "data/conversions.h"
#include "data/decimal_form.h"
#include "data/picture.h"
#include "tools/exchange/exchanged_text.h"

namespace zentory::tools::exchange {
namespace {

bool all_digits(std::string_view text) {
  // Empty text counts as a failure, so a caller that allows an empty part must test for that
  // first, as read_money does with the fraction.
  if (text.empty()) return false;
  for (const char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// "1,234,567": digits in groups of three after the first, or no commas at all.
bool grouped_digits(std::string_view text, std::string* digits) {
  digits->clear();
  if (text.find(',') == std::string_view::npos) {
    if (!all_digits(text)) return false;
    *digits = text;
    return true;
  }
  std::size_t group = text.find(',');
  // The first group holds one to three digits, so ",123" and "1234,567" are both refused.
  if (group == 0 || group > 3 || !all_digits(text.substr(0, group))) return false;
  *digits = text.substr(0, group);
  // At each turn group is the index of a comma, which needs three digits after it and then another
  // comma or the end. For "1,234,567" group goes 1, 5, npos while digits grows from "1" to "1234"
  // to "1234567". A trailing comma fails because no digits follow it.
  while (group != std::string_view::npos) {
    const std::string_view rest = text.substr(group + 1);
    const std::string_view three = rest.substr(0, 3);
    if (three.size() != 3 || !all_digits(three) || (rest.size() > 3 && rest[3] != ','))
      return false;
    digits->append(three);
    group = rest.size() > 3 ? group + 4 : std::string_view::npos;
  }
  return true;
}

}  // namespace

std::optional<std::string> iso_date_text(std::int32_t day) {
  if (day == 0) return std::string();
  const auto date = data::civil_date(day);
  if (!date) return std::nullopt;
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date->year, date->month, date->day);
  return std::string(text);
}

std::string money_text(double amount) {
  if (!std::isfinite(amount)) return std::string();
  const data::DecimalForm form = data::decimal_form(amount, 2, data::Rounding::kHalfAwayFromZero);
  // Zero is tested on the rounded form, so 0.004 gives empty text and -0.004 does not become
  // "-0.00".
  if (form.is_zero()) return std::string();
  // An integer part without digits gets a "0", so that 0.5 is written as "0.50".
  return (form.negative ? "-" : "") + (form.integer.empty() ? std::string("0") : form.integer) +
         "." + form.fraction;
}

std::optional<std::string> telephone_text(double number) {
  if (number == 0) return std::string();
  // Ten digits, area code first: anything else is not a number the picture can show.
  if (!std::isfinite(number) || number < 0 || number >= 1e10 || number != std::floor(number))
    return std::nullopt;
  // Only whole numbers from 1 to 9999999999 get this far, so truncating drops nothing.
  return data::decimal_form(number, 0, data::Rounding::kTruncate).integer;
}

std::string telephone_display(double number) {
  const auto digits = telephone_text(number);
  // telephone_text does the range check here, so the picture formats only numbers that it
  // accepted.
  if (!digits || digits->empty()) return std::string();
  return data::pictures::telephone().format(number);
}

bool read_iso_date(std::string_view text, std::int32_t* day, std::string* problem) {
  text = data::trim(text);
  *day = 0;
  if (text.empty()) return true;
  // The length is tested first, which keeps the indexing after it in bounds. Only the shape is
  // judged here: "2023-13-01" passes and is left to day_number.
  const bool shaped = text.size() == 10 && text[4] == '-' && text[7] == '-' &&
                      all_digits(text.substr(0, 4)) && all_digits(text.substr(5, 2)) &&
                      all_digits(text.substr(8, 2));
  if (!shaped) {
    *problem = quoted_input(text) + " is not a date in the form YYYY-MM-DD";
    return false;
  }
  const data::CivilDate date{std::stoi(std::string(text.substr(0, 4))),
                             std::stoi(std::string(text.substr(5, 2))),
                             std::stoi(std::string(text.substr(8, 2)))};
  *day = data::day_number(date);
  // 0 means no date, so a 0 for well-shaped text is a refusal. The year then picks the message:
  // "2023-02-30" does not exist, while "1800-01-01" is out of range.
  if (*day != 0) return true;
  if (date.year < 1801 || date.year > 2099)
    *problem = quoted_input(text) + " lies outside the years 1801 to 2099 that a date can hold";
  else
    *problem = quoted_input(text) + " is not a date that exists";
  return false;
}

bool read_money(std::string_view text, double* amount, std::string* problem) {
  text = data::trim(text);
  *amount = 0;
  if (text.empty()) return true;
  // Kept with its minus sign, so that messages quote what was entered.
  const std::string_view original = text;
  const bool negative = text.front() == '-';
  if (negative) text.remove_prefix(1);
  const std::size_t point = text.find('.');
  const std::string_view integer_part = text.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  std::string integer;
  // The integer part may be empty only when there is a point: ".5" passes and leaves integer
  // empty, while a lone "-" fails. The condition below also refuses a lone ".".
  const bool integer_ok = integer_part.empty() ? point != std::string_view::npos
                                               : grouped_digits(integer_part, &integer);
  if (!integer_ok || (!fraction.empty() && !all_digits(fraction)) ||
      (point != std::string_view::npos && integer_part.empty() && fraction.empty())) {
    *problem = quoted_input(original) +
               " is not an amount: write digits with at most two decimals, "
               "for example 1234.50";
    return false;
  }
  if (fraction.size() > 2) {
    *problem = quoted_input(original) + " has more than two decimals";
    return false;
  }
  // Leading zeros are no digits; the rest must fit the picture's positions.
  const std::size_t first = integer.find_first_not_of('0');
  integer = first == std::string::npos ? std::string() : integer.substr(first);
  // A coarse limit, checked before parsing. A shorter number that is still too large, such as
  // 1234567, passes here and is caught by the picture below.
  if (integer.size() > 9) {
    *problem =
        quoted_input(original) + " has more digits than the cost field shows (999,999.99 at most)";
    return false;
  }
  const double value = data::parse_decimal(negative, integer, fraction);
  // The picture itself decides what fits: a '*' in its output is taken as overflow. The value is
  // formatted with its sign, so a minus counts too.
  if (data::pictures::money().format(value).find('*') != std::string::npos) {
    *problem =
        quoted_input(original) + " has more digits than the cost field shows (999,999.99 at most)";
    return false;
  }
  *amount = value;
  return true;
}

bool read_telephone(std::string_view text, double* number, std::string* problem) {
  text = data::trim(text);
  *number = 0;
  if (text.empty()) return true;
  if (all_digits(text) && text.size() <= 10) {
    *number = data::parse_decimal(false, text, {});
    return true;
  }
  // The picture's own form: its literals in place, digits (or blanks) at its positions.
  const data::Picture& picture = data::pictures::telephone();
  // Ten ones put a digit in every digit position, so what remains in shape is the literals to
  // compare with.
  const std::string shape = picture.format(1111111111.0);
  // Equal lengths keep shape[i] in bounds, and the loop stops at the first mismatch.
  bool shown_form = text.size() == shape.size();
  for (std::size_t i = 0; shown_form && i < text.size(); ++i) {
    const bool digit_position = picture.is_digit_position(static_cast<int>(i));
    shown_form = digit_position ? (text[i] == ' ' || (text[i] >= '0' && text[i] <= '9'))
                                : text[i] == shape[i];
  }
  if (shown_form) {
    *number = picture.value_of(text);
    return true;
  }
  *problem = quoted_input(text) +
             " is not a telephone number: write its digits, area code first, "
             "at most 10 (for example 2125551234)";
  return false;
}

bool read_whole(std::string_view text, std::int64_t lowest, std::int64_t highest,
                std::int64_t* value, std::string* problem) {
  text = data::trim(text);
  *value = 0;
  // With a lowest of 1, say, empty text goes on to the digit check and is refused there.
  if (text.empty() && lowest <= 0) return true;
  const auto range = std::to_string(lowest) + " to " + std::to_string(highest);
  if (!all_digits(text)) {
    *problem = quoted_input(text) + " is not a whole number from " + range;
    return false;
  }
  const std::size_t first = text.find_first_not_of('0');
  const std::string_view digits = first == std::string_view::npos ? "0" : text.substr(first);
  // Any 18 digits fit in 64 bits, but 19 may not, and std::stoll would throw; the length test must
  // therefore come first. Leading zeros are already gone, so they do not count towards it.
  if (digits.size() > 18 || std::stoll(std::string(digits)) < lowest ||
      std::stoll(std::string(digits)) > highest) {
    *problem = quoted_input(text) + " is not from " + range;
    return false;
  }
  *value = std::stoll(std::string(digits));
  return true;
}

}  // namespace zentory::tools::exchange
