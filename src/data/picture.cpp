#include "data/picture.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "data/calendar.h"
#include "data/conversions.h"
#include "data/decimal_form.h"

namespace zentory::data {
namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Below this every whole double is an integer of its own, whose digits are those of the
// shortest form too.
constexpr double kExactWholeLimit = 1e15;

}  // namespace

Picture Picture::from_cells(PictureClass kind, std::string_view tmpl, bool blank_when_zero) {
  Picture p;
  p.kind_ = kind;
  p.template_ = std::string(tmpl);
  p.length_ = static_cast<int>(tmpl.size());
  p.blank_when_zero_ = blank_when_zero;
  p.cells_.reserve(tmpl.size());
  for (char c : tmpl) {
    Cell cell;
    cell.literal = c;
    if (c == '#') {
      cell.kind = CellKind::kDigit;
    } else if (kind == PictureClass::kNumeric && c == ',') {
      cell.kind = CellKind::kComma;
    } else if (kind == PictureClass::kNumeric && c == '.' &&
               std::none_of(p.cells_.begin(), p.cells_.end(),
                            [](const Cell& x) { return x.kind == CellKind::kPoint; })) {
      cell.kind = CellKind::kPoint;
    } else if (kind == PictureClass::kDate && (c == 'd' || c == 'y')) {
      cell.kind = CellKind::kDigit;
    } else if (kind == PictureClass::kDate && c == 'm') {
      cell.kind = CellKind::kMonthName;
    }
    p.cells_.push_back(cell);
  }
  return p;
}

Picture Picture::numeric(std::string_view tmpl, bool blank_when_zero) {
  Picture p = from_cells(PictureClass::kNumeric, tmpl, blank_when_zero);
  bool in_fraction = false;
  Cell* last_integer_digit = nullptr;
  for (Cell& cell : p.cells_) {
    if (cell.kind == CellKind::kPoint) in_fraction = true;
    if (cell.kind != CellKind::kDigit) continue;
    if (in_fraction) {
      ++p.decimals_;
    } else {
      ++p.integer_positions_;
      cell.leading_blank = true;
      last_integer_digit = &cell;
    }
  }
  // The units position always shows its digit, so zero is "0" and 0.5 is "0.50".
  if (last_integer_digit != nullptr) last_integer_digit->leading_blank = false;
  return p;
}

Picture Picture::pattern(std::string_view tmpl, bool blank_when_zero) {
  return from_cells(PictureClass::kPattern, tmpl, blank_when_zero);
}

Picture Picture::text(int length) {
  Picture p;
  p.kind_ = PictureClass::kText;
  p.length_ = std::max(length, 0);
  p.template_ = std::string(static_cast<std::size_t>(p.length_), 'X');
  return p;
}

bool Picture::is_digit_position(int index) const {
  return index >= 0 && index < static_cast<int>(cells_.size()) &&
         cells_[static_cast<std::size_t>(index)].kind == CellKind::kDigit;
}

std::string Picture::blank_template() const {
  std::string out(static_cast<std::size_t>(length_), ' ');
  for (std::size_t i = 0; i < cells_.size(); ++i) {
    const Cell& cell = cells_[i];
    if (cell.kind != CellKind::kDigit && cell.kind != CellKind::kMonthName) out[i] = cell.literal;
  }
  return out;
}

std::string Picture::overflow() const {
  return std::string(static_cast<std::size_t>(length_), '*');
}

std::string Picture::format(double value) const {
  switch (kind_) {
    case PictureClass::kNumeric:
      return format_numeric(value);
    case PictureClass::kPattern:
      return format_pattern(value);
    case PictureClass::kDate:
      return format_date(value);
    case PictureClass::kTime:
      return format_time(value);
    case PictureClass::kText:
      break;
  }
  return number_to_text(value, length_);
}

void Picture::format_to(double value, std::span<char> out) const {
  assert(out.size() == static_cast<std::size_t>(length_));
  if (kind_ == PictureClass::kNumeric) return place_numeric(value, out.data());
  if (kind_ == PictureClass::kDate && date_format_ == 1) return place_short_date(value, out.data());
  const std::string text = format(value);
  std::copy_n(text.data(), out.size(), out.data());
}

