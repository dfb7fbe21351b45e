// Side file header (512 bytes, integers little-endian):
//   0 8 magic "ZTRYSID1"   8 2 version (1)   10 2 header length (512)   12 2 side record
//   length   14 2 slot length   16 8 identity of its data file   448 4 crc32 of 0..447
// Slot of record n (from 1) at 512 + (n - 1) * slot length:
//   0 4 crc32 of bytes 4 on   4 4 record number n   8 4 owner's value (i32)
//   12 the side record
// A slot of all zeros holds nothing.

#include "platform/files/storage/side_file.h"

#include <algorithm>
#include <cstring>

#include "data/error_codes.h"
#include "platform/files/bytes.h"
#include "platform/files/file_names.h"

namespace zentory::files::storage {
namespace {

constexpr std::uint8_t kMagic[8] = {'Z', 'T', 'R', 'Y', 'S', 'I', 'D', '1'};
constexpr std::uint16_t kVersion = 1;
constexpr std::uint32_t kCrcOffset = 448;

Fault not_a_side_file(const std::string& path) {
  return Fault::code(data::kRunTimeMessage, base_name_of(path));
}

}  // namespace

// An empty span counts as all zeros, so plan_write given an empty record clears the slot.
bool all_zero(std::span<const std::uint8_t> bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

// The record must reach to the end of the owner field, as its length is not checked here. A 16-bit
// field goes through int16_t to keep its sign: bytes FE FF give -2, not 65534.
std::int32_t owner_of(const SideDeclaration& side, std::span<const std::uint8_t> record) {
  const std::uint8_t* p = record.data() + side.owner.offset;
  if (side.owner.kind == KeyKind::kSigned16) return static_cast<std::int16_t>(load_u16(p));
  return static_cast<std::int32_t>(load_u32(p));
}

SideFile::SideFile(std::string path, std::uint16_t length)
    : path_(std::move(path)), length_(length) {}

std::vector<std::uint8_t> SideFile::empty_file(std::uint64_t file_id, std::uint16_t length) {
  std::vector<std::uint8_t> bytes(kSideHeaderLength, 0);
  std::uint8_t* header = bytes.data();
  std::memcpy(header, kMagic, 8);
  store_u16(header + 8, kVersion);
  store_u16(header + 10, kSideHeaderLength);
  store_u16(header + 12, length);
  // The sum must fit 16 bits, since load_header compares it with the full slot_length(): a length
  // of 65523 gives 65535, the largest that can match.
  store_u16(header + 14, static_cast<std::uint16_t>(kSideSlotHeader + length));
  store_u64(header + 16, file_id);
  store_u32(header + kCrcOffset, crc_of({header, kCrcOffset}));
  return bytes;
}

Fault SideFile::load_header(std::uint64_t file_id) {
  std::uint8_t header[kSideHeaderLength];
  std::size_t got = 0;
  if (const int e = file_->read_at(0, header, &got); e != 0) return Fault::from_errno(e, path_);
  // The length test stands first so that bytes a short read never filled are not compared.
  if (got < kSideHeaderLength || std::memcmp(header, kMagic, 8) != 0 ||
      load_u16(header + 8) != kVersion || load_u16(header + 10) != kSideHeaderLength ||
      load_u16(header + 12) != length_ || load_u16(header + 14) != slot_length() ||
      load_u64(header + 16) != file_id ||
      load_u32(header + kCrcOffset) != crc_of({header, kCrcOffset}))
    return not_a_side_file(path_);
  return {};
}

// Record numbers start at 1; 0 would wrap in slot_offset. The slot is reset first, so a failing
// hook or read leaves it empty. slot->record is good only while the buffer is left alone.
Fault SideFile::read(std::uint32_t record_number, std::vector<std::uint8_t>* buffer,
                     SideSlot* slot) const {
  *slot = SideSlot{};
  const std::uint64_t offset = slot_offset(record_number);
  buffer->resize(slot_length());
  if (before_read_) {
    if (Fault f = before_read_(offset, buffer->size()); f.failed()) return f;
  }
  std::size_t got = 0;
  if (const int e = file_->read_at(offset, *buffer, &got); e != 0)
    return Fault::fatal_errno(e, path_);
  *slot = classify(*buffer, got, record_number);
  return {};
}

SideSlot SideFile::classify(std::span<std::uint8_t> bytes, std::size_t got,
                            std::uint32_t record_number) const {
  // A slot the file ends in (a write cut short at its end) is as good as none only when
  // what there is of it is zeros; anything else is damage.
  std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(got), bytes.end(), std::uint8_t{0});
  SideSlot slot;
  // Must come before the checks below: a zero slot stores record number 0, which matches no record
  // and would be called damaged.
  if (all_zero(bytes)) return slot;
  const std::uint8_t* p = bytes.data();
  // A cut slot is damaged even if its checksum agrees, as it can when the lost bytes were zeros
  // like those just filled in. The record number catches an intact slot lying at another record's
  // place.
  if (got < bytes.size() || load_u32(p) != crc_of({p + 4, bytes.size() - 4}) ||
      load_u32(p + 4) != record_number) {
    slot.kind = SideSlot::Kind::kDamaged;
    return slot;
  }
  slot.kind = SideSlot::Kind::kEntry;
  slot.owner = static_cast<std::int32_t>(load_u32(p + 8));
  slot.record = {p + kSideSlotHeader, length_};
  return slot;
}

// Each slot's record points into the run buffer, which the next read overwrites, so the callback
// must copy what it wants to keep.
Fault SideFile::scan(std::uint32_t slots,
                     const std::function<void(std::uint32_t, const SideSlot&)>& each) const {
  constexpr std::size_t kReadBytes = 1u << 20;
  // With 64-byte slots a run holds 16384 of them, so 40000 slots take three reads, the last of
  // 7232.
  const std::uint32_t per_read =
      std::max<std::uint32_t>(1, static_cast<std::uint32_t>(kReadBytes / slot_length()));
  std::vector<std::uint8_t> run;
  for (std::uint32_t first = 1; first <= slots; first += per_read) {
    const std::uint32_t count = std::min(per_read, slots - first + 1);
    run.resize(static_cast<std::size_t>(count) * slot_length());
    std::size_t got = 0;
    if (const int e = file_->read_at(slot_offset(first), run, &got); e != 0)
      return Fault::from_errno(e, path_);
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::size_t at = static_cast<std::size_t>(i) * slot_length();
      if (at >= got) return {};  // the file ends: no slot after holds anything
      const std::span<std::uint8_t> bytes{run.data() + at, slot_length()};
      // The file may end inside this slot: with 64-byte slots and 100 bytes read, the second has
      // only 36.
      const SideSlot slot =
          classify(bytes, std::min<std::size_t>(got - at, slot_length()), first + i);
      if (slot.kind != SideSlot::Kind::kEmpty) each(first + i, slot);
    }
    if (got < run.size()) return {};
  }
  return {};
}

