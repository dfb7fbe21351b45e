// Data file header (512 bytes, integers little-endian):
//   0   8  magic "ZTRYDAT1"            8  2  format version (2; 1 = slots without checksums)
//   10  2  header length (512)         12 2  field count
//   14  2  record length               16 2  memo length (0 = no memo)
//   18  2  key count                   20 8  file identity (random, set at create)
//   32  8 * key count: per key: part offset u16, part length u16, kind u8 (0 text,
//       1 signed 16-bit, 2 signed 32-bit), attribute byte u8, reserved u16
//   448 4  crc32 of bytes 0..447
//   464 48 state: generation u64, slot count u32, live records u32, first free slot u32,
//          flags u8 at 484 (bit 0 keys behind, from the first change to the clean
//          close; bit 1 a batch is open), reserved, at 488 the sequence number u64 of
//          the newest change the file holds, at 496 the batch's slot count, live count
//          and memo block count u32 when it began, crc32 of bytes 464..507 at 508.
//          Files written before the sequence and the batch were kept hold zeros there:
//          sequence 0, no batch open.
// Slot (version 2): status u8, memo reference or free-list link u32, the record, crc32
// of the bytes before it. Version 1 slots end with the record.

#include "platform/files/storage/data_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "data/error_codes.h"
#include "platform/files/bytes.h"
#include "platform/files/file_names.h"
#include "platform/files/read_ahead_file.h"
#include "platform/files/replace_file.h"
#include "platform/files/log/redo_log.h"

