// Reading the items of an inventory whose data-file or notes-file header is damaged (or
// whose notes file is missing), straight from the record slots and the notes blocks,
// for an export that saves what can still be read. Nothing is written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/files/file_system.h"
#include "tools/inventory_reading.h"

namespace zentory::tools {

struct SkippedRecord {
  std::int32_t record = 0;
  std::string why;  // in words
};

struct SalvagedItems {
  // False: nothing could be read (another ZenTory holds the file, it cannot be opened,
  // or it was made for another record layout); `refusal` says why, after the file name.
  bool read = false;
  bool in_use = false;
  std::string refusal;
  // What is wrong with the files as a whole, one sentence each, file name first.
  std::vector<std::string> damage;
  std::vector<NumberedItem> items;  // by record number
  std::vector<SkippedRecord> skipped;
};

// The slots come from the header's count when its state part is sound, otherwise from
// the file's length (slots of zeros, the room taken ahead, are no records then). A
// record is kept when its status byte is sound, it holds an item number, and its notes
// read back whole; the others are skipped with the reason.
SalvagedItems salvage_items(files::FileSystem& fs);

}  // namespace zentory::tools
