// The keyed file's parts and state, shared by the files that implement its operations
// (opening and closing, positioning and reading, changes, rebuilding, checking).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/files/btree.h"
#include "platform/files/change_set.h"
#include "platform/files/data_file.h"
#include "platform/files/fault.h"
#include "platform/files/key_file.h"
#include "platform/files/keyed_file.h"
#include "platform/files/memo_file.h"
#include "platform/files/pending_writes.h"
#include "platform/files/read_caches.h"
#include "platform/files/redo_log.h"

namespace zentory::files {

// One side of a position: which entries the next read forward (lower bound) or back
// (upper bound) may return.
struct Bound {
  enum Kind : std::uint8_t {
    kNothing,    // no entry: the read meets the end at once
    kAll,        // the first (last) entry of the key
    kInclusive,  // the first entry >= entry (last entry <= entry)
    kExclusive,  // the first entry > entry (last entry < entry)
  };
  Kind kind = kAll;
  std::vector<std::uint8_t> entry;
};

// Where next() and previous() read from. After a read it is "on" the entry read: both
// bounds exclusive at that entry, so it holds even when that entry is gone.
struct Position {
  std::size_t key = 0;
  Bound forward;
  Bound back;
};

// A record's entry in every key, and which keys take it.
struct KeyEntries {
  std::vector<std::uint8_t> bytes;  // entry of key k at offsets[k]
  std::vector<std::size_t> offsets;
  std::vector<bool> taken;
};

// What tells add, put and delete apart: whether the change starts from the stored record
// last read (put, delete), and whether it leaves the buffer stored as that record (add, put).
struct RecordEdit {
  bool from_stored = false;
  bool to_buffer = false;
};

class KeyedFile::Impl {
 public:
  Impl(FileDeclaration declaration, FileOptions options);

  enum class State : std::uint8_t {
    kClosed,
    kOpen,
    kNeedsRebuild,  // data and memo open, keys unusable until build()
    kFailed,        // a fatal failure: only close() is of use
  };

  // Opening (keyed_file.cpp).
  Fault check_declaration() const;
  Fault open_data_and_memo();
  Fault open_keys();
  Fault measure_room();
  Fault replay_log();
  void close_all();
  Fault finish_session();
  Fault create_files();

  // Reading (keyed_file_read.cpp).
  // The position is `position` now, and nothing found from the old one serves.
  void reposition(Position position);
  // What the next read forward (back) would return: invalid at the end.
  Fault find(bool forward, TreeCursor* c);
  Fault find_forward_in_tree(TreeCursor* c);
  Fault find_back_in_tree(TreeCursor* c);
  // Leaves the entry it read in entry_read_.
  Fault read_entry_record(const TreeCursor& c, std::uint32_t* record_number);
  Fault read_record(std::uint32_t record_number, bool* exists);
  Fault move(bool forward, bool read, bool* moved);
  // Puts the position on the entry at `c`; `entry`: its bytes when known (else empty).
  void place_on(const TreeCursor& c, std::span<const std::uint8_t> entry);

  // Changes (keyed_file_change.cpp).
  Fault may_change() const;
  Fault value_taken(std::size_t key, const std::uint8_t* value, std::uint32_t except, bool* taken);
  Fault reserve(const ChangeSet& change);
  Fault commit(const ChangeSet& change);
  Fault flush_pending();
  void connect_flushing();
  Fault apply(const ChangeSet& change, bool from_log);
  void maybe_checkpoint();
  void checkpoint();
  static Fault after_commit(Fault f);
  // The record last read, as the data file holds it: where put and delete start.
  // `record` and `chain` point into the cached image and hold until it is refilled.
  struct StoredRecord {
    std::uint32_t slot = 0;
    const std::vector<std::uint32_t>* chain = nullptr;  // its memo blocks
    std::span<const std::uint8_t> record;
    std::uint32_t memo = 0;  // its memo reference
  };
  // 33 when no record was read since the key was last set, or it has been deleted.
  // REQUIRES: may_change().
  Fault load_current(StoredRecord* stored);
  // After a change wrote record `slot` from the buffer: what it now holds.
  void keep_written(std::uint32_t slot, std::uint32_t memo_ref, std::vector<std::uint32_t> chain);
  void entries_of(std::span<const std::uint8_t> record, std::uint32_t record_number,
                  KeyEntries* out) const;
  // Add, put and delete, in the steps of keyed_file_change.cpp.
  Fault change_record(RecordEdit edit);
  Fault refuse_repeats(const KeyEntries* before, const KeyEntries& after,
                       std::uint32_t record_number);
  Fault take_slot(DataState* state, std::uint32_t* slot);
  Fault move_entries(const KeyEntries* before, KeyEntries* after, std::uint32_t slot);
  // Batches (keyed_file_change.cpp).
  Fault begin_batch();
  Fault commit_batch();
  Fault plan_undo(const ChangeSet& change);

  // Rebuilding (keyed_file_build.cpp).
  Fault build_keys(bool* duplicates);

  // Checking (keyed_file_check.cpp).
  Fault check(std::vector<std::string>* problems);

  // The operation's status for `f`; a fatal failure also puts the file in kFailed.
  Status report(Operation op, const Fault& f);
  Fault usable_for_keys() const;
  Fault check_key(std::size_t key) const;

  FileDeclaration declaration_;
  FileOptions options_;
  FileSystem& fs_;
  std::vector<std::uint8_t> record_;
  std::vector<std::uint8_t> memo_;
  std::vector<std::uint8_t> slot_;  // scratch: one stored record

  State state_ = State::kClosed;
  bool read_only_ = false;
  Fault failure_;  // why the state is kFailed
  std::unique_ptr<DataFile> data_;
  std::unique_ptr<MemoFile> memo_file_;
  std::unique_ptr<RedoLog> log_;
  std::vector<SetAside> set_aside_;  // by the last create
  PendingWrites pending_;            // committed, not yet written to the data and memo files
  // Scratch of the reads and changes, kept to spare allocations.
  std::vector<std::uint8_t> memo_read_;
  std::vector<std::uint8_t> probe_;
  std::vector<std::uint8_t> entry_read_;
  ChangeSet change_;
  KeyEntries entries_before_;
  KeyEntries entries_after_;
  std::vector<std::unique_ptr<KeyFile>> keys_;
  bool changed_ = false;         // a change was committed since the last clean state
  std::uint64_t data_room_ = 0;  // the data file's length, reserved room included
  std::uint64_t memo_room_ = 0;
  bool sync_failed_ = false;  // a checkpoint failed: the log keeps everything
  // The open batch: the data and memo files' ends when it began (bytes from there on
  // need no before-image: the state it began with does not count them).
  bool in_batch_ = false;
  std::uint64_t batch_data_end_ = 0;
  std::uint64_t batch_memo_end_ = 0;
  ChangeSet undo_;
  Fault checkpoint_failure_;  // why, reported by close

  Position position_;
  std::int32_t current_ = 0;  // record number of the record last read (0: none)
  ReadCaches caches_;
};

// "ZENTORY.DAT record 12" and the like, for fatal reports.
std::string record_place(const std::string& path, std::uint32_t record_number);

}  // namespace zentory::files
