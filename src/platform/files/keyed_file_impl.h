// The keyed file's parts and state, shared by the files that implement its operations
// (opening and closing, positioning and reading, changes, rebuilding, checking).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/files/btree/btree.h"
#include "platform/files/btree/key_file.h"
#include "platform/files/btree/read_caches.h"
#include "platform/files/change_set.h"
#include "platform/files/fault.h"
#include "platform/files/keyed_file.h"
#include "platform/files/log/pending_writes.h"
#include "platform/files/log/redo_log.h"
#include "platform/files/storage/data_file.h"
#include "platform/files/storage/history_file.h"
#include "platform/files/storage/memo_file.h"
#include "platform/files/storage/side_file.h"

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
  std::vector<std::uint8_t> taken;  // 1 where key k takes the record (bytes: cheaper than bits)
};

// The record buffer that every operation works on.
struct RecordBuffer {
  std::vector<std::uint8_t> record;
  std::vector<std::uint8_t> memo;  // empty when no memo is declared
  std::vector<std::uint8_t> side;  // empty when no side record is declared
};

// The files of an open session, and what is known of them. close_all lets them go in the
// reverse order of these members: the data file, whose lock keeps other sessions out, last.
struct OpenFiles {
  std::unique_ptr<storage::DataFile> data;
  std::unique_ptr<storage::MemoFile> memo;  // none when no memo is declared
  // None when the declaration keeps no history, or a file opened for reading only has
  // none yet.
  std::unique_ptr<storage::HistoryFile> history;
  // The history was made by this open (the data file's earlier changes have none): what
  // the log holds for an earlier history is not replayed into it.
  bool history_new = false;
  // None when the declaration has no side records, or the file has none and could not be
  // given one (opened for reading only, or in a folder that takes no new file).
  std::unique_ptr<storage::SideFile> side;
  std::unique_ptr<log::RedoLog> log;
  std::vector<std::unique_ptr<btree::KeyFile>> keys;
  log::PendingWrites pending;  // committed, not yet written to the data and memo files
  bool read_only = false;
  std::uint64_t data_room = 0;  // the data file's length, reserved room included
  std::uint64_t memo_room = 0;
  std::uint64_t history_room = 0;
  std::uint64_t side_room = 0;
  // No byte may be written at or past this offset (the process's file-size limit, as
  // `ulimit -f` sets it): a change that would is refused before it is logged, where the
  // write itself, put off until later, would fail after the save was reported done.
  std::uint64_t size_limit = ~std::uint64_t{0};
};

// One of the files a change writes to (Target), as the writes see it.
struct TargetFile {
  FileHandle* file = nullptr;  // nullptr: the file is not kept
  const std::string* path = nullptr;
  std::uint64_t* room = nullptr;  // its length, the room taken ahead included
  std::uint64_t header = 0;       // its header's length: the records start there
  std::uint64_t state_offset = 0;
  std::uint64_t state_length = 0;
  std::uint64_t unit = 0;  // the length of each record; 0: entries of any length
};

// The open batch: the data and memo files' ends when it began (bytes from there on need
// no before-image: the state it began with does not count them).
struct Batch {
  bool open = false;
  // Whether the data file's header records the batch yet: written and synced before the
  // batch's first change goes anywhere.
  bool recorded = false;
  std::uint64_t data_end = 0;
  std::uint64_t memo_end = 0;
  std::uint64_t side_end = 0;
  ChangeSet undo;  // the undo record being logged
};

// Buffers the reads and changes use again, kept to spare allocations: what one holds
// serves only the operation that filled it.
struct Scratch {
  std::vector<std::uint8_t> slot;        // one stored record
  std::vector<std::uint8_t> memo_read;   // a memo, read before it goes to the buffer
  std::vector<std::uint8_t> probe;       // the entry value_taken looks for
  std::vector<std::uint8_t> entry;       // the entry a read found
  std::vector<std::uint8_t> leaf_entries;  // a scan's entries of one leaf
  ChangeSet change;                      // a change's after-images
  std::vector<std::uint8_t> old_memo;    // a changed record's memo as stored, for its entry
  std::vector<std::uint32_t> old_chain;  // and its blocks, when no image kept them
  std::vector<std::uint8_t> side_slot;   // a side record's slot as read
  KeyEntries before;                     // a changed record's entries as stored,
  KeyEntries after;                      // and as the change leaves them
};

// What tells add, put and delete apart: whether the change starts from the stored record
// last read (put, delete), and whether it leaves the buffer stored as that record (add, put).
struct RecordEdit {
  bool from_stored = false;
  bool to_buffer = false;
  bool restores = false;  // an add the history records as a restore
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
  // Where the session stands; close_all starts it afresh.
  struct Session {
    State state = State::kClosed;
    Fault failure;             // why the state is kFailed
    bool changed = false;      // a change was committed since the last clean state
    Fault checkpoint_failure;  // the log keeps everything from then on; close reports it
  };

