// The working cycle: from the site check through the opening screen to the main menu,
// and its end from the order menu's "Exit".
#pragma once

namespace zentory::run {

// The first procedure of every working cycle (at program start and after a restart):
// registers the closing pages as the end procedure, runs the site check, shows the
// opening screen with the big clock until a key, then runs the main menu.
void ORIVEL();

// After "TERMINATED BY USER": quitting ends the program; continuing closes both data
// files and starts a new working cycle at ORIVEL.
[[noreturn]] void ENDIT();

}  // namespace zentory::run
