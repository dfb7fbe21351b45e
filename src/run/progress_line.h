// The start-up progress line: the bottom row of the display, written whole.
#pragma once

#include <string>
#include <string_view>

namespace zentory::run {

inline constexpr int kProgressRow = 25;

// `text` without its leading and trailing blanks, preceded by (80 - L + 1) / 2 blanks
// for its trimmed length L and blank filled to 80 characters (cut at 80).
std::string centred_in_row(std::string_view text);

// Writes centred_in_row(text) at row 25, column 1 in the current colours.
void show_progress(std::string_view text);
// Clears row 25 in the current colours.
void clear_progress();

}  // namespace zentory::run
