// The keyed record-file manager: a data file of fixed records, a memo per record, and up
// to 32 keys kept as B+trees in companion files, all changed through a redo log so that a
// change that returned success survives a crash or power cut whole.
//
// The manager knows a declaration, not what the records mean. Every operation works on
// the file's one record buffer (record() and memo()) and returns a Status carrying the
// code of the error table (0 = success); nothing throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/files/declaration.h"
#include "platform/files/file_names.h"
#include "platform/files/file_system.h"
#include "platform/files/history.h"
#include "platform/files/status.h"

namespace zentory::files {

// What the last open found of a damaged log, and what became of it.
struct LogRecovery {
  bool damaged = false;
  std::string damage;             // which part: "record 2 (from byte 112)"
  std::size_t applied = 0;        // its changes the data file lacked, now applied
  std::size_t already_held = 0;   // changes before the damage the data file already held
  std::size_t later_sound = 0;    // records after the damage that still check
  std::size_t later_newer = 0;    // of them, changes the data file lacks: not recovered
  std::string set_aside_as;       // where the damaged log was moved
  // A change the data file was writing when the program stopped, whose log record could
  // not be read: what it wrote may be half there (0: none).
  std::uint64_t half_written = 0;
  // A batch that never committed had overwritten records it began with, and the log
  // could not take it back: its adds are taken back, the overwritten records stay.
  bool batch_overwrites_kept = false;
  // A history that was not this file's, or whose header or counts were damaged, was
  // moved here and a new one begun (its entries are still in it).
  std::string history_set_aside_as;
  // Damaged entries a mending open left out of the history it put in its place (the
  // whole file was set aside as history_set_aside_as first).
  std::vector<std::string> history_dropped;
  // A side file that was not this file's, or whose header was damaged, was moved here and
  // an empty one begun (its side records are still in it).
  std::string side_set_aside_as;
  // Records whose side record failed its checksum, emptied by a mending rebuild.
  std::vector<std::uint32_t> sides_emptied;
};

class KeyedFile {
 public:
  explicit KeyedFile(FileDeclaration declaration, FileOptions options = {});
  ~KeyedFile();  // closes the file if it is open
  KeyedFile(const KeyedFile&) = delete;
  KeyedFile& operator=(const KeyedFile&) = delete;

  const FileDeclaration& declaration() const;
  std::string companion_name(std::string_view extension) const;  // ".K01", ".MEM", ...

  // Opens the data, memo and key files and replays what a crash left in the log.
  // 46 leaves the file open for build() (keys unusable until then); 67 leaves it open
  // for reading only. Any other failure leaves it closed.
  Status open();
  // Makes new, empty data, memo and key files and leaves them open. Earlier files of
  // that name that hold something are moved aside first (set_aside() lists them); the
  // data file appears under its name only once it is whole.
  Status create();
  // The earlier files the last create() moved aside, in the order data, memo, keys, log.
  const std::vector<SetAside>& set_aside() const;
  // What the last open found of a damaged log (see FileOptions::mend_damaged_log).
  const LogRecovery& log_recovery() const;
  // Whether the last open took back a batch that never committed, by the log's undo
  // records or the data file's own record of it.
  bool batch_taken_back() const;
  // Rebuilds every key file from the data file; opens the file first when it is closed.
  // 40 when a unique key has repeated values: the build completes all the same and the
  // record numbers are listed in the .BLD text file.
  Status build();
  Status close();  // 37 when not open
  bool is_open() const;

  // The record buffer: the record's bytes, its memo and its side record (each an empty
  // span when none is declared). A side record of all zeros is none: the side file holds
  // no entry for it.
  std::span<std::uint8_t> record();
  std::span<const std::uint8_t> record() const;
  std::span<std::uint8_t> memo();
  std::span<const std::uint8_t> memo() const;
  std::span<std::uint8_t> side();
  std::span<const std::uint8_t> side() const;

