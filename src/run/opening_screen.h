// The opening screen of every working cycle: the maker's header, the program's title,
// the red box that holds the big clock, and the time and date on row 24.
#pragma once

#include "screen_engine/screen_definition.h"

namespace zentory::run {

// Display fields of the opening screen.
inline constexpr int OPEN_TIME = 1;
inline constexpr int OPEN_DATE = 2;

// Where ORIVEL draws the big clock: inside the red box, yellow on red.
inline constexpr int kBigClockRow = 12, kBigClockCol = 29;

const screen_engine::ScreenDefinition& opening_screen();

}  // namespace zentory::run
