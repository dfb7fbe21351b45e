/*
 * Takes inventory items from the record slots when the normal way of reading fails. salvage_items
 * turns each salvaged slot into a numbered item and keeps what was damaged in its notes or terms
 * apart. recover_from_slots uses that result to fill the gaps a read through the file manager
 * left, moving records from the unreadable list to the items.
 */
#include "tools/salvage_reading.h"

#include <algorithm>

#include "platform/files/bytes.h"
#include "records/declarations.h"
#include "records/record_codec.h"

namespace zentory::tools {

SalvagedItems salvage_items(files::FileSystem& fs) {
  SalvagedItems out;
  const files::FileDeclaration declaration = records::inventory_declaration();
  out.read =
      files::inspect::salvage_slots(fs, declaration, [](std::span<const std::uint8_t> record) {
        // Read as signed, so stored bits 0xFFFF count as -1 and are turned down like 0. The text
        // returned is the reason for skipping; an empty one accepts the record.
        const auto item = static_cast<std::int16_t>(
            files::load_u16(record.data() + records::inventory_offsets::kItem));
        return item < 1 ? std::string("it holds no item number") : std::string();
      });
  for (files::inspect::SalvagedRecord& r : out.read.records) {
    NumberedItem numbered{r.record, {}};
    records::decode(r.bytes, r.memo, numbered.item, r.side);
    out.items.push_back(std::move(numbered));
    if (!r.memo_damage.empty()) out.partial_notes.push_back({r.record, std::move(r.memo_damage)});
    if (!r.side_damage.empty()) out.partial_terms.push_back({r.record, std::move(r.side_damage)});
  }
  // The items now hold the decoded records and the damage texts have been moved out, so only the
  // outcome of the read is still needed.
  out.read.records.clear();
  return out;
}

void recover_from_slots(files::FileSystem& fs, std::vector<UnreadableRecord>* unreadable,
                        std::vector<NumberedItem>* items,
                        std::vector<files::inspect::SkippedRecord>* partial_notes,
                        std::vector<files::inspect::SkippedRecord>* partial_terms) {
  if (unreadable->empty()) return;
  SalvagedItems salvaged = salvage_items(fs);
  if (!salvaged.read.read || salvaged.read.unfinished_log) return;
  const auto by_record = [](const auto& a, const auto& b) { return a.record < b.record; };
  const auto damage_of = [](const std::vector<files::inspect::SkippedRecord>& damaged,
                            std::int32_t record) {
    // The pointer returned leads into `salvaged`, so entries are copied into the caller's lists
    // below.
    const auto it =
        std::find_if(damaged.begin(), damaged.end(),
                     [&](const files::inspect::SkippedRecord& r) { return r.record == record; });
    return it == damaged.end() ? nullptr : &*it;
  };
  // A record leaves *unreadable only when the salvage names damaged notes or terms for it and also
  // has its item; otherwise it stays listed. One with both kinds of damage goes into both partial
  // lists.
  std::erase_if(*unreadable, [&](const UnreadableRecord& lost) {
    const files::inspect::SkippedRecord* notes = damage_of(salvaged.partial_notes, lost.record);
    const files::inspect::SkippedRecord* terms = damage_of(salvaged.partial_terms, lost.record);
    const auto found = std::lower_bound(salvaged.items.begin(), salvaged.items.end(),
                                        NumberedItem{lost.record, {}}, by_record);
    if ((notes == nullptr && terms == nullptr) || found == salvaged.items.end() ||
        found->record != lost.record)
      return false;
    // Inserting at the sorted place keeps *items in record order: record 7 goes between 5 and 9.
    items->insert(std::upper_bound(items->begin(), items->end(), *found, by_record), *found);
    if (notes != nullptr) partial_notes->push_back(*notes);
    if (terms != nullptr) partial_terms->push_back(*terms);
    return true;
  });
}

}  // namespace zentory::tools
