/*
 * Finds and reseals record slots in the raw bytes of a data file. A slot is 5 bytes, the record
 * and a 4-byte checksum; slots follow a 512-byte header and are numbered from 1.
 */
#include "slots.h"

#include "platform/files/bytes.h"

namespace zentory::files::testing {

std::size_t slot_length(std::size_t record_length) {
  return 5 + record_length + 4;
}

std::size_t slot_at(std::int32_t record, std::size_t record_length) {
  // With 64-byte records a slot takes 73 bytes, so record 3 starts at 512 + 2 * 73 = 658.
  return 512 + static_cast<std::size_t>(record - 1) * slot_length(record_length);
}

void seal_slot(std::vector<std::uint8_t>* data, std::int32_t record, std::size_t record_length) {
  std::uint8_t* slot = data->data() + slot_at(record, record_length);
  store_u32(slot + 5 + record_length, crc_of({slot, 5 + record_length}));
}

std::vector<std::uint8_t> earlier_layout(const std::vector<std::uint8_t>& data) {
  const std::size_t record_length = load_u16(data.data() + 14);
  const std::size_t stored = slot_length(record_length);
  const std::size_t slots = load_u32(data.data() + 472);
  std::vector<std::uint8_t> old(data.begin(), data.begin() + 512);
  store_u16(old.data() + 8, 1);
  // Computed after the version is changed, since the version lies within the 448 bytes covered.
  store_u32(old.data() + 448, crc_of({old.data(), 448}));
  for (std::size_t n = 0; n < slots; ++n) {
    const auto at = data.begin() + static_cast<std::ptrdiff_t>(512 + n * stored);
    old.insert(old.end(), at, at + static_cast<std::ptrdiff_t>(stored - 4));
  }
  return old;
}

int layout_version(const std::vector<std::uint8_t>& data) {
  return data.size() < 10 ? -1 : load_u16(data.data() + 8);
}

}  // namespace zentory::files::testing
