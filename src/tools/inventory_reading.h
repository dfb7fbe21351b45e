// Reading every item of an open inventory file by record number, whatever state its
// keys are in.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/files/keyed_file.h"
#include "records/inventory_record.h"

namespace zentory::tools {

struct NumberedItem {
  std::int32_t record = 0;
  records::InventoryRecord item;
};
struct UnreadableRecord {
  std::int32_t record = 0;
  files::Status why;
};
// Every live record that can be read, in record-number order, with its record number.
// A record that cannot be read (its notes chain broken, say) is listed in *unreadable
// and the file opened afresh to go on past it; a failure to do so is returned.
files::Status read_every_item(files::KeyedFile& file, std::vector<NumberedItem>* items,
                              std::vector<UnreadableRecord>* unreadable);

// The highest item number of the open file (0 when it holds none above 0), read from
// every record so that a key file is not needed.
files::Status highest_item_number(files::KeyedFile& file, std::int16_t* highest,
                                  std::int32_t* failed_at);

}  // namespace zentory::tools
