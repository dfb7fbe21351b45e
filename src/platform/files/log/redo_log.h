// The redo log: every change to the data and memo files is first appended here as one
// record (the after-images of all it writes, with a checksum) and synced; only then is it
// applied. A checkpoint, once the data and memo files are synced, empties the log.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/files/change_set.h"
#include "platform/files/fault.h"
#include "platform/files/file_system.h"

namespace zentory::files::log {

// What a log record holds.
enum class LogRecord : std::uint8_t {
  kRedo = 1,    // after-images of one change, committed by the record itself
  kUndo = 2,    // before-images of bytes a batch is about to overwrite
  kCommit = 3,  // the batch whose undo records precede it is committed
};

// What a replay found in the log, and what it did with it.
struct LogReplay {
  std::size_t records = 0;       // whole records read in order, before any damage
  std::size_t applied = 0;       // of them, redo records handed over
  std::size_t already_held = 0;  // redo records not handed over: no newer than the file
  bool undone = false;           // a batch without its commit record was taken back
  // The log fails its checksums where a torn append cannot explain it: records that
  // still check follow the damage, the data file holds a newer change than the log can
  // give, or the header itself fails.
  bool damaged = false;
  std::string damage;            // which part: "its header", "record 3 (from byte 496)"
  std::size_t later_sound = 0;   // records after the damage that still check
  std::size_t later_newer = 0;   // of them, newer than the data file: not recovered
  std::uint64_t log_newest = 0;  // the newest change the log can give in order
  // The data file said changes up to this one were being written, and the log cannot
  // give them: they may be half written (0: none).
  std::uint64_t half_written = 0;
};

class RedoLog {
 public:
  RedoLog(FileSystem& fs, std::string path, std::uint64_t file_id, bool durable);

  // Reads what the log holds for this data file and hands every whole redo record, in
  // order, to `apply`. A torn or foreign tail ends the replay. The undo records of a
  // batch that has no whole commit record after them are then handed over too, newest
  // first, which takes the files back to where they were when the batch began.
  // `file_sequence` is the sequence number of the newest change the data file itself
  // says it holds. A damaged log (LogReplay::damaged) hands over nothing, unless
  // `mend`: then only the redo records newer than `file_sequence` that follow on from
  // it without a gap, and no undo record (the data file's own record of an open batch
  // serves for that). A missing log is an empty one. Opens nothing for writing.
  // `needed`: the data file says the changes after `file_sequence` up to this one were
  // being written (0: none); a log that cannot give them all is damage, missing or not.
  // `before_applying`, when given, runs once before the first record of a log that
  // checks to its end is handed over, with the number before its first record and its
  // newest.
  Fault replay(const std::function<Fault(const ChangeSet&)>& apply, std::uint64_t file_sequence,
               bool mend, LogReplay* out, std::uint64_t needed = 0,
               const std::function<Fault(std::uint64_t base, std::uint64_t newest)>&
                   before_applying = {});
  // The same without a data file state to compare with: for counting.
  Fault replay(const std::function<Fault(const ChangeSet&)>& apply, std::size_t* replayed);

  // Appends one change and (when durable) syncs it; the change counts as committed only
  // when this returns success. A failed append is cut back off the log. When not
  // durable, or when `hold`, records gather in memory and are written (and, durable,
  // synced) by flush() or once they fill a buffer; nothing they describe or protect may
  // be written to the data files before that.
  Fault append(const ChangeSet& change, LogRecord kind = LogRecord::kRedo, bool hold = false);
  Fault flush();
  bool has_unwritten() const { return !unwritten_.empty(); }

  // Empties the log under a new salt, so that no record of before can be taken as
  // one of after. The emptying is synced (when durable) before any new record can be
  // written over the old ones: a new record torn there could otherwise leave the old
  // header with only the first of the old records readable, and replaying just those
  // would take the data file back in time.
  Fault reset();

  // The sequence number the next record takes: each change's state carries its own, so
  // that the data file says how far it has got. Never moves back, across resets too.
  std::uint64_t next_sequence() const { return next_sequence_; }
  // After an open: the data file holds changes up to `sequence`.
  void continue_after(std::uint64_t sequence) {
    next_sequence_ = std::max(next_sequence_, sequence + 1);
  }

  std::uint64_t size() const { return end_; }
  bool has_records() const { return end_ > kHeaderLength; }
  void close() { file_.reset(); }

  static constexpr std::uint32_t kHeaderLength = 64;
  static constexpr std::uint32_t kRecordHeaderLength = 16;

 private:
  Fault ensure_open();
  Fault write_header();

  FileSystem& fs_;
  std::string path_;
  std::uint64_t file_id_;
  bool durable_;
  std::unique_ptr<FileHandle> file_;
  std::uint64_t salt_ = 0;
  std::uint64_t next_sequence_ = 1;
  std::uint64_t end_ = 0;  // 0: the log has no header of ours yet (records in memory included)
  std::vector<std::uint8_t> unwritten_;  // records from end_ - unwritten_.size() on
  std::uint64_t allocated_ = 0;          // the file's length: zeros past end_
};

// A fresh random 64-bit value (file identities, log salts).
std::uint64_t random_u64();

}  // namespace zentory::files::log
