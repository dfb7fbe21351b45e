/*
 * Keeps the cells in one array, row after row, and clips writes and reads to it, so that callers
 * may pass positions partly or wholly off the screen.
 */
#include "platform/terminal/cell_screen.h"

#include <algorithm>

namespace zentory::terminal {

namespace {
// Row 2, column 1 gives 80. Nothing is checked here, so callers test or clip the position first.
int index_of(int row, int col) {
  return (row - 1) * kCols + (col - 1);
}
}  // namespace

Cell CellScreen::at(int row, int col) const {
  if (!on_screen(row, col)) return Cell{};
  return cells_[index_of(row, col)];
}

void CellScreen::set(int row, int col, Cell cell) {
  if (on_screen(row, col)) cells_[index_of(row, col)] = cell;
}

void CellScreen::put_text(int row, int col, std::string_view text, std::uint8_t attr) {
  // Text that runs past the right edge is cut there, never wrapped onto the next row.
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int c = col + static_cast<int>(i);
    if (c > kCols) break;
    set(row, c, Cell{static_cast<std::uint8_t>(text[i]), attr});
  }
}

void CellScreen::fill(int row, int col, int rows, int cols, Cell cell) {
  const int top = std::max(row, 1);
  const int left = std::max(col, 1);
  // The end is inclusive: 5 rows from row 24 would end at 28 and stop at 25. A size of zero leaves
  // the loops nothing to do.
  const int bottom = std::min(row + rows - 1, kRows);
  const int right = std::min(col + cols - 1, kCols);
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c) cells_[index_of(r, c)] = cell;
  }
}

std::string CellScreen::text(int row, int col, int width) const {
  std::string out;
  if (width <= 0) return out;
  out.reserve(static_cast<std::size_t>(width));
  for (int c = col; c < col + width; ++c) out.push_back(static_cast<char>(at(row, c).ch));
  return out;
}

}  // namespace zentory::terminal
