// SHOWBIGCLOCK: six big digits for the time of day.
//  1. Apply the defaults to the place and colours (row 23, column 57, light grey on
//     black for what is missing or out of range).
//  2. Format the time of day with the clock picture (" 9:05:07").
//  3. For each digit position from the right, skipping the colons, copy the three
//     glyph rows of that digit (a blank counts as 0) into its cells of the three lines.
//  4. Write the three 24-character lines under the colour override, then drop it.
#include "run/big_clock.h"

#include "data/picture.h"
#include "platform/runtime/run_control.h"
#include "screen_engine/colours.h"
#include "screen_engine/screen.h"

namespace zentory::run {

namespace {

constexpr int kLastTopRow = 23;   // the block's three rows end on row 25
constexpr int kLastLeftCol = 57;  // its 24 columns end in column 80
constexpr int kHighestForeground = 31;
constexpr int kHighestBackground = 7;
constexpr int kDefaultForeground = screen_engine::kLightGrey;
constexpr int kDefaultBackground = screen_engine::kBlack;
constexpr int kCellsPerLine = 8;
constexpr int kFirstColon = 3, kSecondColon = 6;

// Code page 437 glyphs of the digits 0..9 and of the colon, three rows each.
struct Glyph {
  const char* rows[3];
};
// clang-format off
constexpr Glyph kGlyphOfDigit[10] = {
    {{"\xDA\xC4\xBF", "\xB3 \xB3",    "\xC0\xC4\xD9"}},  // 0
    {{" \xBF ",        " \xB3 ",        " \xC1 "}},         // 1
    {{"\xDA\xC4\xBF", "\xDA\xC4\xD9", "\xC0\xC4\xD9"}},  // 2
    {{"\xDA\xC4\xBF", " \xC4\xB4",    "\xC0\xC4\xD9"}},  // 3
    {{"\xBF \xDA",    "\xC0\xC4\xC5", "  \xC1"}},         // 4
    {{"\xDA\xC4 ",    "\xC0\xC4\xBF", "\xC0\xC4\xD9"}},  // 5
    {{"\xDA\xC4\xBF", "\xC3\xC4\xBF", "\xC0\xC4\xD9"}},  // 6
    {{"\xDA\xC4\xBF", " \xDA\xD9",    " \xC1 "}},         // 7
    {{"\xDA\xC4\xBF", "\xC3\xC4\xB4", "\xC0\xC4\xD9"}},  // 8
    {{"\xDA\xC4\xBF", "\xC0\xC4\xB4", "  \xC1"}},         // 9
};
// clang-format on
// Nothing on top, an upper half block in the middle and bottom rows.
constexpr Glyph kColonGlyph = {{"   ", " \xDF ", " \xDF "}};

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
int digit_value(char c) {
  return c >= '0' && c <= '9' ? c - '0' : 0;
}

BigClockStorage& storage() {
  static BigClockStorage clock;
  return clock;
}

}  // namespace

BigClockStorage::BigClockStorage() {
  for (int row = 0; row < 3; ++row) {
    for (int d = 0; d < 10; ++d) {
      DIGIT_GLYPHS[static_cast<std::size_t>(row * 10 + d)] = kGlyphOfDigit[d].rows[row];
    }
  }
  for (int pos = 1; pos <= kCellsPerLine; ++pos) {
    for (int line = 0; line < 3; ++line) {
      const bool colon = pos == kFirstColon || pos == kSecondColon;
      CLOCK_CELLS[static_cast<std::size_t>(line * kCellsPerLine + pos - 1)] =
          colon ? kColonGlyph.rows[line] : kGlyphOfDigit[0].rows[line];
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

const BigClockStorage& big_clock_storage() {
  return storage();
}

void reset_big_clock() {
  storage() = BigClockStorage{};
}

void SHOWBIGCLOCK(std::optional<int> CLOCK_ROW, std::optional<int> CLOCK_COL,
                  std::optional<int> CLOCK_FG, std::optional<int> CLOCK_BG) {
  BigClockStorage& s = storage();
  s.CLOCK_ROW = place_or(CLOCK_ROW, kLastTopRow);
  s.CLOCK_COL = place_or(CLOCK_COL, kLastLeftCol);
  s.CLOCK_FG = colour_or(CLOCK_FG, kHighestForeground, kDefaultForeground);
  s.CLOCK_BG = colour_or(CLOCK_BG, kHighestBackground, kDefaultBackground);
  runtime::set_colour_override(s.CLOCK_FG, s.CLOCK_BG);

  s.TIME_TEXT = data::pictures::clock().format(runtime::CLOCK());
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
    screen_engine::SHOW(s.CLOCK_ROW + line - 1, s.CLOCK_COL, s.CLOCK_LINE(line));
  }
  runtime::drop_colour_override();
}

}  // namespace zentory::run
