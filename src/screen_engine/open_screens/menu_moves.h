// Where the arrow keys move a menu's bar: pure, over the items' positions.
#pragma once

#include <optional>
#include <vector>

#include "screen_engine/open_screens/open_screen.h"

namespace zentory::screen_engine::open_screens {

enum class Direction { kUp, kDown, kLeft, kRight };

// The item the bar moves to from item `from` (0-based) in `direction`, or nothing when
// no item lies that way. Up and Down prefer items whose columns overlap the current
// one's (nearest row first, then the smaller column distance); Left and Right the
// same with rows and columns exchanged; otherwise the nearest item that way, a row
// counting as 80/25 columns.
std::optional<int> item_towards(const std::vector<Rect>& items, int from, Direction direction);

// With wrap: Down past the bottom item goes to the top item, Up past the top item to
// the bottom one (of several on that row, the one nearest the current column).
int wrapped_item(const std::vector<Rect>& items, int from, Direction direction);

}  // namespace zentory::screen_engine::open_screens
