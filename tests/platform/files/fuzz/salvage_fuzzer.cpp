// Fuzz target: the same packed sets of files as the open-and-read target (its first
// byte: 1 = recompute every checksum after unpacking), read by the salvage that an
// export falls back on when a header is damaged. Every record it keeps must be whole;
// nothing may crash, read out of bounds, or loop.

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "file_set.h"
#include "platform/files/inspect/slot_salvage.h"
#include "reseal.h"
#include "sim_file_system.h"
#include "test_items.h"

using namespace zentory::files;
using namespace zentory::files::testing;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  SimFileSystem fs;
  unpack_fuzz_input(data, size, &fs);
  const FileDeclaration declaration = item_declaration("INV.DAT");
  const inspect::SlotSalvage salvaged = inspect::salvage_slots(
      fs, declaration, [](std::span<const std::uint8_t>) { return std::string(); });
  for (const inspect::SalvagedRecord& r : salvaged.records) {
    if (r.bytes.size() != declaration.record_length || r.memo.size() != declaration.memo_length) {
      std::fprintf(stderr, "record %d kept with %zu bytes and %zu of memo\n", r.record,
                   r.bytes.size(), r.memo.size());
      std::abort();
    }
  }
  return 0;
}
