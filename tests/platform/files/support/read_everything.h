// Reads every record of an open file: each key forward and back, and every record number
// up to one past the slots. Stops at the first failure and returns it; a read that goes
// on for more steps than the file has records is reported as a loop (code -1).
#pragma once

#include "platform/files/keyed_file.h"

namespace zentory::files::testing {

struct ReadResult {
  int code = 0;
  bool fatal = false;
  std::size_t records_read = 0;
};

ReadResult read_everything(KeyedFile& file, std::int32_t highest_record);

}  // namespace zentory::files::testing
