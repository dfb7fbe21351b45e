// The data file: a 512-byte header holding the declaration the file was made with and
// its changing state, then fixed slots of the 5-byte record header, the record and the
// slot's checksum. Record number n (from 1) is slot n. A deleted slot keeps status bit
// 0x10 and, in place of its memo reference, the number of the next deleted slot: the
// free list. Files of version 1 have no checksum in their slots; they are read as they
// are, and brought up to version 2 (upgrade()) when opened for writing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/files/change_set.h"
#include "platform/files/declaration.h"
#include "platform/files/fault.h"
#include "platform/files/file_system.h"

namespace zentory::files::storage {

inline constexpr std::uint32_t kDataHeaderLength = 512;
inline constexpr std::uint32_t kDataStateOffset = 464;
inline constexpr std::uint32_t kDataStateLength = kDataHeaderLength - kDataStateOffset;
inline constexpr std::uint32_t kRecordHeaderLength = 5;
inline constexpr std::uint32_t kSlotChecksumLength = 4;  // after the record, version 2 on
inline constexpr std::uint16_t kDataVersion = 2;
inline constexpr std::uint8_t kStatusDeleted = 0x10;
inline constexpr std::size_t kMaxKeys = 32;
inline constexpr std::uint32_t kMaxApplyingSpan = 0xFFFFFF;  // 24 bits in the header

// The part of the header that changes: rewritten (as one 48-byte after-image) by every
// change, and synced at checkpoints.
struct DataState {
  std::uint64_t generation = 1;  // moves on at every clean close; key files carry it
  std::uint32_t slot_count = 0;  // slots in the file, live and deleted
  std::uint32_t live_count = 0;
  std::uint32_t free_head = 0;  // first deleted slot, 0 = none
  // Set by every change, cleared by a clean close: the key files may lag behind the
  // data (whatever became of the log), so open asks for a rebuild.
  bool keys_behind = false;
  // The log sequence number of the newest change the file holds (0 in files written
  // before the numbers were kept): a replay applies nothing older over it.
  std::uint64_t sequence = 0;
  // An open batch, recorded (and synced) when it begins, with the counts it began with:
  // an open can take the batch back from this alone when the log is damaged or gone.
  // A batch only ever appends (slots past batch_slots, memo blocks past
  // batch_memo_blocks), so the counts are all it takes.
  bool batch_open = false;
  std::uint32_t batch_slots = 0;
  std::uint32_t batch_live = 0;
  std::uint32_t batch_memo_blocks = 0;
  // Set in the stored state before the writes of logged changes go to the data and memo
  // files, cleared by the state those writes end with: changes sequence + 1 up to
  // sequence + applying_span may be half written. Only their log records can finish
  // them, so an open that cannot read those records refuses instead of guessing.
  bool applying = false;
  std::uint32_t applying_span = 0;  // up to kMaxApplyingSpan
  // A change of the open batch overwrote a record (or notes block) the batch began with,
  // so taking the batch back needs the log's before-images, not only the counts. Set
  // (and synced) before the first such overwrite.
  bool batch_overwrote = false;
  std::uint64_t applying_newest() const { return applying ? sequence + applying_span : 0; }
  bool operator==(const DataState&) const = default;
};

class DataFile {
 public:
  DataFile(const FileDeclaration& declaration, std::string path);

  const std::string& path() const { return path_; }
  const FileDeclaration& declaration() const { return declaration_; }
  std::uint32_t stored_length() const {
    return kRecordHeaderLength + declaration_.record_length +
           (has_slot_checksums() ? kSlotChecksumLength : 0);
  }
  // The layout: 1 (slots without a checksum) or kDataVersion.
  std::uint16_t version() const { return version_; }
  bool has_slot_checksums() const { return version_ >= 2; }
  // For reading a file whose header cannot be trusted.
  void assume_version(std::uint16_t version) { version_ = version; }
  std::uint64_t slot_offset(std::uint32_t slot) const {
    return kDataHeaderLength + static_cast<std::uint64_t>(slot - 1) * stored_length();
  }
  std::uint64_t file_id() const { return file_id_; }
  const DataState& state() const { return state_; }
  DataState& state() { return state_; }
  FileHandle* handle() { return file_.get(); }
  void attach(std::unique_ptr<FileHandle> file) { file_ = std::move(file); }
  // Runs before every read of slots, with the range about to be read (writes still
  // waiting that touch it go out first).
  void set_before_read(std::function<Fault(std::uint64_t, std::uint64_t)> hook) {
    before_read_ = std::move(hook);
  }
  void close() { file_.reset(); }

