// The date and time pictures: display and read-back of day numbers and times of day.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

#include "data/ascii_case.h"
#include "data/calendar.h"
#include "data/conversions.h"
#include "data/picture.h"

namespace zentory::data {
namespace {

constexpr int kLongDateWidth = 21;
constexpr std::array<std::string_view, 12> kMonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};
constexpr std::array<std::string_view, 12> kMonthAbbreviations = {
    "JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// Larger than any day, month, year or clock component, so that a long run of typed
// digits reads as an impossible value rather than overflowing.
constexpr long kTooLarge = 100000;

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
bool is_letter(char c) {
  return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

// The numbers of a text (runs of digits) and its first word (run of letters).
struct Pieces {
  std::vector<long> numbers;
  std::string word;
};

Pieces pieces_of(std::string_view text) {
  Pieces pieces;
  for (std::size_t i = 0; i < text.size();) {
    if (is_digit(text[i])) {
      long n = 0;
      for (; i < text.size() && is_digit(text[i]); ++i) {
        n = std::min(n * 10 + (text[i] - '0'), kTooLarge);
      }
      pieces.numbers.push_back(n);
    } else if (is_letter(text[i])) {
      std::string word;
      for (; i < text.size() && is_letter(text[i]); ++i) word += text[i];
      if (pieces.word.empty()) pieces.word = word;
    } else {
      ++i;
    }
  }
  return pieces;
}

long number_at(const Pieces& pieces, std::size_t index) {
  return index < pieces.numbers.size() ? pieces.numbers[index] : 0;
}

// 1..12 for a word that starts with a month's first three letters, in any case.
int month_of_word(std::string_view word) {
  if (word.size() < 3) return 0;
  const std::string start = ascii_upper(word.substr(0, 3));
  const auto* it = std::find(kMonthAbbreviations.begin(), kMonthAbbreviations.end(), start);
  return it == kMonthAbbreviations.end() ? 0
                                         : static_cast<int>(it - kMonthAbbreviations.begin()) + 1;
}

bool is_whole(double value) {
  return std::isfinite(value) && value == std::floor(value);
}

}  // namespace

Picture Picture::date(int format, bool blank_when_zero) {
  if (format == 4) {
    Picture p;
    p.kind_ = PictureClass::kDate;
    p.date_format_ = 4;
    p.length_ = kLongDateWidth;
    p.blank_when_zero_ = blank_when_zero;
    p.template_ = "month d, yyyy";
    return p;
  }
  Picture p =
      from_cells(PictureClass::kDate, format == 3 ? "mmm dd,yyyy" : "##/##/##", blank_when_zero);
  p.date_format_ = format == 3 ? 3 : 1;
  // The month's tens (format 1) or the day's tens (format 3) shows a blank for 0.
  auto first = std::find_if(p.cells_.begin(), p.cells_.end(),
                            [](const Cell& c) { return c.kind == CellKind::kDigit; });
  first->leading_blank = true;
  return p;
}

Picture Picture::time() {
  Picture p = from_cells(PictureClass::kTime, "##:##:##", false);
  p.cells_.front().leading_blank = true;
  return p;
}

// Writes numbers[k] into the k-th run of digit positions, zero-filled (the run keeps
// the low digits), and `month` into the month-name cells; a marked digit position
// holding a leading zero of its run shows a blank.
std::string Picture::place_in_runs(std::initializer_list<int> numbers,
                                   std::string_view month) const {
  std::string out = template_;
  std::size_t run = 0;
  std::size_t month_letter = 0;
  for (std::size_t i = 0; i < cells_.size();) {
    if (cells_[i].kind == CellKind::kMonthName) {
      out[i++] = month_letter < month.size() ? month[month_letter++] : ' ';
      continue;
    }
    if (cells_[i].kind != CellKind::kDigit) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < cells_.size() && cells_[end].kind == CellKind::kDigit) ++end;
    int n = run < numbers.size() ? numbers.begin()[run] : 0;
    for (std::size_t j = end; j-- > i;) {
      out[j] = static_cast<char>('0' + n % 10);
      n /= 10;
    }
    for (std::size_t j = i; j < end && out[j] == '0' && cells_[j].leading_blank; ++j) out[j] = ' ';
    ++run;
    i = end;
  }
  return out;
}

// Date display: blanks for 0 under blank-when-zero, the template with blank digit
// positions for anything that is not a day number, else month/day/year in the
// format's layout.
std::string Picture::format_date(double value) const {
  if (date_format_ == 1) {
    std::string out(static_cast<std::size_t>(length_), ' ');
    place_short_date(value, out.data());
    return out;
  }
  if (blank_when_zero_ && value == 0) return std::string(static_cast<std::size_t>(length_), ' ');
  if (!is_whole(value) || value < kFirstDay || value > kLastDay) return blank_template();
  const CivilDate date = *civil_date(static_cast<std::int32_t>(value));
  const auto month_index = static_cast<std::size_t>(date.month - 1);
  if (date_format_ == 4) {
    return text_to_text(std::string(kMonthNames[month_index]) + " " + integer_to_text(date.day) +
                            ", " + integer_to_text(date.year),
                        length_);
  }
  return place_in_runs({date.day, date.year}, kMonthAbbreviations[month_index]);
}

// ##/##/##, the month's tens blank for 0: what place_in_runs() makes of month, day and
// year, written out directly, as every line of a listing shows dates.
void Picture::place_short_date(double value, char* out) const {
  if (blank_when_zero_ && value == 0) {
    std::fill_n(out, length_, ' ');
    return;
  }
  // In the range first, so that the conversion is defined; whole when it converts back.
  const bool in_range = value >= kFirstDay && value <= kLastDay;
  const auto day_number = in_range ? static_cast<std::int32_t>(value) : 0;
  if (!in_range || day_number != value) {
    const std::string blank = blank_template();
    std::copy(blank.begin(), blank.end(), out);
    return;
  }
  const CivilDate date = *civil_date(day_number);
  const int year = date.year % 100;
  out[0] = date.month >= 10 ? '1' : ' ';
  out[1] = static_cast<char>('0' + date.month % 10);
  out[2] = template_[2];
  out[3] = static_cast<char>('0' + date.day / 10);
  out[4] = static_cast<char>('0' + date.day % 10);
  out[5] = template_[5];
  out[6] = static_cast<char>('0' + year / 10);
  out[7] = static_cast<char>('0' + year % 10);
}

// Time display: hours, minutes, seconds (no hundredths). The first second after
// midnight shows as "24:00:00"; a value outside 1..kLastTime shows blank digits.
std::string Picture::format_time(double value) const {
  if (blank_when_zero_ && value == 0) return std::string(static_cast<std::size_t>(length_), ' ');
  if (!is_whole(value) || value < 1 || value > kLastTime) return blank_template();
  const ClockTime t = *clock_time(static_cast<std::int32_t>(value));
  const bool first_second = t.hours == 0 && t.minutes == 0 && t.seconds == 0;
  return place_in_runs({first_second ? 24 : t.hours, t.minutes, t.seconds}, {});
}

// Date read-back: the numbers of the text in turn are month, day and year (with a
// month name: the name, then day and year). A year below 100 lies in the window of
// `this_year` (none when it is 0); a date that does not exist is 0.
double Picture::date_value(std::string_view shown, int this_year) const {
  const Pieces pieces = pieces_of(shown);
  long month = 0;
  long day = 0;
  long year = 0;
  if (date_format_ == 1) {
    month = number_at(pieces, 0);
    day = number_at(pieces, 1);
    year = number_at(pieces, 2);
    if (pieces.numbers.size() < 3) return 0;
  } else {
    month = month_of_word(pieces.word);
    day = number_at(pieces, 0);
    year = number_at(pieces, 1);
    if (pieces.numbers.size() < 2) return 0;
  }
  if (year < 100) {
    if (this_year == 0) return 0;
    year = year_in_window(static_cast<int>(year), this_year);
  }
  return day_number({static_cast<int>(year), static_cast<int>(month), static_cast<int>(day)});
}

// Time read-back: hours, minutes and seconds in turn, missing ones 0; "24:00:00" is
// midnight as the clock shows it; an impossible time is 0.
double Picture::time_value_of(std::string_view shown) const {
  const Pieces pieces = pieces_of(shown);
  if (pieces.numbers.empty()) return 0;
  int h = static_cast<int>(number_at(pieces, 0));
  const int m = static_cast<int>(number_at(pieces, 1));
  const int s = static_cast<int>(number_at(pieces, 2));
  if (h == 24 && m == 0 && s == 0) h = 0;
  return data::time_value({h, m, s, 0});
}

}  // namespace zentory::data