namespace zentory::files::storage {
namespace {

constexpr std::uint8_t kMagic[8] = {'Z', 'T', 'R', 'Y', 'D', 'A', 'T', '1'};
constexpr std::uint32_t kStaticCrcOffset = 448;
constexpr std::uint32_t kKeyTableOffset = 32;
constexpr std::size_t kUpgradeBytes = 1u << 20;

}  // namespace

DataFile::DataFile(const FileDeclaration& declaration, std::string path)
    : declaration_(declaration), path_(std::move(path)) {}

void DataFile::prepare_new() {
  file_id_ = log::random_u64();
  version_ = kDataVersion;
  state_ = DataState{};
}

void DataFile::encode_header(std::span<std::uint8_t, kDataHeaderLength> header,
                             std::uint16_t version) const {
  std::fill(header.begin(), header.end(), 0);
  std::memcpy(header.data(), kMagic, 8);
  store_u16(header.data() + 8, version);
  store_u16(header.data() + 10, kDataHeaderLength);
  store_u16(header.data() + 12, declaration_.field_count);
  store_u16(header.data() + 14, declaration_.record_length);
  store_u16(header.data() + 16, declaration_.memo_length);
  store_u16(header.data() + 18, static_cast<std::uint16_t>(declaration_.keys.size()));
  store_u64(header.data() + 20, file_id_);
  std::uint8_t* k = header.data() + kKeyTableOffset;
  for (const KeyDeclaration& key : declaration_.keys) {
    store_u16(k, key.part.offset);
    store_u16(k + 2, key.part.length);
    k[4] = static_cast<std::uint8_t>(key.part.kind);
    k[5] = key.attributes;
    k += 8;
  }
  store_u32(header.data() + kStaticCrcOffset, crc_of({header.data(), kStaticCrcOffset}));
  encode_state(state_, header.subspan(kDataStateOffset));
}

Fault DataFile::write_new_header() {
  std::uint8_t header[kDataHeaderLength];
  encode_header(header, version_);
  if (const int e = file_->truncate(0); e != 0) return Fault::from_errno(e, path_);
  if (const int e = file_->write_at(0, header); e != 0) return Fault::from_errno(e, path_);
  return {};
}

Fault DataFile::load_header() {
  std::uint8_t header[kDataHeaderLength];
  std::size_t got = 0;
  if (const int e = file_->read_at(0, header, &got); e != 0) return Fault::from_errno(e, path_);
  if (got < kDataHeaderLength || std::memcmp(header, kMagic, 8) != 0 ||
      (load_u16(header + 8) != 1 && load_u16(header + 8) != kDataVersion) ||
      load_u16(header + 10) != kDataHeaderLength ||
      load_u32(header + kStaticCrcOffset) != crc_of({header, kStaticCrcOffset}))
    return Fault::code(data::kInvalidDataFile);
  version_ = load_u16(header + 8);
  file_id_ = load_u64(header + 20);

  const std::uint16_t key_count = load_u16(header + 18);
  if (load_u16(header + 12) != declaration_.field_count ||
      load_u16(header + 14) != declaration_.record_length ||
      load_u16(header + 16) != declaration_.memo_length || key_count != declaration_.keys.size())
    return Fault::fatal(data::kInvalidRecordDeclaration,
                        path_ + ": stored declaration differs from the program's");
  const std::uint8_t* k = header + kKeyTableOffset;
  for (std::size_t i = 0; i < key_count; ++i, k += 8) {
    const KeyDeclaration& key = declaration_.keys[i];
    if (load_u16(k) != key.part.offset || load_u16(k + 2) != key.part.length ||
        k[4] != static_cast<std::uint8_t>(key.part.kind) || k[5] != key.attributes)
      return Fault::fatal(data::kInvalidKeyDeclaration,
                          path_ + ": key " + std::to_string(i + 1) + " declared otherwise");
  }
  return {};
}

namespace {

DataState decode_state(const std::uint8_t* bytes) {
  DataState s;
  s.generation = load_u64(bytes);
  s.slot_count = load_u32(bytes + 8);
  s.live_count = load_u32(bytes + 12);
  s.free_head = load_u32(bytes + 16);
  s.keys_behind = (bytes[20] & 1) != 0;
  s.batch_open = (bytes[20] & 2) != 0;
  s.batch_overwrote = (bytes[20] & 4) != 0;
  s.applying = (bytes[20] & 8) != 0;
  s.applying_span = static_cast<std::uint32_t>(bytes[21]) |
                    (static_cast<std::uint32_t>(bytes[22]) << 8) |
                    (static_cast<std::uint32_t>(bytes[23]) << 16);
  s.sequence = load_u64(bytes + 24);
  s.batch_slots = load_u32(bytes + 32);
  s.batch_live = load_u32(bytes + 36);
  s.batch_memo_blocks = load_u32(bytes + 40);
  return s;
}

}  // namespace

Fault DataFile::load_state() {
  std::uint8_t bytes[kDataStateLength];
  std::size_t got = 0;
  if (const int e = file_->read_at(kDataStateOffset, bytes, &got); e != 0)
    return Fault::from_errno(e, path_);
  if (got < kDataStateLength || load_u32(bytes + 44) != crc_of({bytes, 44}))
    return Fault::code(data::kInvalidDataFile);
  const DataState s = decode_state(bytes);
  std::uint64_t size = 0;
  if (const int e = file_->size(&size); e != 0) return Fault::from_errno(e, path_);
  if (s.slot_count > 0x7FFFFFFFu || s.live_count > s.slot_count || s.free_head > s.slot_count ||
      (s.batch_open && (s.batch_slots > s.slot_count || s.batch_live > s.batch_slots)) ||
      size < kDataHeaderLength + static_cast<std::uint64_t>(s.slot_count) * stored_length())
    return Fault::code(data::kInvalidDataFile);
  state_ = s;
  return {};
}

std::uint64_t DataFile::stored_sequence() const {
  DataState s;
  return stored_state(&s) ? s.sequence : 0;
}

bool DataFile::stored_state(DataState* out) const {
  std::uint8_t bytes[kDataStateLength];
  std::size_t got = 0;
  if (file_->read_at(kDataStateOffset, bytes, &got) != 0 || got < kDataStateLength ||
      load_u32(bytes + 44) != crc_of({bytes, 44}))
    return false;
  *out = decode_state(bytes);
  return true;
}

Fault DataFile::write_applying_mark(std::uint64_t newest) {
  // The mark of a replay that starts after everything the file holds.
  return write_replay_mark(~std::uint64_t{0}, newest);
}

Fault DataFile::write_replay_mark(std::uint64_t base, std::uint64_t newest) {
  DataState s;
  if (!stored_state(&s)) return Fault::fatal(data::kInvalidDataFile, path_ + ": header damaged");
  s.sequence = std::min(s.sequence, base);
  s.applying = true;
  s.applying_span = static_cast<std::uint32_t>(
      std::min<std::uint64_t>(newest > s.sequence ? newest - s.sequence : 0, kMaxApplyingSpan));
  std::uint8_t bytes[kDataStateLength];
  encode_state(s, bytes);
  if (const int e = file_->write_at(kDataStateOffset, bytes); e != 0)
    return Fault::fatal_errno(e, path_);
  return {};
}

void DataFile::encode_state(const DataState& state, std::span<std::uint8_t> out) const {
  std::fill(out.begin(), out.end(), 0);
  store_u64(out.data(), state.generation);
  store_u32(out.data() + 8, state.slot_count);
  store_u32(out.data() + 12, state.live_count);
  store_u32(out.data() + 16, state.free_head);
  // Bit 1 leaves bit 0 set: an earlier program reads any non-zero flags byte as keys
  // behind, which an open batch always is.
  const bool open = state.batch_open || state.applying;
  out[20] = static_cast<std::uint8_t>(
      (state.keys_behind || open ? 1 : 0) | (state.batch_open ? 2 : 0) |
      (state.batch_open && state.batch_overwrote ? 4 : 0) | (state.applying ? 8 : 0));
  if (state.applying) {
    out[21] = static_cast<std::uint8_t>(state.applying_span);
    out[22] = static_cast<std::uint8_t>(state.applying_span >> 8);
    out[23] = static_cast<std::uint8_t>(state.applying_span >> 16);
  }
  store_u64(out.data() + 24, state.sequence);
  store_u32(out.data() + 32, state.batch_slots);
  store_u32(out.data() + 36, state.batch_live);
  store_u32(out.data() + 40, state.batch_memo_blocks);
  store_u32(out.data() + 44, crc_of({out.data(), 44}));
}

void DataFile::plan_slot(std::uint32_t slot, std::uint8_t status, std::uint32_t memo_ref,
                         std::span<const std::uint8_t> record, ChangeSet* change) const {
  std::span<std::uint8_t> out = change->add(Target::kData, slot_offset(slot), stored_length());
  out[0] = status;
  store_u32(out.data() + 1, memo_ref);
  if (record.empty())
    std::fill(out.begin() + kRecordHeaderLength, out.end(), 0);
  else
    std::memcpy(out.data() + kRecordHeaderLength, record.data(), declaration_.record_length);
  seal_slot(out.data());
}

bool DataFile::slot_is_sound(const std::uint8_t* slot) const {
  if (!has_slot_checksums()) return true;
  const std::size_t covered = kRecordHeaderLength + declaration_.record_length;
  return load_u32(slot + covered) == crc_of({slot, covered});
}

void DataFile::seal_slot(std::uint8_t* slot) const {
  if (!has_slot_checksums()) return;
  const std::size_t covered = kRecordHeaderLength + declaration_.record_length;
  store_u32(slot + covered, crc_of({slot, covered}));
}

Fault DataFile::read_slot(std::uint32_t slot, std::span<std::uint8_t> out) const {
  return read_slots(slot, 1, out);
}

Fault DataFile::read_slots(std::uint32_t first, std::uint32_t count,
                           std::span<std::uint8_t> out) const {
  if (Fault f = read_slots_as_stored(first, count, out); f.failed()) return f;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (!slot_is_sound(out.data() + static_cast<std::size_t>(i) * stored_length()))
      return Fault::fatal(data::kInvalidDataFile,
                          path_ + " record " + std::to_string(first + i) + ": damaged");
  }
  return {};
}