std::string Picture::format_text(std::string_view text) const {
  if (kind_ == PictureClass::kText) return text_to_text(text, length_);
  return format(value_of(text));
}

double Picture::value_of(std::string_view shown) const {
  return value_of(shown, 0);
}

double Picture::value_of(std::string_view shown, int this_year) const {
  switch (kind_) {
    case PictureClass::kNumeric:
      return numeric_value(shown);
    case PictureClass::kPattern:
      return pattern_value(shown);
    case PictureClass::kDate:
      return date_value(shown, this_year);
    case PictureClass::kTime:
      return time_value_of(shown);
    case PictureClass::kText:
      break;
  }
  return text_to_number(shown);
}

double Picture::value_of(std::string_view shown, double current, int this_year) const {
  if (std::isfinite(current) && text_to_text(shown, length_) == format(current)) return current;
  return value_of(shown, this_year);
}

bool Picture::has_sign() const {
  return kind_ == PictureClass::kNumeric && template_.find_first_of("-(") != std::string::npos;
}

// Numeric display:
//  1. Round to the picture's decimals, halves away from zero.
//  2. Zero under blank-when-zero shows blanks; an integer part wider than the integer
//     positions (or a value that is no number) shows asterisks.
//  3. Place the digits right-aligned; left of the first significant integer digit,
//     every marked digit position, grouping comma and literal shows a blank.
//  4. There is no sign position: a negative value shows its digits alone.
std::string Picture::format_numeric(double value) const {
  std::string out(static_cast<std::size_t>(length_), ' ');
  place_numeric(value, out.data());
  return out;
}

void Picture::place_numeric(double value, char* out) const {
  if (!std::isfinite(value)) {
    std::fill_n(out, length_, '*');
    return;
  }
  // Whole numbers (item numbers, counts, page numbers: nearly everything a listing
  // shows) need no rounding and take their digits straight from the integer; the rest
  // go the general way.
  const double magnitude = std::fabs(value);
  if (magnitude < kExactWholeLimit && magnitude == std::trunc(magnitude)) {
    char digits[20];
    const auto n = static_cast<std::uint64_t>(magnitude);
    char* end = n == 0 ? digits : std::to_chars(digits, digits + sizeof digits, n).ptr;
    place_digits(std::string_view(digits, static_cast<std::size_t>(end - digits)), {}, out);
    return;
  }
  const DecimalForm form = decimal_form(value, decimals_, Rounding::kHalfAwayFromZero);
  place_digits(form.integer, form.fraction, out);
}

void Picture::place_digits(std::string_view integer, std::string_view fraction, char* out) const {
  const bool zero = integer.empty() && fraction.find_first_not_of('0') == std::string_view::npos;
  if (blank_when_zero_ && zero) {
    std::fill_n(out, length_, ' ');
    return;
  }
  const auto width = static_cast<std::size_t>(integer_positions_);
  if (integer.size() > width) {
    std::fill_n(out, length_, '*');
    return;
  }
  const std::size_t leading_zeros = width - integer.size();
  std::size_t next_integer = 0;
  std::size_t next_fraction = 0;
  bool in_fraction = false;
  bool significant = false;
  for (std::size_t i = 0; i < cells_.size(); ++i) {
    const Cell& cell = cells_[i];
    switch (cell.kind) {
      case CellKind::kPoint:
        in_fraction = true;
        out[i] = '.';
        break;
      case CellKind::kDigit:
        if (in_fraction) {
          out[i] = next_fraction < fraction.size() ? fraction[next_fraction] : '0';
          ++next_fraction;
        } else {
          const char digit =
              next_integer < leading_zeros ? '0' : integer[next_integer - leading_zeros];
          ++next_integer;
          if (digit != '0' || !cell.leading_blank) significant = true;
          out[i] = significant ? digit : ' ';
        }
        break;
      case CellKind::kComma:
      case CellKind::kLiteral:
      case CellKind::kMonthName:
        out[i] = in_fraction || significant ? cell.literal : ' ';
        break;
    }
  }
}

