// Reading every item of an open inventory file by record number, whatever state its
// keys are in.
#pragma once

#include <cstdint>
#include <vector>

#include "data/records/inventory_record.h"
#include "platform/files/keyed_file.h"

namespace zentory::tools {

// Every live record, in record-number order, with its record number. On a failure
// *failed_at is the record that could not be read.
struct NumberedItem {
  std::int32_t record = 0;
  records::InventoryRecord item;
};
files::Status read_every_item(files::KeyedFile& file, std::vector<NumberedItem>* items,
                              std::int32_t* failed_at);

// The highest item number of the open file (0 when it holds none above 0), read from
// every record so that a key file is not needed.
files::Status highest_item_number(files::KeyedFile& file, std::int16_t* highest,
                                  std::int32_t* failed_at);

}  // namespace zentory::tools
