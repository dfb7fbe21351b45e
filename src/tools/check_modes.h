// zentory --check and zentory --repair, on the files of the current directory.
#pragma once

#include "tools/console.h"

namespace zentory::tools {

// Reads and judges the files, writing nothing. 0 sound, 1 problems found, 2 a file
// could not be opened.
int run_check(Console& console);

// Checks, rebuilds the inventory's key files (and finishes what a crash left in a
// log) when that is what is wrong, says what it did, and checks again. The status is
// the second check's.
int run_repair(Console& console);

}  // namespace zentory::tools
