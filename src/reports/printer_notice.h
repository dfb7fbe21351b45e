// What the user is told when printing failed: a one-line notice in a small pop-up that
// stays until a key is pressed, so that a listing that never reached the printer is not
// taken for a printed one. Shown once per print request, after printing has ended.
#pragma once

#include <string_view>

namespace zentory::reports {

// Shows `notice` (cut to fit one line) over the current screen and waits for one key;
// the screen beneath comes back afterwards.
void show_printer_notice(std::string_view notice);

}  // namespace zentory::reports