  // Positioning for next()/previous() in key `key` (0-based):
  //   set: next reads the first record in key order, previous the last;
  //   set_at_value: at the value built from the buffer: next reads the first entry not
  //     less than it, previous the last entry not greater;
  //   set_at_pointer: at exactly the buffer's value and `pointer`: either read returns
  //     that record (or the neighbours of where it would be).
  // Each forgets the record last read (put and delete then give 33).
  Status set(std::size_t key);
  Status set_at_value(std::size_t key);
  Status set_at_pointer(std::size_t key, std::int32_t pointer);
  // Read the following / preceding record of the current key into the buffer. 33 at the
  // end, buffer and position unchanged.
  Status next();
  Status previous();
  // Moves |n| entries forward (n > 0) or back without reading, as that many next() or
  // previous() calls would. It may go one step past the last (first) entry, to the end,
  // from where a read the other way returns that entry again; going on from the end is
  // 33 (it stops there).
  Status skip(std::int32_t n);
  // True when no record follows (precedes) the record last read or the position set, in
  // the current key's order; always true when the file is empty or not open.
  bool eof();
  bool bof();
  // Reads the records of key `key` from its start in its order, as set(key) and then
  // next() while not eof() do, and calls `each` after every read with the record in the
  // buffer, until `each` returns false. The status of the read that failed (which ends
  // it; the position stays on the record before, as after a next() that fails), or ok.
  // The file stands as those next() calls leave it. A leaf's entries are taken at once
  // while the key does not change, which makes it cheaper than those calls: a listing
  // reads a whole inventory so.
  Status scan(std::size_t key, const std::function<bool()>& each);

  // The record number of the record in the buffer (0 when none).
  std::int32_t pointer() const;
  // Reads record number `pointer` (from 1); 35 when there is none (0 included).
  Status get(std::int32_t pointer);
  // Live records, counted without reading.
  std::int32_t records() const;
  // The highest record number in use, live or deleted (0 when the file is empty or not
  // open): reading every record by number stops here.
  std::int32_t last_record_number() const;

  // Appends the buffer as a new record with its memo and enters it in every key.
  // 40 (nothing written) when a unique key would repeat a value.
  Status add();
  // Rewrites the record last read (memo included) and moves its key entries.
  // 33 when none was read since the key was last set; 40 as for add.
  Status put();
  // Removes the record last read, its memo and its key entries; 33 as for put.
  Status remove();
  // Adds the buffer as add() does; the history records it as a restore.
  Status restore();

  // Hands each sound entry of the history, oldest first, to `each` (false from it stops
  // the reading); damaged entries are skipped and named in `reading`. The file must be
  // open (a file whose keys must be rebuilt included). A file that keeps no history
  // yet hands over nothing.
  Status read_history(const std::function<bool(const HistoryEntry&)>& each,
                      HistoryReading* reading);

  // Batches: the changes made between begin_batch() and commit_batch() are committed
  // together. After any death of the process or a power cut, the next open finds all of
  // them or none. Their adds, puts and deletes are checked and refused one by one as
  // ever, and a refused one is simply not part of the batch; reads see the batch's
  // changes. A close (or the end of the object) while a batch is open abandons it: the
  // next open takes the files back to where they were when it began (and asks for the
  // keys to be rebuilt, 46). Memory stays bounded however large the batch.
  // 49 when a batch is already open (begin) or none is (commit).
  Status begin_batch();
  Status commit_batch();

  // Writes out what the file holds in memory for its files (log records, changes not
  // yet written, changed key pages), without syncing: other readers of the files then
  // see it. Durability stays as the options say (a close syncs).
  Status flush();

  // Holds `fraction` (0..1) of key `key`'s pages in memory while it is browsed (bounded);
  // 0 returns the key to the ordinary cache. Speed only.
  Status cache_key(std::size_t key, double fraction);

  // Checks the data, memo and key files against each other (every key holds exactly the
  // records with a non-blank value, in order; the trees are well formed). Fills
  // `problems` with one line per fault found; ok when there are none.
  Status check(std::vector<std::string>* problems);

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zentory::files
