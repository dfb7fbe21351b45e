// Writes the fuzz seeds: small, sound sets of files (empty; a few records with memos;
// enough records for two-level trees; a writer that died with changes in its log).
// Usage: make_fuzz_seeds <directory>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>

#include "file_set.h"
#include "platform/files/keyed_file.h"
#include "sim_file_system.h"
#include "test_items.h"

using namespace zentory::files;
using namespace zentory::files::testing;

namespace {

// Each set twice: as it is (checksums must catch the damage) and marked for resealing.
bool write_seed(const std::string& path, const SimFileSystem& fs) {
  for (const std::uint8_t mode : {0, 1}) {
    std::vector<std::uint8_t> bytes = pack_file_set(fs);
    bytes.insert(bytes.begin(), mode);
    std::ofstream out(path + (mode == 1 ? ".resealed" : ""), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) return false;
  }
  return true;
}

// A file set of `records` records; `die` leaves it as a writer that was killed.
bool make(const std::string& path, int records, int deleted, bool die) {
  SimFileSystem fs;
  FileOptions options;
  options.file_system = &fs;
  KeyedFile file(item_declaration("INV.DAT"), options);
  if (!file.create().ok()) return false;
  std::mt19937_64 rng(static_cast<std::uint64_t>(records) * 31 + deleted);
  for (int n = 1; n <= records; ++n) {
    store_item(file, random_item(rng, static_cast<std::int16_t>(n)));
    if (!file.add().ok()) return false;
  }
  for (int n = 1; n <= deleted; ++n) {
    if (!file.get(n * 3).ok() || !file.remove().ok()) return false;
  }
  if (die) return write_seed(path, *fs.copy());
  if (!file.close().ok()) return false;
  return write_seed(path, fs);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <directory>\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  const bool ok = make(dir + "/empty", 0, 0, false) && make(dir + "/few", 6, 1, false) &&
                  make(dir + "/two_levels", 150, 20, false) && make(dir + "/died", 12, 2, true);
  return ok ? 0 : 1;
}