Fault DataFile::read_slots_as_stored(std::uint32_t first, std::uint32_t count,
                                     std::span<std::uint8_t> out) const {
  const std::size_t length = static_cast<std::size_t>(count) * stored_length();
  if (before_read_) {
    if (Fault f = before_read_(slot_offset(first), length); f.failed()) return f;
  }
  std::size_t got = 0;
  if (const int e = file_->read_at(slot_offset(first), out.first(length), &got); e != 0)
    return Fault::fatal_errno(e, path_ + " record " + std::to_string(first));
  if (got < length)
    return Fault::fatal(data::kInvalidDataFile,
                        path_ + " record " + std::to_string(first) + ": file ends inside it");
  return {};
}

Fault DataFile::upgrade(FileSystem& fs) {
  if (has_slot_checksums()) return {};
  const std::string temporary = path_ + std::string(kTemporaryExtension);
  std::unique_ptr<FileHandle> handle;
  if (const int e = fs.open(temporary, OpenMode::kCreateNew, &handle); e != 0)
    return Fault::from_errno(e, temporary);
  // Locked before it takes the name, so that no other open can use it in between (and
  // not removed below when another holds it).
  if (const int e = handle->lock_exclusive(); e != 0) return Fault::from_errno(e, temporary);
  FileIdentity made;
  if (const int e = handle->identity(&made); e != 0) return Fault::from_errno(e, temporary);
  // Made private; the data file's own access is given through the open file, before
  // the records go in.
  Fault f;
  if (const int e = fs.copy_access(path_, *handle, OpenMode::kCreateNew); e != 0)
    f = Fault::from_errno(e, temporary);
  if (!f.failed()) f = copy_upgraded(handle.get(), temporary);
  bool name_taken = false;
  if (!f.failed()) {
    if (const int e = rename_made_file(fs, made, temporary, path_); e != 0) {
      name_taken = e == ELOOP;  // what holds the scratch name now is not ours
      f = Fault::from_errno(e, path_);
    }
  }
  if (f.failed()) {
    // Nothing under the data file's name has changed: it stays as it was.
    handle.reset();
    if (!name_taken) (void)fs.remove(temporary);
    version_ = 1;
    return f;
  }
  version_ = kDataVersion;
  // From here the new file holds the name: it is the one to use, whatever follows. Its
  // name must be durable before any change is logged with the new slot offsets.
  file_ = std::make_unique<ReadAheadFile>(std::move(handle));
  if (const int e = fs.sync_directory(path_); e != 0) return Fault::from_errno(e, path_);
  return {};
}

