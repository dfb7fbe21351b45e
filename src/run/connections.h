// The program's wiring. A lower layer never names one above it: what it must call upward
// is given to it here, once, before the program runs.
#pragma once

namespace zentory::run {

// The record files report the failures the program cannot go on from through the
// run-time's fatal report (while a program runs) and are closed however the program ends;
// the order menu's Exit ends the working cycle (ENDIT). Calling it again changes nothing.
void connect_layers();

}  // namespace zentory::run
