// Display pictures: fixed-width templates that turn numbers, dates, times and texts into
// the exact characters shown on screens and printed in reports, and read those
// characters back into values.
//
// A picture is a value built from its template text: one cell per display position (a
// digit position, a literal, a grouping comma, the decimal point, or a letter of a
// month's name), some digit positions carrying the leading-blank mark. The program's
// pictures are the constants at the end of this file.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zentory::data {

enum class PictureClass { kNumeric, kDate, kTime, kPattern, kText };

class Picture {
 public:
  // "#,###,###", "###,###.##": '#' digit positions, ',' grouping commas, '.' the point;
  // any other character is a literal. Every integer digit position but the last
  // shows a blank instead of a leading zero.
  static Picture numeric(std::string_view tmpl, bool blank_when_zero);
  // Date formats 1 (##/##/##), 3 (mmm dd,yyyy, 11 wide) and 4 (month d, yyyy, 21 wide);
  // any other format number is taken as format 1.
  static Picture date(int format, bool blank_when_zero);
  // Time format 4: ##:##:## with a leading blank for the hour's tens.
  static Picture time();
  // "(###)###-####", "#####-####": every '#' shows its digit, literals stay.
  static Picture pattern(std::string_view tmpl, bool blank_when_zero);
  static Picture text(int length);

  PictureClass kind() const { return kind_; }
  int length() const { return length_; }
  bool blank_when_zero() const { return blank_when_zero_; }
  int decimals() const { return decimals_; }
  // Display positions (0-based) where a digit goes; none for text pictures and for the
  // long date, whose layout varies with the month's name.
  bool is_digit_position(int index) const;

  // The displayed text, exactly length() characters. Numeric and pattern pictures take
  // the number; date pictures a day number; the time picture hundredths since
  // midnight plus 1. Values that are not numbers never fail: numeric and pattern
  // pictures show the overflow asterisks, date and time pictures their blank template.
  std::string format(double value) const;
  // The same text written to `out`, which holds exactly length() characters. Whole
  // numbers and ##/##/## dates, which every line of a listing shows, are written
  // there directly, with no text made on the way.
  void format_to(double value, std::span<char> out) const;
  // Text pictures: the text cut or padded. Other pictures show the value the text
  // reads back as, so a picture text stores "12345" as "12345-0000".
  std::string format_text(std::string_view text) const;

  // Numeric pictures that show a sign: a "-" or "(" in the template. A field of a
  // picture without one refuses a typed minus, which its display could not show.
  bool has_sign() const;

  // The value of a displayed (or typed) text by the picture's read-back rules. A date
  // whose year reads below 100 names no date here: only the overloads that know this
  // year can place it.
  double value_of(std::string_view shown) const;
  // The same, a date's two-digit year taken in the window of `this_year`
  // (year_in_window).
  double value_of(std::string_view shown, int this_year) const;
  // The same, for a field that held `current` before it was edited. A text still
  // equal to format(current) gives `current` back, so showing and taking back a field
  // the user did not change never alters it (a negative amount, an overflow, a date
  // of 1850 all survive). An edited date reads by the window alone.
  double value_of(std::string_view shown, double current, int this_year) const;

 private:
  enum class CellKind : std::uint8_t { kDigit, kLiteral, kComma, kPoint, kMonthName };
  struct Cell {
    CellKind kind = CellKind::kLiteral;
    char literal = ' ';
    bool leading_blank = false;
  };

  static Picture from_cells(PictureClass kind, std::string_view tmpl, bool blank_when_zero);
  std::string blank_template() const;
  std::string overflow() const;
  std::string format_numeric(double value) const;
  // format_numeric() into `out` (length() characters).
  void place_numeric(double value, char* out) const;
  // Steps 2 and 3 of the numeric display for the rounded digits of a value: `integer`
  // without leading zeros, `fraction` the decimals, missing ones counting as 0.
  void place_digits(std::string_view integer, std::string_view fraction, char* out) const;
  std::string format_pattern(double value) const;
  std::string format_date(double value) const;
  // format_date() of the ##/##/## format into `out` (length() characters).
  void place_short_date(double value, char* out) const;
  std::string format_time(double value) const;
  std::string place_in_runs(std::initializer_list<int> numbers, std::string_view month) const;
  double numeric_value(std::string_view shown) const;
  double pattern_value(std::string_view shown) const;
  // this_year 0: no window, two-digit years name no date.
  double date_value(std::string_view shown, int this_year) const;
  double time_value_of(std::string_view shown) const;

  PictureClass kind_ = PictureClass::kText;
  int length_ = 0;
  bool blank_when_zero_ = false;
  int date_format_ = 0;
  int decimals_ = 0;
  int integer_positions_ = 0;
  std::string template_;
  std::vector<Cell> cells_;
};

// The pictures the program uses.
namespace pictures {
const Picture& small_count();       // ###
const Picture& item_number();       // #### B
const Picture& record_count();      // #,###
const Picture& memory();            // #,###,### B
const Picture& money();             // ###,###.## B
const Picture& short_date();        // ##/##/##
const Picture& short_date_blank();  // ##/##/## B
const Picture& medium_date();       // mmm dd,yyyy
const Picture& long_date();         // month d, yyyy (21)
const Picture& clock();             // ##:##:##
const Picture& telephone();         // (###)###-#### B
const Picture& zip();               // #####-#### B
}  // namespace pictures

}  // namespace zentory::data
