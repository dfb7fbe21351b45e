// Records as something other than this program might leave them (another machine, a
// disk editor, a damaged copy): text fields holding every byte value, numbers at and
// past their limits, notes full of control bytes.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "records/inventory_record.h"
#include "support/data_files.h"

namespace zentory::hardening {

// Numbers at and past what their fields and pictures hold, and what the item form must
// show for them.
struct Limits {
  std::int16_t item;
  double phone;
  std::int16_t ext;
  std::uint8_t users;
  double cost;
  std::int32_t acquired;
  // Shown on the item form:
  const char* item_shown;   // 4 wide, blank when zero, no sign
  const char* phone_shown;  // 13 wide, asterisks when it cannot be shown
  const char* ext_shown;
  const char* users_shown;
  const char* cost_shown;
  const char* acquired_shown;  // "  /  /  " for a day number outside 4..109211
};
const std::vector<Limits>& limits();

// 12 x 30 bytes: every byte value in every 30-wide field.
inline constexpr int kTextRecords = 12;

// Record k's text fields and notes: consecutive byte values, so that over the records
// every value 0..255 stands in every field, ESC, BEL, CR, LF and NUL included.
records::InventoryRecord hostile_record(int k);
// The text records, the first of them with the limits above, a cost whose packed digits
// are no digits at all, and a record of nothing but 0xFF.
std::vector<RawRecord> hostile_inventory();
// The site record: one half of the byte values (half 0), or the other (half 1).
std::array<std::uint8_t, records::kSiteRecordLength> hostile_site(int half);

}  // namespace zentory::hardening
