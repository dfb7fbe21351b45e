// Committed changes' after-images waiting to be written to the data, memo, history and
// side files. Writing them a batch at a time saves a call per record: the state parts,
// rewritten by every change, are written once per batch, and records appended one after
// another go out as one write. They must be written before those files are read, and
// after the log records that describe them. The state parts go out last, the data
// file's after the others: a process killed on the way leaves the data file's state as
// it was (with the mark that says changes are being written), never one that claims
// notes, history entries or side records not yet written.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/files/change_set.h"
#include "platform/files/fault.h"
#include "platform/files/file_system.h"

namespace zentory::files::log {

// A file the waiting writes go to, and where its state part lies.
struct WriteTarget {
  FileHandle* file = nullptr;  // nullptr: the file is not kept
  std::string path;
  std::uint64_t state_offset = 0;
};

class PendingWrites {
 public:
  // Where each file's state part lies (by Target - 1; ~0: none): those writes are kept
  // apart, only the newest of each, so that the rest of a file's writes lie in one
  // buffer in the order they came and go out as they are, without another copy.
  void set_state_offsets(const std::array<std::uint64_t, kTargetCount>& offsets) {
    state_offsets_ = offsets;
  }
  // `sequence`: the log record of a change that has one (0 for a batch's changes).
  void add(const ChangeSet& change, std::uint64_t sequence = 0);
  // The newest logged change waiting, 0 when none: the data file is marked as being
  // written up to it before anything goes out.
  std::uint64_t newest_logged() const { return newest_logged_; }
  bool empty() const { return bytes_ == 0 && writes_count_ == 0; }
  std::size_t bytes() const { return bytes_; }
  void clear();
  // Whether any waiting write touches bytes [offset, offset + length) of the file: a
  // read of bytes no waiting write touches can go to the file as it is.
  bool overlaps(Target target, std::uint64_t offset, std::uint64_t length) const;

  // Writes everything out, in order for each file. A failure is fatal: the changes
  // were committed and reported. `targets`: each Target's file, at Target - 1.
  Fault write_out(const std::array<WriteTarget, kTargetCount>& targets);

 private:
  // Each file's writes (by Target - 1), in order, its state part's apart.
  std::array<ChangeSet, kTargetCount> writes_;
  std::array<std::vector<std::uint8_t>, kTargetCount> states_;
  std::array<std::uint64_t, kTargetCount> state_offsets_ = {~0ull, ~0ull, ~0ull, ~0ull};
  std::size_t bytes_ = 0;
  std::size_t writes_count_ = 0;
  // The ranges written, per file (by Target - 1): start -> end, ranges that meet merged.
  std::array<std::map<std::uint64_t, std::uint64_t>, kTargetCount> ranges_;
  std::uint64_t newest_logged_ = 0;
};

}  // namespace zentory::files::log
