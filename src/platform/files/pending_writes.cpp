/*
 * Queues the byte writes of change sets and later puts them into the data and memo files. The
 * queue is walked once per target, data first, with adjoining writes joined into one call and the
 * state write held back. It is emptied only after both files succeed, so a call after a failure
 * starts again from the first write.
 */
#include "platform/files/pending_writes.h"

#include "data/error_codes.h"

namespace zentory::files {

void PendingWrites::add(const ChangeSet& change) {
  for (const ChangeSet::Write& w : change.writes()) writes_.add(w.target, w.offset, change.bytes_of(w));
}

Fault PendingWrites::write_out(FileHandle* data, const std::string& data_path,
                               std::uint64_t data_state_offset, FileHandle* memo,
                               const std::string& memo_path, std::uint64_t memo_state_offset) {
  std::vector<std::uint8_t> run;
  for (const Target target : {Target::kData, Target::kMemo}) {
    FileHandle* file = target == Target::kData ? data : memo;
    const std::string& path = target == Target::kData ? data_path : memo_path;
    const std::uint64_t state_offset = target == Target::kData ? data_state_offset : memo_state_offset;
    const ChangeSet::Write* last_state = nullptr;
    std::uint64_t run_at = 0;
    run.clear();
    auto write_run = [&]() -> Fault {
      if (run.empty()) return {};
      if (const int e = file->write_at(run_at, run); e != 0) return Fault::fatal_errno(e, path);
      run.clear();
      return {};
    };
    for (const ChangeSet::Write& w : writes_.writes()) {
      if (w.target != target) continue;
      // Checked per write, so a null handle is accepted for a file with nothing queued.
      if (file == nullptr) return Fault::fatal(data::kInvalidDataFile, path + ": no file to write to");
      if (w.offset == state_offset) {
        last_state = &w;  // only the newest state counts
        continue;
      }
      // With 8 bytes gathered at 100, a write at 108 extends the run; one at 104 or 112 flushes it
      // first, so overlapping writes land in queue order.
      if (!run.empty() && w.offset != run_at + run.size()) {
        if (Fault f = write_run(); f.failed()) return f;
      }
      if (run.empty()) run_at = w.offset;
      const auto bytes = writes_.bytes_of(w);
      run.insert(run.end(), bytes.begin(), bytes.end());
    }
    if (Fault f = write_run(); f.failed()) return f;
    // The state follows the file's other bytes in call order only; nothing here syncs.
    if (last_state != nullptr) {
      if (const int e = file->write_at(last_state->offset, writes_.bytes_of(*last_state)); e != 0)
        return Fault::fatal_errno(e, path);
    }
  }
  writes_.clear();
  return {};
}

}  // namespace zentory::files