  // Draws a new identity for a new, empty file.
  void prepare_new();
  // Writes the header of the new file and cuts the file to it.
  Fault write_new_header();
  // Reads the header: 36 when it is not a data file header of ours; 47 / 42 (fatal) when
  // it was made with another declaration. The state is checked by load_state().
  Fault load_header();
  // Reads and checks the state part (after any replay) and the file's length.
  Fault load_state();
  // The sequence number the state part holds as stored, before any replay: 0 when it
  // cannot be read or fails its checksum.
  std::uint64_t stored_sequence() const;
  // The state part as stored, before any replay: false when it cannot be read or fails
  // its checksum.
  bool stored_state(DataState* out) const;
  // Marks the stored state as being written up to change `newest` (DataState::applying),
  // before the writes of the changes after its own sequence number go out.
  Fault write_applying_mark(std::uint64_t newest);
  // The same for a replay of the log's changes after `base` up to `newest`: it writes
  // their after-images in order, the oldest first, so until it ends the file may hold
  // records older than its own number says. The stored number goes back to `base` with
  // the mark, so that an open which finds the replay cut short, and a log that cannot
  // give those changes again, refuses instead of taking the file for a sound older one.
  Fault write_replay_mark(std::uint64_t base, std::uint64_t newest);

  // The after-image of the state part holding `state`.
  void encode_state(const DataState& state, std::span<std::uint8_t> out) const;
  void plan_state(const DataState& state, ChangeSet* change) const {
    encode_state(state, change->add(Target::kData, kDataStateOffset, kDataStateLength));
  }
  // The after-image of a slot.
  void plan_slot(std::uint32_t slot, std::uint8_t status, std::uint32_t memo_ref,
                 std::span<const std::uint8_t> record, ChangeSet* change) const;

  // Reads slot `slot` (1..slot_count) into out (stored_length() bytes); a slot whose
  // checksum does not hold is a fatal 36 naming the record.
  Fault read_slot(std::uint32_t slot, std::span<std::uint8_t> out) const;
  // Reads `count` consecutive slots from `first` into out, checking each the same way.
  Fault read_slots(std::uint32_t first, std::uint32_t count, std::span<std::uint8_t> out) const;
  // The same without checking the checksums: for the checks and the rebuild, which
  // judge each slot themselves (slot_is_sound) and go on past a damaged one.
  Fault read_slots_as_stored(std::uint32_t first, std::uint32_t count,
                             std::span<std::uint8_t> out) const;
  // Whether the slot's checksum holds (always, in a version 1 file).
  bool slot_is_sound(const std::uint8_t* slot) const;
  // Sets the checksum of a slot image (stored_length() bytes) from its other bytes.
  void seal_slot(std::uint8_t* slot) const;

  // Rewrites a version 1 file as version 2: every slot, with its checksum, into
  // `<name>.TMP`, which is synced, locked and renamed over the file; the directory is
  // synced and the new file takes the old one's place here. A crash at any point leaves
  // either the old file or the new one under the name, each whole. The log must be
  // empty (after a replay): its offsets are those of the old layout. A failure before
  // the rename (no room for the copy) leaves the file as it was, still version 1;
  // after it, has_slot_checksums() is true and the open must not go on.
  Fault upgrade(FileSystem& fs);

  // Writes the state part directly (not through the log).
  Fault write_state(const DataState& state);
  // Makes the live count and the free list agree with the slots' status bytes:
  // `deleted[n]` says whether slot n is deleted, `links[n]` is its memo reference field
  // (the free-list link of a deleted slot). Writes only when they disagree.
  Fault repair(const std::vector<std::uint8_t>& deleted, const std::vector<std::uint32_t>& links,
               bool* repaired);

  Fault sync();

 private:
  const FileDeclaration& declaration_;
  std::string path_;
  std::unique_ptr<FileHandle> file_;
  void encode_header(std::span<std::uint8_t, kDataHeaderLength> header,
                     std::uint16_t version) const;
  // Writes the slots and header of the upgraded file into `handle`, locked, and syncs it.
  Fault copy_upgraded(FileHandle* handle, const std::string& temporary) const;

  std::function<Fault(std::uint64_t, std::uint64_t)> before_read_;
  std::uint64_t file_id_ = 0;
  std::uint16_t version_ = kDataVersion;
  DataState state_;
};

}  // namespace zentory::files::storage
