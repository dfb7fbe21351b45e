// The start-up progress line: the bottom row of the display, written whole.
#pragma once

#include <string_view>

namespace zentory::run {

inline constexpr int kProgressRow = 25;

// Writes `text` centred in the 80 columns of row 25 (the whole row) in the current
// colours, and shows it at once: the work it announces may take a while.
void show_progress(std::string_view text);
// Clears row 25 in the current colours.
void clear_progress();

}  // namespace zentory::run
