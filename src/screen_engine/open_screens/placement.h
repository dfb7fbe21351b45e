// Where a window lands on the display.
#pragma once

#include <optional>

#include "screen_engine/open_screens/open_screen.h"

namespace zentory::screen_engine::open_screens {

// A window of `rows` x `cols` (rows 0: the whole display) at its fixed position when it
// has one; otherwise next to `near` (the field the cursor was last in): below it when
// the window fits there, else ending on the row above it, else centred vertically;
// starting just right of the field's end when it fits, else ending at the field's
// column, else centred horizontally. Without `near` the window is centred. A 25 x 80
// window always lands at row 1, column 1. The result always lies on the display.
Rect place_window(int rows, int cols, std::optional<int> top, std::optional<int> left,
                  const std::optional<Rect>& near);

}  // namespace zentory::screen_engine::open_screens
