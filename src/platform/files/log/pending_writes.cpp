#include "platform/files/log/pending_writes.h"

#include <algorithm>

#include "data/error_codes.h"

namespace zentory::files::log {

namespace {

std::size_t side(Target target) {
  return target == Target::kData ? 0 : 1;
}

}  // namespace

void PendingWrites::add(const ChangeSet& change, std::uint64_t sequence) {
  newest_logged_ = std::max(newest_logged_, sequence);
  for (const ChangeSet::Write& w : change.writes()) {
    writes_.add(w.target, w.offset, change.bytes_of(w));
    auto& ranges = ranges_[side(w.target)];
    const std::uint64_t start = w.offset;
    const std::uint64_t end = w.offset + w.length;
    auto it = ranges.upper_bound(start);
    if (it != ranges.begin() && std::prev(it)->second >= start) {
      // Grows the range before it (the usual case: the same state part again, or the
      // slot after the last), swallowing any it now reaches.
      auto grown = std::prev(it);
      grown->second = std::max(grown->second, end);
      while (it != ranges.end() && it->first <= grown->second) {
        grown->second = std::max(grown->second, it->second);
        it = ranges.erase(it);
      }
      continue;
    }
    std::uint64_t last = end;
    while (it != ranges.end() && it->first <= last) {
      last = std::max(last, it->second);
      it = ranges.erase(it);
    }
    ranges.emplace_hint(it, start, last);
  }
}

void PendingWrites::clear() {
  writes_.clear();
  ranges_[0].clear();
  ranges_[1].clear();
  newest_logged_ = 0;
}

bool PendingWrites::overlaps(Target target, std::uint64_t offset, std::uint64_t length) const {
  const auto& ranges = ranges_[side(target)];
  auto it = ranges.upper_bound(offset);
  if (it != ranges.end() && it->first < offset + length) return true;
  return it != ranges.begin() && std::prev(it)->second > offset;
}

Fault PendingWrites::write_out(FileHandle* data, const std::string& data_path,
                               std::uint64_t data_state_offset, FileHandle* memo,
                               const std::string& memo_path, std::uint64_t memo_state_offset) {
  std::vector<std::uint8_t> run;
  const ChangeSet::Write* last_state[2] = {nullptr, nullptr};
  for (const Target target : {Target::kMemo, Target::kData}) {
    FileHandle* file = target == Target::kData ? data : memo;
    const std::string& path = target == Target::kData ? data_path : memo_path;
    const std::uint64_t state_offset =
        target == Target::kData ? data_state_offset : memo_state_offset;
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
      if (file == nullptr)
        return Fault::fatal(data::kInvalidDataFile, path + ": no file to write to");
      if (w.offset == state_offset) {
        last_state[side(target)] = &w;  // only the newest state counts
        continue;
      }
      if (!run.empty() && w.offset != run_at + run.size()) {
        if (Fault f = write_run(); f.failed()) return f;
      }
      if (run.empty()) run_at = w.offset;
      const auto bytes = writes_.bytes_of(w);
      run.insert(run.end(), bytes.begin(), bytes.end());
    }
    if (Fault f = write_run(); f.failed()) return f;
  }
  for (const Target target : {Target::kMemo, Target::kData}) {
    const ChangeSet::Write* w = last_state[side(target)];
    if (w == nullptr) continue;
    FileHandle* file = target == Target::kData ? data : memo;
    if (const int e = file->write_at(w->offset, writes_.bytes_of(*w)); e != 0)
      return Fault::fatal_errno(e, target == Target::kData ? data_path : memo_path);
  }
  clear();
  return {};
}

}  // namespace zentory::files::log
