// zentory --check and zentory --repair, on the files of the current directory.
#pragma once

#include "platform/files/file_system.h"
#include "tools/console.h"

namespace zentory::tools::check {

// Reads and judges the files, writing nothing. 0 sound, 1 problems found, 2 a file
// could not be opened.
int run_check(Console& console);

// Checks, rebuilds the inventory's key files (and finishes what a crash left in a
// log) when that is what is wrong, says what it did, and checks again. The status is
// the second check's, except that a rebuild that failed is 2 whatever the second check
// finds: what failed may not have reached the disk. `fs` is where the files are read and
// written (tests put one that fails in its place).
int run_repair(Console& console, files::FileSystem& fs = files::os_file_system());

}  // namespace zentory::tools::check
