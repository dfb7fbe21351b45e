// What the user is told about the printer, in a small red pop-up with a drop shadow:
// that printing failed (after the print, until a key is pressed, so that a listing that
// never reached the printer is not taken for a printed one), and that printing is
// waiting for a slow printer (while it waits). Notices wrap at blanks to fit.
#pragma once

#include <string_view>

#include "screen_engine/screen.h"

namespace zentory::reports {

// Shows `notice` over the current screen and waits for one key; the screen beneath
// comes back afterwards. Keys typed before the notice showed are thrown away first: they
// were meant for something else.
void show_printer_notice(std::string_view notice);

// Opens the notice that printing is waiting and Esc gives up, and shows it; it stays
// until the Screen closes.
[[nodiscard]] screen_engine::Screen open_printer_waiting_notice();

}  // namespace zentory::reports
