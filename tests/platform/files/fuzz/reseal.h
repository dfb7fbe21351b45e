// Recomputes every checksum of a file set (headers, state parts, record slots, key
// pages, memo blocks, log records), so that the fuzzer's damage reaches the structure checks behind
// them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sim_file_system.h"

namespace zentory::files::testing {

void reseal_file_set(SimFileSystem* fs);

// A fuzz input: the file set packed in all but its first byte, whose low bit asks for every
// checksum to be recomputed after unpacking, so that damage gets past them. `size` > 0.
void unpack_fuzz_input(const std::uint8_t* data, std::size_t size, SimFileSystem* fs);

}  // namespace zentory::files::testing
