// Recomputes every checksum of a file set (headers, state parts, record slots, key
// pages, memo blocks, log records), so that the fuzzer's damage reaches the structure checks behind
// them.
#pragma once

#include "sim_file_system.h"

namespace zentory::files::testing {

void reseal_file_set(SimFileSystem* fs);

}  // namespace zentory::files::testing
