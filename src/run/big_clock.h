// The big clock: the time of day in digits three text rows high, drawn with
// box-drawing characters.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "data/fixed_text.h"

namespace zentory::run {

// What SHOWBIGCLOCK keeps between calls, for the whole run: the last drawn digits stay
// in CLOCK_CELLS, the separator cells are never written after they are set up.
struct BigClockStorage {
  static constexpr int kDigitGlyphs = 30;  // 1 + d: top row, 11 + d: middle, 21 + d: bottom
  static constexpr int kCells = 24;        // three lines of eight cells of three characters

  // The place and colours of the last call, after the defaults were applied.
  std::uint8_t CLOCK_ROW = 0, CLOCK_COL = 0, CLOCK_FG = 0, CLOCK_BG = 0;
  data::FixedText<8> TIME_TEXT;
  std::int32_t POS = 0;
  data::FixedText<1> DIGIT;
  std::array<data::FixedText<3>, kDigitGlyphs> DIGIT_GLYPHS;  // element n at index n - 1
  std::array<data::FixedText<3>, kCells> CLOCK_CELLS;         // cell p at index p - 1

  BigClockStorage();  // the glyph table; every digit cell a 0, the separators in place

  // Line 1..3: cells 1-8, 9-16, 17-24 side by side.
  std::string CLOCK_LINE(int line) const;
};

// The storage of the run, as the last call left it.
const BigClockStorage& big_clock_storage();
// The storage as new, as before the first call: for tests.
void reset_big_clock();

// Draws the time of day as six big digits (a blank tens of the hour as 0) at
// (CLOCK_ROW, CLOCK_COL), in CLOCK_FG (0..31, 16..31 blinking) on CLOCK_BG (0..7). A
// missing row or one above 23 is 23, a missing column or one above 57 is 57 (row and
// column 0 are 1), so the 3 x 24 block stays on the display; a missing or out-of-range
// colour is light grey, or black for the background. Never fails.
void SHOWBIGCLOCK(std::optional<int> CLOCK_ROW = std::nullopt,
                  std::optional<int> CLOCK_COL = std::nullopt,
                  std::optional<int> CLOCK_FG = std::nullopt,
                  std::optional<int> CLOCK_BG = std::nullopt);

}  // namespace zentory::run