  // Opening (keyed_file.cpp).
  Fault check_declaration() const;
  Fault open_data_and_memo();
  Fault open_history(OpenMode mode);
  // The side file, begun when missing (keyed_file_side.cpp).
  Fault open_side(OpenMode mode);
  Fault put_side(const std::string& path, std::uint64_t file_id, const std::string& access_of);
  // A mending rebuild's: empties the side slots of live records (`deleted` by record
  // number: 0 for those) whose checksum fails, and names them in the log recovery.
  Fault empty_damaged_sides(const std::vector<std::uint8_t>& deleted);
  // Syncs the memo, history and side files (the data file is synced on its own).
  Fault sync_companions();
  Fault load_history();
  Fault mend_history();
  Fault set_history_aside();
  // Writes `bytes` as the whole history file (replaced under a scratch name), then opens
  // it with its header and state.
  Fault put_history(const std::string& path, std::span<const std::uint8_t> bytes,
                    const std::string& access_of, std::uint64_t file_id);
  Fault open_keys();
  Fault measure_room();
  Fault replay_log();
  Fault undo_open_batch();
  void close_all();
  Fault finish_session();
  Fault create_files();

  // Reading (keyed_file_read.cpp).
  // The position is `position` now, and nothing found from the old one serves.
  void reposition(Position position);
  // What the next read forward (back) would return: invalid at the end.
  Fault find(bool forward, btree::TreeCursor* c);
  Fault find_forward_in_tree(btree::TreeCursor* c);
  Fault find_back_in_tree(btree::TreeCursor* c);
  // Leaves the entry it read in scratch_.entry.
  Fault read_entry_record(const btree::TreeCursor& c, std::uint32_t* record_number);
  Fault read_record(std::uint32_t record_number, bool* exists);
  Fault move(bool forward, bool read, bool* moved);
  // The scan's part for the entries at `c` to the end of its leaf (*ended: `each`
  // stopped it).
  Fault scan_leaf(const btree::TreeCursor& c, const std::function<bool()>& each, bool* ended);
  // Puts the position on the entry at `c`; `entry`: its bytes when known (else empty).
  void place_on(const btree::TreeCursor& c, std::span<const std::uint8_t> entry);

  // Changes (keyed_file_change.cpp).
  Fault may_change() const;
  Fault value_taken(std::size_t key, const std::uint8_t* value, std::uint32_t except, bool* taken);
  Fault reserve(const ChangeSet& change);
  Fault commit(const ChangeSet& change);
  Fault flush_pending();
  void connect_flushing();
  TargetFile target_file(Target target);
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
  // What record `slot`'s side slot holds for a record owned by `owner`: its side record
  // (empty when it has none, or the slot is another record's, left by a program that does
  // not keep side records) and whether the slot holds anything at all. Damage is fatal.
  Fault stored_side(std::uint32_t slot, std::int32_t owner, std::span<const std::uint8_t>* side,
                    bool* occupied);
  // What record `slot`'s side slot holds, whoever's it is (empty past the side file's
  // end, and when there is no side file).
  Fault read_side_slot(std::uint32_t slot, storage::SideSlot* out);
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
  Fault take_slot(storage::DataState* state, std::uint32_t* slot);
  Fault move_entries(const KeyEntries* before, KeyEntries* after, std::uint32_t slot);
  // The change's history entry and the history's new state, when a history is kept.
  Fault plan_history(RecordEdit edit, const StoredRecord& old,
                     std::span<const std::uint8_t> old_side, std::uint32_t slot,
                     std::uint64_t sequence, storage::HistoryState* state, ChangeSet* change);
  // The stamp of the entry being planned: valid until the next call.
  const HistoryStamp& next_stamp();
  // Batches (keyed_file_change.cpp).
  storage::DataState overwriting(storage::DataState state) const;
  Fault begin_batch();
  Fault commit_batch();
  Fault plan_undo(const ChangeSet& change);

  // Rebuilding (keyed_file_build.cpp).
  Fault build_keys(bool* duplicates);

  // Checking (keyed_file_check.cpp).
  Fault check(std::vector<std::string>* problems);

  // The history (keyed_file_history.cpp).
  Fault read_history(const std::function<bool(const HistoryEntry&)>& each, HistoryReading* reading);

  // The operation's status for `f`; a fatal failure also puts the file in kFailed.
  Status report(Operation op, const Fault& f);
  Fault usable_for_keys() const;
  Fault check_key(std::size_t key) const;

  // What the file is, and where its files are.
  FileDeclaration declaration_;
  FileOptions options_;
  FileSystem& fs_;
  RecordBuffer buffer_;
  Session session_;
  OpenFiles files_;
  Batch batch_;
  // Where next() and previous() read from, and the record last read (0: none).
  Position position_;
  std::int32_t current_ = 0;
  btree::ReadCaches caches_;
  Scratch scratch_;
  std::vector<SetAside> set_aside_;  // by the last create
  LogRecovery log_recovery_;         // by the last open
  bool batch_taken_back_ = false;    // by the last open
  std::string history_user_;         // who the entries name, looked up once
  HistoryStamp stamp_;               // the last stamp, reused within its second
};

// "ZENTORY.DAT record 12" and the like, for fatal reports.
std::string record_place(const std::string& path, std::uint32_t record_number);

}  // namespace zentory::files
