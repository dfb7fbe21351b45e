#include "screen_engine/open_screens/placement.h"

#include <algorithm>

#include "platform/terminal/cell_screen.h"

namespace zentory::screen_engine::open_screens {

namespace {

using terminal::kCols;
using terminal::kRows;

int centred(int size, int extent) {
  return (extent - size) / 2 + 1;
}

}  // namespace

Rect place_window(int rows, int cols, std::optional<int> top, std::optional<int> left,
                  const std::optional<Rect>& near) {
  if (rows <= 0) return Rect{1, 1, kRows, kCols};
  rows = std::min(rows, kRows);
  cols = std::clamp(cols, 1, kCols);
  Rect window{1, 1, rows, cols};
  if (rows == kRows && cols == kCols) return window;

  if (top) {
    window.row = *top;
  } else if (near) {
    const int below = near->row + std::max(near->height, 1);
    const int above = near->row - rows;  // the window's last row is the one above the field
    if (below + rows - 1 <= kRows)
      window.row = below;
    else if (above >= 1)
      window.row = above;
    else
      window.row = centred(rows, kRows);
  } else {
    window.row = centred(rows, kRows);
  }

  if (left) {
    window.col = *left;
  } else if (near) {
    const int right = near->col + near->width;  // just right of the field's end
    const int ending = near->col - cols + 1;    // the window's last column is the field's
    if (right + cols - 1 <= kCols)
      window.col = right;
    else if (ending >= 1)
      window.col = ending;
    else
      window.col = centred(cols, kCols);
  } else {
    window.col = centred(cols, kCols);
  }

  // A fixed position that would run off the display is pulled back onto it.
  window.row = std::clamp(window.row, 1, kRows - rows + 1);
  window.col = std::clamp(window.col, 1, kCols - cols + 1);
  return window;
}

}  // namespace zentory::screen_engine::open_screens