void SideFile::plan_write(std::uint32_t record_number, std::int32_t owner,
                          std::span<const std::uint8_t> record, ChangeSet* change) const {
  std::span<std::uint8_t> out =
      change->add(Target::kSide, slot_offset(record_number), slot_length());
  std::fill(out.begin(), out.end(), std::uint8_t{0});
  // The slot stays all zeros, which classify reads as empty; the owner is dropped.
  if (all_zero(record)) return;
  std::uint8_t* p = out.data();
  store_u32(p + 4, record_number);
  store_u32(p + 8, static_cast<std::uint32_t>(owner));
  // A record shorter than length_ keeps the zeros from above as its tail; a longer one is cut.
  std::memcpy(p + kSideSlotHeader, record.data(), std::min<std::size_t>(record.size(), length_));
  // Comes last, as it sums the number, owner and record stored above, the same bytes classify
  // checks.
  store_u32(p, crc_of({p + 4, out.size() - 4}));
}

// A failing write returns at once, before the sync, when earlier slots may already be emptied.
// Repeating the call is harmless, as it only writes zeros.
Fault SideFile::clear(const std::vector<std::uint32_t>& record_numbers) {
  const std::vector<std::uint8_t> zeros(slot_length(), 0);
  for (const std::uint32_t n : record_numbers) {
    if (const int e = file_->write_at(slot_offset(n), zeros); e != 0)
      return Fault::from_errno(e, path_);
  }
  return sync();
}

Fault SideFile::sync() {
  if (const int e = file_->sync(); e != 0) return Fault::from_errno(e, path_);
  return {};
}

}  // namespace zentory::files::storage
