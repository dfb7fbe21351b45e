// Reading the items of an inventory whose data-file or notes-file header is damaged (or
// whose notes file is missing), straight from the record slots and the notes blocks,
// for an export that saves what can still be read. Nothing is written.
#pragma once

#include <vector>

#include "platform/files/file_system.h"
#include "platform/files/inspect/slot_salvage.h"
#include "tools/inventory_reading.h"

namespace zentory::tools {

struct SalvagedItems {
  files::inspect::SlotSalvage read;  // what was read, damage and refusal included
  std::vector<NumberedItem> items;  // by record number
  // The items among them whose notes are only what read back before damage in their
  // chain, and where the damage is.
  std::vector<files::inspect::SkippedRecord> partial_notes;
  // The items among them whose licence terms could not be read (left out), and why.
  std::vector<files::inspect::SkippedRecord> partial_terms;
};

// The inventory's records as salvage_slots() reads them; a record without an item
// number is skipped as no item.
SalvagedItems salvage_items(files::FileSystem& fs);

// Of the records the file manager could not read, takes into *items (kept in record
// order) those whose slot is sound, with the notes that read back and the licence terms
// when they can be read; they leave *unreadable for *partial_notes or *partial_terms.
// Nothing is taken while the log holds changes the slots may lack.
void recover_from_slots(files::FileSystem& fs, std::vector<UnreadableRecord>* unreadable,
                        std::vector<NumberedItem>* items,
                        std::vector<files::inspect::SkippedRecord>* partial_notes,
                        std::vector<files::inspect::SkippedRecord>* partial_terms);

}  // namespace zentory::tools
