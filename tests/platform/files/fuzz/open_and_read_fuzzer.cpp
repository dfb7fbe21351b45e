// Fuzz target: a set of files (the input's first byte: 1 = recompute every checksum after
// unpacking, so that damage gets past them), damaged any which way, is checked on a copy (the
// check replays the log into its view), then opened (and rebuilt when open asks for it); every
// key is read in both directions and every record number fetched; then a few changes are made
// and the files checked. Anything may fail with a code or a fatal result; nothing may crash,
// read out of bounds, or loop.

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "data/error_codes.h"
#include "file_set.h"
#include "platform/files/keyed_file.h"
#include "platform/files/inspect/file_check.h"
#include "read_everything.h"
#include "reseal.h"
#include "sim_file_system.h"
#include "test_items.h"

using namespace zentory::files;
using namespace zentory::files::testing;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  SimFileSystem fs;
  unpack_fuzz_input(data, size, &fs);
  (void)inspect::check_keyed_file(*fs.copy(), item_declaration("INV.DAT"));
  FileOptions options;
  options.file_system = &fs;
  options.cache_pages = 8;
  KeyedFile file(item_declaration("INV.DAT"), options);
  Status s = file.open();
  if (s.code() == zentory::data::kKeyFileMustBeRebuilt) s = file.build();
  if (!file.is_open()) return 0;
  const ReadResult read = read_everything(file, 64);
  if (read.code < 0) {
    std::fprintf(stderr,
                 read.code == -1 ? "reading loops\n" : "end test disagrees with the read\n");
    std::abort();
  }
  HistoryReading history;
  (void)file.read_history([](const HistoryEntry&) { return true; }, &history);
  if (s.ok() && read.code == 0) {
    std::mt19937_64 rng(size);
    for (std::int16_t n = 1; n <= 3; ++n) {
      store_item(file, random_item(rng, static_cast<std::int16_t>(30000 + n)));
      if (!file.add().ok()) break;
    }
    if (file.set(kByName).ok() && file.next().ok()) (void)file.remove();
    if (file.get(1).ok()) {
      store_item(file, random_item(rng, 1));
      (void)file.put();
    }
    std::vector<std::string> problems;
    (void)file.check(&problems);
  }
  (void)file.close();
  return 0;
}
