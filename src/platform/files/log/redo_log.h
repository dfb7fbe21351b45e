// The redo log: every change to the data and memo files is first appended here as one
// record (the after-images of all it writes, with a checksum) and synced; only then is it
// applied. A checkpoint, once the data and memo files are synced, empties the log.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/files/core/change_set.h"
#include "platform/files/core/fault.h"
#include "platform/files/core/file_system.h"

namespace zentory::files {

// What a log record holds.
enum class LogRecord : std::uint8_t {
  kRedo = 1,    // after-images of one change, committed by the record itself
  kUndo = 2,    // before-images of bytes a batch is about to overwrite
  kCommit = 3,  // the batch whose undo records precede it is committed
};

class RedoLog {
 public:
  RedoLog(FileSystem& fs, std::string path, std::uint64_t file_id, bool durable);

  // Reads what the log holds for this data file and hands every whole redo record, in
  // order, to `apply`. A torn or foreign tail ends the replay. The undo records of a
  // batch that has no whole commit record after them are then handed over too, newest
  // first, which takes the files back to where they were when the batch began.
  // *replayed: how many records were read. A missing log is an empty one. Opens nothing
  // for writing.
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

}  // namespace zentory::files
