// The number a new inventory item gets: the highest item number in the file plus one,
// or 1 when the file is empty.
#pragma once

#include <cstdint>

namespace zentory::inventory_screens {

// The highest number an item can have (item numbers are signed 16-bit).
inline constexpr std::int16_t kHighestItemNumber = 32767;

// Prepares the record buffer for an add: cleared, ZEN:ITEM = the new number, no record
// current. When the highest number is already in use no number is left: beeps, tells
// the user in a notice that waits for a key, and returns false with nothing prepared.
bool prepare_new_item();

}  // namespace zentory::inventory_screens
