/*
 * Runs the slot salvage over the inventory with a test that refuses records without an item
 * number, then decodes the survivors in the order they were read.
 */
#include "tools/salvage_reading.h"

#include "platform/files/bytes.h"
#include "records/declarations.h"
#include "records/record_codec.h"

namespace zentory::tools {

SalvagedItems salvage_items(files::FileSystem& fs) {
  SalvagedItems out;
  const files::FileDeclaration declaration = records::inventory_declaration();
  out.read = files::salvage_slots(fs, declaration, [](std::span<const std::uint8_t> record) {
    // The number is signed: stored bytes FF FF read as -1 and are refused like 0.
    const auto item = static_cast<std::int16_t>(
        files::load_u16(record.data() + records::inventory_offsets::kItem));
    return item < 1 ? std::string("it holds no item number") : std::string();
  });
  for (files::SalvagedRecord& r : out.read.records) {
    NumberedItem numbered{r.record, {}};
    records::decode(r.bytes, r.memo, numbered.item);
    out.items.push_back(std::move(numbered));
  }
  // The raw records are dropped once decoded; the rest of the result stays for the caller's
  // report.
  out.read.records.clear();
  return out;
}

}  // namespace zentory::tools
