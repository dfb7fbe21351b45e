// The big clock's glyphs as the layout gives them, for drawing expected clocks and
// reading drawn ones in tests.
#pragma once

#include <string>
#include <vector>

#include "platform/terminal/cell_screen.h"

namespace zentory::startup_test {

// Top, middle and bottom row of the digits 0..9, and of the separator cells.
inline const char* const kGlyphs[10][3] = {
    {"\xDA\xC4\xBF", "\xB3\x20\xB3", "\xC0\xC4\xD9"},
    {"\x20\xBF\x20", "\x20\xB3\x20", "\x20\xC1\x20"},
    {"\xDA\xC4\xBF", "\xDA\xC4\xD9", "\xC0\xC4\xD9"},
    {"\xDA\xC4\xBF", "\x20\xC4\xB4", "\xC0\xC4\xD9"},
    {"\xBF\x20\xDA", "\xC0\xC4\xC5", "\x20\x20\xC1"},
    {"\xDA\xC4\x20", "\xC0\xC4\xBF", "\xC0\xC4\xD9"},
    {"\xDA\xC4\xBF", "\xC3\xC4\xBF", "\xC0\xC4\xD9"},
    {"\xDA\xC4\xBF", "\x20\xDA\xD9", "\x20\xC1\x20"},
    {"\xDA\xC4\xBF", "\xC3\xC4\xB4", "\xC0\xC4\xD9"},
    {"\xDA\xC4\xBF", "\xC0\xC4\xB4", "\x20\x20\xC1"},
};
inline const char* const kSeparator[3] = {"\x20\x20\x20", "\x20\xDF\x20", "\x20\xDF\x20"};

// The three 24-character lines that show six digits ("090507") with the separators.
inline std::vector<std::string> clock_lines(const std::string& digits) {
  std::vector<std::string> lines(3);
  for (std::size_t row = 0; row < 3; ++row) {
    for (std::size_t i = 0; i < 6; ++i) {
      if (i == 2 || i == 4) lines[row] += kSeparator[row];
      lines[row] += kGlyphs[digits[i] - '0'][row];
    }
  }
  return lines;
}

// The six digits a clock drawn at (row, col) shows; "?" for a cell that is no digit.
inline std::string big_clock_digits(const terminal::CellScreen& f, int row, int col) {
  std::string digits;
  for (int cell : {0, 1, 3, 4, 6, 7}) {
    const int at = col + 3 * cell;
    char digit = '?';
    for (int d = 0; d < 10; ++d) {
      if (f.text(row, at, 3) == kGlyphs[d][0] && f.text(row + 1, at, 3) == kGlyphs[d][1] &&
          f.text(row + 2, at, 3) == kGlyphs[d][2]) {
        digit = static_cast<char>('0' + d);
      }
    }
    digits += digit;
  }
  return digits;
}

}  // namespace zentory::startup_test
