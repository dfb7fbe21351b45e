/*
 * Converts between a field's variable and the characters on display. A text picture, or none at
 * all, moves characters directly or reads a leading number; other pictures format and parse
 * through the picture object. Reading a null variable gives zero or an empty text, and storing
 * into one does nothing. An entry is stored only after reads_back() accepts it.
 */
#include "screen_engine/open_screens/field_values.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <type_traits>

#include "data/calendar.h"
#include "platform/runtime/run_control.h"

namespace zentory::screen_engine::open_screens {

namespace {

using data::PictureClass;

// Gives exactly `width` characters, padded with blanks or cut on the right; a negative width
// counts as 0.
std::string fit(std::string_view text, int width) {
  std::string out(text.substr(0, static_cast<std::size_t>(std::max(width, 0))));
  out.resize(static_cast<std::size_t>(std::max(width, 0)), ' ');
  return out;
}

// An integer variable takes the nearest value it can hold, so that an entry too large
// for it (300 typed for a one-byte count) stays too large instead of wrapping round.
template <typename Int>
Int saturated(double value) {
  // NaN and infinity become 0, as converting them to an integer is undefined.
  if (!std::isfinite(value)) return 0;
  const double rounded = std::round(value);
  constexpr double lo = static_cast<double>(std::numeric_limits<Int>::min());
  constexpr double hi = static_cast<double>(std::numeric_limits<Int>::max());
  // Clamping comes before the cast, which would be undefined out of range: for a one-byte unsigned
  // variable, -5 gives 0 and 2.5 rounds to 3.
  return static_cast<Int>(std::clamp(rounded, lo, hi));
}

// A text variable or an empty variant matches neither branch and is left alone.
void store_number(const Variable& variable, double value) {
  std::visit(
      [value](auto v) {
        using T = decltype(v);
        if constexpr (std::is_same_v<T, std::int16_t*> || std::is_same_v<T, std::uint8_t*> ||
                      std::is_same_v<T, std::int32_t*>) {
          if (v != nullptr) *v = saturated<std::remove_pointer_t<T>>(value);
        } else if constexpr (std::is_same_v<T, double*>) {
          if (v != nullptr) *v = value;
        }
      },
      variable);
}

// Text to number without a picture: the number at the start of the text; blank is 0.
double number_in_text(std::string_view text) {
  // strtod needs a terminated string, which a view does not promise. "12 pcs" gives 12, and text
  // with no leading number gives 0.
  std::string s(text);
  return std::strtod(s.c_str(), nullptr);
}

std::string plain_number(double value) {
  char buffer[64];
  // Whole numbers print without point or exponent, so 12.0 shows as "12" and 0.5 as "0.5". The
  // limit keeps the cast within the range of long long; infinity and NaN take the other branch.
  if (value == std::trunc(value) && std::fabs(value) < 1e18) {
    std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(value));
  } else {
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
  }
  return buffer;
}

bool is_text_picture(const Element& e) {
  return e.picture == nullptr || e.picture->kind() == PictureClass::kText;
}

}  // namespace

std::string text_of(const Variable& variable) {
  if (const auto* t = std::get_if<TextVariable>(&variable)) {
    // The text has a fixed length and no terminator, so trailing blanks are part of the result.
    return t->data == nullptr ? std::string()
                              : std::string(t->data, static_cast<std::size_t>(t->length));
  }
  return std::string();
}

double number_of(const Element& e) {
  return std::visit(
      [&e](auto v) -> double {
        using T = decltype(v);
        if constexpr (std::is_same_v<T, TextVariable>) {
          const std::string text = text_of(e.variable);
          return is_text_picture(e) ? number_in_text(text) : e.picture->value_of(text);
        } else if constexpr (std::is_same_v<T, std::monostate>) {
          return 0.0;
        } else {
          return v == nullptr ? 0.0 : static_cast<double>(*v);
        }
      },
      e.variable);
}

std::string entry_text_of_variable(const Element& e) {
  if (is_text_picture(e)) {
    if (std::holds_alternative<TextVariable>(e.variable)) return fit(text_of(e.variable), e.width);
    if (std::holds_alternative<std::monostate>(e.variable)) return fit("", e.width);
    return fit(plain_number(number_of(e)), e.width);
  }
  return fit(e.picture->format(number_of(e)), e.width);
}

void store_text(const Variable& variable, std::string_view text) {
  if (const auto* t = std::get_if<TextVariable>(&variable)) {
    if (t->data == nullptr) return;
    const std::string fitted = fit(text, t->length);
    // Writes exactly the variable's length, blanks included, and adds no terminating null.
    std::copy(fitted.begin(), fitted.end(), t->data);
    return;
  }
  store_number(variable, number_in_text(text));
}

double entry_value(const Element& e, std::string_view shown) {
  if (is_text_picture(e)) return number_in_text(shown);
  return e.picture->value_of(shown, number_of(e), data::window_year(runtime::TODAY()));
}

// A zero value is ambiguous for dates and times: it can mean an empty field or digits that name
// nothing. Looking for a filled digit position tells the two apart; separators do not count as
// content, so a date with only its separators showing is blank.
bool reads_back(const Element& e, std::string_view shown) {
  if (is_text_picture(e)) return true;
  const PictureClass kind = e.picture->kind();
  if (kind != PictureClass::kDate && kind != PictureClass::kTime) return true;
  bool blank = true;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (e.picture->is_digit_position(static_cast<int>(i)) && shown[i] != ' ') blank = false;
  }
  return blank || entry_value(e, shown) != 0;
}

void store_entry_text(const Element& e, std::string_view shown) {
  if (is_text_picture(e)) {
    store_text(e.variable, shown);
    return;
  }
  // Checked before storing, otherwise an impossible date would overwrite the variable with zero.
  if (!reads_back(e, shown)) return;
  const double value = entry_value(e, shown);
  if (std::holds_alternative<TextVariable>(e.variable)) {
    // A picture text holds the picture's display of the value.
    store_text(e.variable, e.picture->format(value));
  } else {
    store_number(e.variable, value);
  }
}

bool entry_is_blank(const Element& e, std::string_view shown) {
  if (is_text_picture(e)) return shown.find_first_not_of(' ') == std::string_view::npos;
  return entry_value(e, shown) == 0.0;
}

std::string text_field_of_variable(const Element& e) {
  return fit(text_of(e.variable), e.height * e.width);
}

void store_text_field(const Element& e, std::string_view shown) {
  store_text(e.variable, shown);
}

}  // namespace zentory::screen_engine::open_screens
