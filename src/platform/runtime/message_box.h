// The run-time's own boxes (stop prompt, fatal error report, help window and notices),
// drawn straight on the display: they belong to no screen of the program.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/terminal/cell_screen.h"

namespace zentory::runtime {

// A double-line box filled with blanks, all in `colour`; a non-empty `title` is centred
// in the top edge between single blanks, in `title_colour`.
void draw_box(terminal::CellScreen& screen, int top, int left, int height, int width,
              std::uint8_t colour, std::string_view title, std::uint8_t title_colour);

// `text` cut to `width`, blanks at both ends dropped.
std::string cut_and_trim(std::string_view text, int width);

// Writes `text` (cut and trimmed to `width`) centred in the `width` columns from `col`:
// (width - L + 1) div 2 blanks before a text of length L.
void put_centred(terminal::CellScreen& screen, int row, int col, int width, std::string_view text,
                 std::uint8_t colour);

}  // namespace zentory::runtime
