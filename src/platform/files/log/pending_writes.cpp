/*
 * Gathers writes in memory and sends them on in merged runs. add() splits a change into state
 * parts, where a new one replaces the last, and other writes, which queue in order; both are noted
 * in a map of merged ranges. overlaps() answers from that map alone. write_out() drains the
 * queues, then the state parts, and calls clear() only once every write has succeeded, so a
 * failure leaves everything waiting.
 */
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
  // A batch's change passes 0, which the maximum keeps from lowering the number.
  newest_logged_ = std::max(newest_logged_, sequence);
  for (const ChangeSet::Write& w : change.writes()) {
    const std::span<const std::uint8_t> bytes = change.bytes_of(w);
    if (w.offset == state_offsets_[side(w.target)]) {
      std::vector<std::uint8_t>& state = states_[side(w.target)];
      // Only the difference in size counts: a 100-byte state replaced by one of 120 adds 20.
      bytes_ += bytes.size();
      bytes_ -= state.size();
      state.assign(bytes.begin(), bytes.end());
    } else {
      writes_[side(w.target)].add(w.target, w.offset, bytes);
      bytes_ += bytes.size();
    }
    // Counts a replaced state too, so this is the number of writes added, not of those kept.
    ++writes_count_;
    auto& ranges = ranges_[side(w.target)];
    const std::uint64_t start = w.offset;
    const std::uint64_t end = w.offset + w.length;
    // With [0, 10) and [20, 30) held, a write of [10, 20) finds 20 here; the range before ends at
    // 10, grows to 20 and swallows the next, leaving [0, 30).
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

// The state offsets stay, so add() goes on keeping states apart.
void PendingWrites::clear() {
  for (ChangeSet& writes : writes_) writes.clear();
  for (std::vector<std::uint8_t>& state : states_) state.clear();
  bytes_ = 0;
  writes_count_ = 0;
  for (auto& ranges : ranges_) ranges.clear();
  newest_logged_ = 0;
}

// Held ranges never meet, so only the two neighbours of offset need a look. Ends are exclusive:
// with [100, 200) held, a read at 200 does not overlap.
bool PendingWrites::overlaps(Target target, std::uint64_t offset, std::uint64_t length) const {
  const auto& ranges = ranges_[side(target)];
  auto it = ranges.upper_bound(offset);
  if (it != ranges.end() && it->first < offset + length) return true;
  return it != ranges.begin() && std::prev(it)->second > offset;
}

Fault PendingWrites::write_out(const std::array<WriteTarget, kTargetCount>& targets) {
  std::array<std::span<const std::uint8_t>, kTargetCount> last_state{};
  std::array<std::uint64_t, kTargetCount> last_state_at{};
  // The companions before the data file; each file's state part after all.
  constexpr Target kOrder[] = {Target::kHistory, Target::kSide, Target::kMemo, Target::kData};
  for (const Target target : kOrder) {
    const WriteTarget& to = targets[side(target)];
    const ChangeSet& writes = writes_[side(target)];
    if (!states_[side(target)].empty()) {
      // A view into states_, not a copy: it holds until clear() at the end.
      last_state[side(target)] = states_[side(target)];
      last_state_at[side(target)] = state_offsets_[side(target)];
    }
    if ((!writes.empty() || !last_state[side(target)].empty()) && to.file == nullptr)
      return Fault::fatal(data::kInvalidDataFile, to.path + ": no file to write to");
    // Writes that follow one another in the file lie one after another in the buffer
    // too: each run goes out as one write, straight from it.
    const std::uint8_t* run = nullptr;
    std::uint64_t run_at = 0;
    std::size_t run_length = 0;
    auto write_run = [&]() -> Fault {
      if (run_length == 0) return {};
      if (const int e = to.file->write_at(run_at, {run, run_length}); e != 0)
        return Fault::fatal_errno(e, to.path);
      run_length = 0;
      return {};
    };
    for (const ChangeSet::Write& w : writes.writes()) {
      const auto bytes = writes.bytes_of(w);
      if (w.offset == to.state_offset) {
        // Only the newest state counts.
        if (Fault f = write_run(); f.failed()) return f;
        last_state[side(target)] = bytes;
        last_state_at[side(target)] = w.offset;
        continue;
      }
      // Both tests matter, as a run is written from one pointer: 16 bytes at 100 and then 8 at 116
      // go out as 24 at 100. A rewrite of an earlier offset starts a new run, so the later bytes
      // land last.
      if (run_length > 0 && w.offset == run_at + run_length && bytes.data() == run + run_length) {
        run_length += bytes.size();
        continue;
      }
      if (Fault f = write_run(); f.failed()) return f;
      run = bytes.data();
      run_at = w.offset;
      run_length = bytes.size();
    }
    if (Fault f = write_run(); f.failed()) return f;
  }
  for (const Target target : kOrder) {
    const std::span<const std::uint8_t> state = last_state[side(target)];
    if (state.empty()) continue;
    const WriteTarget& to = targets[side(target)];
    if (const int e = to.file->write_at(last_state_at[side(target)], state); e != 0)
      return Fault::fatal_errno(e, to.path);
  }
  clear();
  return {};
}

}  // namespace zentory::files::log