// Pattern display: the integer digits, right-aligned and zero-filled on the digit
// positions; literals stay. Too many digits show asterisks; no digit 1..9 under
// blank-when-zero shows blanks.
std::string Picture::format_pattern(double value) const {
  if (!std::isfinite(value)) return overflow();
  const std::string digits = decimal_form(value, 0, Rounding::kTruncate).integer;
  const auto positions = static_cast<std::size_t>(std::count_if(
      cells_.begin(), cells_.end(), [](const Cell& c) { return c.kind == CellKind::kDigit; }));
  if (digits.size() > positions) return overflow();
  if (blank_when_zero_ && digits.empty())
    return std::string(static_cast<std::size_t>(length_), ' ');

  const std::string filled = std::string(positions - digits.size(), '0') + digits;
  std::string out = template_;
  std::size_t next = 0;
  for (std::size_t i = 0; i < cells_.size(); ++i) {
    if (cells_[i].kind == CellKind::kDigit) out[i] = filled[next++];
  }
  return out;
}

// Numeric read-back: "-" or "(" anywhere makes the value negative; the first "." splits
// the integer digits from the decimals; commas and other literals are ignored. A blank
// at a digit position counts as 0 when a digit follows it in its part (so " 5" after
// the point is .05); blanks after the last digit are no digits at all, so a number
// typed from the left edge of the field means what it says.
double Picture::numeric_value(std::string_view shown) const {
  const bool negative = shown.find_first_of("-(") != std::string_view::npos;
  std::string integer;
  std::string fraction;
  std::string* part = &integer;
  std::size_t holes = 0;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const char c = shown[i];
    if (c == '.' && part == &integer) {
      part = &fraction;
      holes = 0;
    } else if (is_digit(c)) {
      part->append(holes, '0');
      holes = 0;
      *part += c;
    } else if (c == ' ' && (!part->empty() || part == &fraction) &&
               is_digit_position(static_cast<int>(i))) {
      ++holes;
    }
  }
  return parse_decimal(negative, integer, fraction);
}

// Pattern read-back: the characters at the digit positions, left to right, are the
// number's digits; anything else there (a blank, a position past the end of a short
// text) counts as 0.
double Picture::pattern_value(std::string_view shown) const {
  std::string digits;
  for (std::size_t i = 0; i < cells_.size(); ++i) {
    if (cells_[i].kind != CellKind::kDigit) continue;
    const char c = i < shown.size() ? shown[i] : ' ';
    digits += is_digit(c) ? c : '0';
  }
  return parse_decimal(false, digits, {});
}

namespace pictures {

const Picture& small_count() {
  static const Picture p = Picture::numeric("###", false);
  return p;
}
const Picture& item_number() {
  static const Picture p = Picture::numeric("####", true);
  return p;
}
const Picture& record_count() {
  static const Picture p = Picture::numeric("#,###", false);
  return p;
}
const Picture& memory() {
  static const Picture p = Picture::numeric("#,###,###", true);
  return p;
}
const Picture& money() {
  static const Picture p = Picture::numeric("###,###.##", true);
  return p;
}
const Picture& short_date() {
  static const Picture p = Picture::date(1, false);
  return p;
}
const Picture& short_date_blank() {
  static const Picture p = Picture::date(1, true);
  return p;
}
const Picture& medium_date() {
  static const Picture p = Picture::date(3, false);
  return p;
}
const Picture& long_date() {
  static const Picture p = Picture::date(4, false);
  return p;
}
const Picture& clock() {
  static const Picture p = Picture::time();
  return p;
}
const Picture& telephone() {
  static const Picture p = Picture::pattern("(###)###-####", true);
  return p;
}
const Picture& zip() {
  static const Picture p = Picture::pattern("#####-####", true);
  return p;
}

}  // namespace pictures
}  // namespace zentory::data
