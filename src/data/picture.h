// Display pictures: fixed-width templates that turn numbers, dates, times and texts into
// the exact characters shown on screens and printed in reports, and read those
// characters back into values.
//
// A picture is a value built from its template text; the program's pictures are the
// constants at the end of this file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zentory::data {

enum class PictureClass { kNumeric, kDate, kTime, kPattern, kText };

class Picture {
 public:
  // "#,###,###", "###,###.##": '#' digit positions, ',' grouping commas, '.' the point.
  static Picture numeric(std::string_view tmpl, bool blank_when_zero);
  // Date formats 1 (##/##/##), 3 (mmm dd,yyyy, 11 wide) and 4 (month d, yyyy, 21 wide).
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
  // Display positions (0-based) where a digit goes; empty for text pictures.
  bool is_digit_position(int index) const;

  // The displayed text, exactly length() characters. Numeric and pattern pictures take
  // the number; date pictures a day number; the time picture hundredths since
  // midnight plus 1.
  std::string format(double value) const;
  std::string format_text(std::string_view text) const;

  // The value of a displayed (or typed) text by the picture's read-back rules.
  double value_of(std::string_view shown) const;

 private:
  PictureClass kind_ = PictureClass::kText;
  int length_ = 0;
  bool blank_when_zero_ = false;
  int date_format_ = 0;
  int decimals_ = 0;
  std::string template_;
};

// The pictures the program uses.
namespace pictures {
const Picture& small_count();        // ###
const Picture& item_number();        // #### B
const Picture& record_count();       // #,###
const Picture& memory();             // #,###,### B
const Picture& money();              // ###,###.## B
const Picture& short_date();         // ##/##/##
const Picture& short_date_blank();   // ##/##/## B
const Picture& medium_date();        // mmm dd,yyyy
const Picture& long_date();          // month d, yyyy (21)
const Picture& clock();              // ##:##:##
const Picture& telephone();          // (###)###-#### B
const Picture& zip();                // #####-#### B
}  // namespace pictures

}  // namespace zentory::data