Fault DataFile::copy_upgraded(FileHandle* handle, const std::string& temporary) const {
  if (const int e = handle->truncate(0); e != 0) return Fault::from_errno(e, temporary);
  const std::uint32_t old_length = stored_length();
  const std::uint32_t new_length = old_length + kSlotChecksumLength;
  const std::uint32_t per_read = std::max<std::uint32_t>(1, kUpgradeBytes / new_length);
  std::vector<std::uint8_t> in(static_cast<std::size_t>(per_read) * old_length);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(per_read) * new_length);
  for (std::uint32_t first = 1; first <= state_.slot_count; first += per_read) {
    const std::uint32_t count = std::min(per_read, state_.slot_count - first + 1);
    const std::size_t in_bytes = static_cast<std::size_t>(count) * old_length;
    std::size_t got = 0;
    const std::uint64_t before = first - std::uint64_t{1};
    if (const int e =
            file_->read_at(kDataHeaderLength + before * old_length, {in.data(), in_bytes}, &got);
        e != 0)
      return Fault::from_errno(e, path_);
    if (got < in_bytes) return Fault::code(data::kInvalidDataFile);
    for (std::uint32_t i = 0; i < count; ++i) {
      std::uint8_t* slot = out.data() + static_cast<std::size_t>(i) * new_length;
      std::memcpy(slot, in.data() + static_cast<std::size_t>(i) * old_length, old_length);
      store_u32(slot + old_length, crc_of({slot, old_length}));
    }
    if (const int e = handle->write_at(kDataHeaderLength + before * new_length,
                                       {out.data(), static_cast<std::size_t>(count) * new_length});
        e != 0)
      return Fault::from_errno(e, temporary);
  }
  std::uint8_t header[kDataHeaderLength];
  encode_header(header, kDataVersion);
  if (const int e = handle->write_at(0, header); e != 0) return Fault::from_errno(e, temporary);
  if (const int e = handle->sync(); e != 0) return Fault::from_errno(e, temporary);
  return {};
}

Fault DataFile::sync() {
  if (const int e = file_->sync(); e != 0) return Fault::from_errno(e, path_);
  return {};
}

}  // namespace zentory::files::storage
