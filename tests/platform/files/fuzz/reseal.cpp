/*
 * Copies each file's bytes out of the set, patches the checksums in place and puts the bytes back;
 * a missing file is passed over. Lengths are read from the bytes as they stand, damaged or not, so
 * each step is bounded by the file's real size, and a part cut short stays as it is.
 */
#include "reseal.h"

#include "file_set.h"
#include "platform/files/btree/node_format.h"
#include "platform/files/btree/page_cache.h"
#include "platform/files/bytes.h"

namespace zentory::files::testing {
namespace {

void seal(std::vector<std::uint8_t>& b, std::size_t from, std::size_t length, std::size_t crc_at) {
  if (b.size() >= crc_at + 4 && b.size() >= from + length)
    store_u32(b.data() + crc_at, crc_of({b.data() + from, length}));
}

}  // namespace

void reseal_file_set(SimFileSystem* fs) {
  for (const char* name : {"INV.DAT", "INV.MEM"}) {
    if (!fs->has(name)) continue;
    std::vector<std::uint8_t> b = fs->bytes(name);
    seal(b, 0, 448, 448);
    seal(b, 464, 44, 508);
    // The record slots of the current layout end with their checksum.
    if (std::string(name) == "INV.DAT" && b.size() >= 512 && load_u16(b.data() + 8) == 2) {
      // Each slot is 5 bytes, the record and a 4-byte checksum: a record length of 59 gives slots
      // at 512, 580 and so on. Even a length of 0 steps by 9, so the loop ends.
      const std::size_t covered = 5 + std::size_t{load_u16(b.data() + 14)};
      for (std::size_t at = 512; at + covered + 4 <= b.size(); at += covered + 4)
        seal(b, at, covered, at + covered);
    }
    if (std::string(name) == "INV.MEM") {
      for (std::size_t at = 512; at + 256 <= b.size(); at += 256) {
        // The checksum at bytes 8 to 11 is left out of its own sum: 8 bytes before it, 244 after.
        const std::uint32_t crc = crc_of({b.data() + at + 12, 244}, crc_of({b.data() + at, 8}));
        store_u32(b.data() + at + 8, crc);
      }
    }
    fs->set_bytes(name, std::move(b));
  }
  for (const char* name : {"INV.K01", "INV.K02", "INV.K03", "INV.K04"}) {
    if (!fs->has(name)) continue;
    std::vector<std::uint8_t> b = fs->bytes(name);
    seal(b, 0, 508, 508);
    for (std::size_t at = btree::kPageSize; at + btree::kPageSize <= b.size();
         at += btree::kPageSize)
      store_u32(b.data() + at + btree::kPageChecksumOffset,
                btree::page_checksum(b.data() + at, btree::kPageSize));
    fs->set_bytes(name, std::move(b));
  }
  if (fs->has("INV.LOG")) {
    std::vector<std::uint8_t> b = fs->bytes("INV.LOG");
    seal(b, 0, 60, 60);
    if (b.size() >= 64) {
      std::uint8_t salt[8];
      std::copy(b.begin() + 24, b.begin() + 32, salt);
      for (std::size_t at = 64; at + 16 <= b.size();) {
        const std::uint32_t length = load_u32(b.data() + at);
        // Subtracting cannot wrap, as the loop has checked 16 bytes; adding to a damaged length
        // might. Without a usable length the next record can't be found.
        if (length > b.size() - at - 16) break;
        std::uint32_t crc = crc_of({salt, 8});
        crc = crc_of({b.data() + at, 4}, crc);
        crc = crc_of({b.data() + at + 8, 8 + std::size_t{length}}, crc);
        store_u32(b.data() + at + 4, crc);
        at += 16 + length;
      }
    }
    fs->set_bytes("INV.LOG", std::move(b));
  }
}

void unpack_fuzz_input(const std::uint8_t* data, std::size_t size, SimFileSystem* fs) {
  // An empty input would make size - 1 wrap.
  unpack_file_set({data + 1, size - 1}, fs);
  if ((data[0] & 1) != 0) reseal_file_set(fs);
}

}  // namespace zentory::files::testing
