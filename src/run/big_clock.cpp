// SHOWBIGCLOCK: six big digits for the time of day.
//  1. Apply the defaults to the place and colours (row 23, column 57, light grey on
//     black for what is missing or out of range).
//  2. Format the time of day with the clock picture (" 9:05:07").
//  3. For each digit position from the right, skipping the colons, copy the three
//     glyph rows of that digit (a blank counts as 0) into its cells of the three lines.
//  4. Write the three 24-character lines under the colour override, then drop it.
#include "run/big_clock.h"

#include "data/picture.h"
#include "platform/run/run_control.h"
#include "screens/colours.h"
#include "screens/screen.h"

namespace zentory::run {

namespace {

constexpr int kLastTopRow = 23;   // the block's three rows end on row 25
constexpr int kLastLeftCol = 57;  // its 24 columns end in column 80
constexpr int kHighestForeground = 31;
constexpr int kHighestBackground = 7;
constexpr int kDefaultForeground = screens::kLightGrey;
constexpr int kDefaultBackground = screens::kBlack;
constexpr int kCellsPerLine = 8;
constexpr int kFirstColon = 3, kSecondColon = 6;

// Code page 437 glyphs of the digits 0..9, top, middle and bottom row.
constexpr const char* kTopRows[10] = {
    "\xDA\xC4\xBF", " \xBF ",        "\xDA\xC4\xBF", "\xDA\xC4\xBF", "\xBF \xDA",
    "\xDA\xC4 ",    "\xDA\xC4\xBF", "\xDA\xC4\xBF", "\xDA\xC4\xBF", "\xDA\xC4\xBF"};
constexpr const char* kMiddleRows[10] = {
    "\xB3 \xB3",    " \xB3 ",        "\xDA\xC4\xD9", " \xC4\xB4",    "\xC0\xC4\xC5",
    "\xC0\xC4\xBF", "\xC3\xC4\xBF", " \xDA\xD9",    "\xC3\xC4\xB4", "\xC0\xC4\xB4"};
constexpr const char* kBottomRows[10] = {
    "\xC0\xC4\xD9", " \xC1 ",        "\xC0\xC4\xD9", "\xC0\xC4\xD9", "  \xC1",
    "\xC0\xC4\xD9", "\xC0\xC4\xD9", " \xC1 ",       "\xC0\xC4\xD9", "  \xC1"};
// The colon between the pairs of digits: nothing on top, two upper half blocks below.
constexpr const char* kColonRows[3] = {"   ", " \xDF ", " \xDF "};

std::uint8_t place_or(std::optional<int> value, int last) {
  if (!value || *value > last) return static_cast<std::uint8_t>(last);
  // Row or column 0 would put the block off the display.
  return static_cast<std::uint8_t>(*value < 1 ? 1 : *value);
}

std::uint8_t colour_or(std::optional<int> value, int highest, int fallback) {
  if (!value || *value < 0 || *value > highest) return static_cast<std::uint8_t>(fallback);
  return static_cast<std::uint8_t>(*value);
}

// The numeric value of one character of the time text: a blank (or anything else
// that is not a digit) is 0.
int digit_value(char c) { return c >= '0' && c <= '9' ? c - '0' : 0; }

BigClockStorage& storage() {
  static BigClockStorage clock;
  return clock;
}

}  // namespace

BigClockStorage::BigClockStorage() {
  for (int d = 0; d < 10; ++d) {
    DIGIT_GLYPHS[static_cast<std::size_t>(d)] = kTopRows[d];
    DIGIT_GLYPHS[static_cast<std::size_t>(10 + d)] = kMiddleRows[d];
    DIGIT_GLYPHS[static_cast<std::size_t>(20 + d)] = kBottomRows[d];
  }
  for (int pos = 1; pos <= kCellsPerLine; ++pos) {
    for (int line = 0; line < 3; ++line) {
      const bool colon = pos == kFirstColon || pos == kSecondColon;
      CLOCK_CELLS[static_cast<std::size_t>(line * kCellsPerLine + pos - 1)] =
          colon ? data::FixedText<3>(kColonRows[line])
                : DIGIT_GLYPHS[static_cast<std::size_t>(line * 10)];
    }
  }
}

std::string BigClockStorage::CLOCK_LINE(int line) const {
  std::string text;
  for (int pos = 1; pos <= kCellsPerLine; ++pos) {
    text.append(CLOCK_CELLS[static_cast<std::size_t>((line - 1) * kCellsPerLine + pos - 1)].view());
  }
  return text;
}

const BigClockStorage& big_clock_storage() { return storage(); }

void SHOWBIGCLOCK(std::optional<int> CLOCK_ROW, std::optional<int> CLOCK_COL,
                  std::optional<int> CLOCK_FG, std::optional<int> CLOCK_BG) {
  BigClockStorage& s = storage();
  s.CLOCK_ROW = place_or(CLOCK_ROW, kLastTopRow);
  s.CLOCK_COL = place_or(CLOCK_COL, kLastLeftCol);
  s.CLOCK_FG = colour_or(CLOCK_FG, kHighestForeground, kDefaultForeground);
  s.CLOCK_BG = colour_or(CLOCK_BG, kHighestBackground, kDefaultBackground);
  set_colour_override(s.CLOCK_FG, s.CLOCK_BG);

  s.TIME_TEXT = data::pictures::clock().format(CLOCK());
  for (s.POS = kCellsPerLine; s.POS >= 1; --s.POS) {
    if (s.POS == kSecondColon || s.POS == kFirstColon) continue;
    const auto pos = static_cast<std::size_t>(s.POS);
    s.DIGIT = std::string_view(&s.TIME_TEXT[pos - 1], 1);
    const auto d = static_cast<std::size_t>(digit_value(s.DIGIT[0]));
    s.CLOCK_CELLS[pos - 1] = s.DIGIT_GLYPHS[d];
    s.CLOCK_CELLS[pos + 7] = s.DIGIT_GLYPHS[d + 10];
    s.CLOCK_CELLS[pos + 15] = s.DIGIT_GLYPHS[d + 20];
  }

  for (int line = 1; line <= 3; ++line) {
    screens::SHOW(s.CLOCK_ROW + line - 1, s.CLOCK_COL, s.CLOCK_LINE(line));
  }
  drop_colour_override();
}

}  // namespace zentory::run
