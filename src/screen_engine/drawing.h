// Painting on the display for the screen layer: colours (the colour override wins over
// every screen colour), rectangles, and the three passes that draw an opened screen.
// Internal to the layer.
#pragma once

#include <string_view>
#include <vector>

#include "platform/terminal/cell_screen.h"
#include "screen_engine/open_screens/open_screen.h"

namespace zentory::screen_engine::detail {

// The colour actually painted for a screen colour: the colour override while it is set.
Attr ink(Attr colour);
// The colour for clearing and plain output at a cell: the override, else the current
// screen's colour map, else light grey on black.
Attr current_colour_at(int row, int col);

// Writes `text`; with `nul_transparent` a byte 0 leaves its cell as it was.
void put_text(int row, int col, std::string_view text, Attr colour, bool nul_transparent);
void fill_rect(const open_screens::Rect& area, Attr colour);
// Sets the colour of every cell of `area`, keeping the characters.
void recolour_rect(const open_screens::Rect& area, Attr colour);
std::vector<terminal::Cell> save_rect(const open_screens::Rect& area);
void restore_rect(const open_screens::Rect& area, const std::vector<terminal::Cell>& cells);

// Takes a point field's lingering bar off the display (before anything else draws).
void settle(open_screens::OpenScreen& screen);
void settle_current();
// The same, only when `area` overlaps the bar.
void settle_over(const open_screens::Rect& area);

// Places the elements of `screen` (its window and offsets already set) and draws them:
// fill with the base colour and colour areas (pass 1), colour from beneath (pass 2),
// texts, strings, display fields, menu items and blank input fields (pass 3). Builds
// the screen's element copies and its field list.
void draw_screen(open_screens::OpenScreen& screen);

// Shows copy `copy` of a display field or screen string as it now reads.
void paint_shown(const open_screens::PlacedElement& placed, int copy);
// Paints a menu item in its normal or its selected colour, padded to its bar width.
void paint_menu_item(const open_screens::PlacedElement& item, bool selected);

}  // namespace zentory::screen_engine::detail
