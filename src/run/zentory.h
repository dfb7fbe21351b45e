// The program's entry procedure and the procedure that clears the screen.
#pragma once

namespace zentory::run {

// The first start procedure: clears the display in light grey on black, names the help
// file and runs the first working cycle (ORIVEL).
void ZENTORY();

// Opens a blank full screen and closes it at once: the display is cleared in light
// grey on black and every open window is gone, none of them restored.
void CLS();

}  // namespace zentory::run
