#include "platform/files/log/pending_writes.h"

#include <algorithm>

#include "data/error_codes.h"

namespace zentory::files::log {

namespace {

std::size_t side(Target target) {
  return static_cast<std::size_t>(target) - 1;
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
  for (auto& ranges : ranges_) ranges.clear();
  newest_logged_ = 0;
}

bool PendingWrites::overlaps(Target target, std::uint64_t offset, std::uint64_t length) const {
  const auto& ranges = ranges_[side(target)];
  auto it = ranges.upper_bound(offset);
  if (it != ranges.end() && it->first < offset + length) return true;
  return it != ranges.begin() && std::prev(it)->second > offset;
}

Fault PendingWrites::write_out(const std::array<WriteTarget, kTargetCount>& targets) {
  std::vector<std::uint8_t> run;
  std::array<const ChangeSet::Write*, kTargetCount> last_state{};
  // The companions before the data file; each file's state part after all.
  constexpr Target kOrder[] = {Target::kHistory, Target::kSide, Target::kMemo, Target::kData};
  auto target_of = [&](Target target) -> const WriteTarget& { return targets[side(target)]; };
  for (const Target target : kOrder) {
    const WriteTarget& to = target_of(target);
    std::uint64_t run_at = 0;
    run.clear();
    auto write_run = [&]() -> Fault {
      if (run.empty()) return {};
      if (const int e = to.file->write_at(run_at, run); e != 0)
        return Fault::fatal_errno(e, to.path);
      run.clear();
      return {};
    };
    for (const ChangeSet::Write& w : writes_.writes()) {
      if (w.target != target) continue;
      if (to.file == nullptr)
        return Fault::fatal(data::kInvalidDataFile, to.path + ": no file to write to");
      if (w.offset == to.state_offset) {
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
  for (const Target target : kOrder) {
    const ChangeSet::Write* w = last_state[side(target)];
    if (w == nullptr) continue;
    const WriteTarget& to = target_of(target);
    if (const int e = to.file->write_at(w->offset, writes_.bytes_of(*w)); e != 0)
      return Fault::fatal_errno(e, to.path);
  }
  clear();
  return {};
}

}  // namespace zentory::files::log
