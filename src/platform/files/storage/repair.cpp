// Repair of the counts and free lists of the data and memo files, run by every rebuild.
// They normally agree with the records; they can disagree only after damage, such as a
// log damaged in its middle whose first part was replayed over data that was already
// ahead of it. Left so, a later change would reuse a slot or memo block still in use.
//   Data: the live count is the number of slots without the deleted bit; the free list
//   must reach every deleted slot once and nothing else, or it is relinked in slot order.
//   Memo: every live record's chain is followed (in memory, from one sequential read of
//   the file) and its blocks marked in use; the block count reaches the last block in
//   use (blocks past it are room taken for changes to come); every other block up to it
//   must be on the free list exactly once, or the free list is rewritten.

#include <algorithm>
#include <cstring>

#include "data/error_codes.h"
#include "platform/files/bytes.h"
#include "platform/files/storage/data_file.h"
#include "platform/files/storage/memo_file.h"

namespace zentory::files::storage {
namespace {

constexpr std::size_t kReadBytes = 1u << 20;

}  // namespace

Fault DataFile::write_state(const DataState& state) {
  std::uint8_t bytes[kDataStateLength];
  encode_state(state, bytes);
  if (const int e = file_->write_at(kDataStateOffset, bytes); e != 0)
    return Fault::from_errno(e, path_);
  state_ = state;
  return {};
}

Fault DataFile::repair(const std::vector<std::uint8_t>& deleted,
                       const std::vector<std::uint32_t>& links, bool* repaired) {
  *repaired = false;
  const std::uint32_t slots = state_.slot_count;
  std::uint32_t live = 0;
  std::uint32_t free_count = 0;
  for (std::uint32_t n = 1; n <= slots; ++n) {
    if (deleted[n])
      ++free_count;
    else
      ++live;
  }
  // Walk the recorded free list over the links read.
  std::vector<std::uint8_t> seen(slots + 1, 0);
  std::uint32_t walked = 0;
  bool sound = true;
  for (std::uint32_t at = state_.free_head; at != 0; at = links[at]) {
    if (at > slots || !deleted[at] || seen[at]) {
      sound = false;
      break;
    }
    seen[at] = 1;
    ++walked;
  }
  sound = sound && walked == free_count;
  DataState state = state_;
  if (!sound) {
    // Relink every deleted slot, the lowest first; the slot's checksum follows its link.
    std::uint32_t next = 0;
    std::vector<std::uint8_t> slot(stored_length());
    for (std::uint32_t n = slots; n >= 1; --n) {
      if (!deleted[n]) continue;
      if (Fault f = read_slots_as_stored(n, 1, slot); f.failed()) return f;
      store_u32(slot.data() + 1, next);
      seal_slot(slot.data());
      if (const int e = file_->write_at(slot_offset(n), slot); e != 0)
        return Fault::from_errno(e, path_);
      next = n;
    }
    state.free_head = next;
  }
  if (sound && live == state_.live_count) return {};
  state.live_count = live;
  *repaired = true;
  return write_state(state);
}

Fault MemoFile::repair(const std::vector<std::uint32_t>& refs, bool* repaired) {
  *repaired = false;
  if (before_read_) {
    if (Fault f = before_read_(0, ~std::uint64_t{0} / 2); f.failed()) return f;
  }
  std::uint64_t size = 0;
  if (const int e = file_->size(&size); e != 0) return Fault::from_errno(e, path_);
  const std::uint64_t by_length =
      size < kMemoHeaderLength ? 0 : (size - kMemoHeaderLength) / kMemoBlockLength;
  const auto blocks = static_cast<std::uint32_t>(
      std::min<std::uint64_t>(std::max<std::uint64_t>(by_length, state_.block_count), 0x7FFFFFFFu));

  // What each block says of itself: kind, bytes used, next, and whether it is whole.
  struct Block {
    std::uint8_t kind = 0;
    bool whole = false;
    std::uint16_t used = 0;
    std::uint32_t next = 0;
  };
  std::vector<Block> info(blocks + 1);
  std::vector<std::uint8_t> buffer(kReadBytes);
  for (std::uint32_t first = 1; first <= blocks;) {
    const std::uint32_t count =
        std::min<std::uint32_t>(blocks - first + 1, kReadBytes / kMemoBlockLength);
    std::size_t got = 0;
    if (const int e = file_->read_at(block_offset(first),
                                     {buffer.data(), count * std::size_t{kMemoBlockLength}}, &got);
        e != 0)
      return Fault::from_errno(e, path_);
    for (std::uint32_t i = 0; i < count && (i + 1) * std::size_t{kMemoBlockLength} <= got; ++i) {
      const std::uint8_t* b = buffer.data() + i * std::size_t{kMemoBlockLength};
      const std::uint32_t crc = crc_of({b + kMemoBlockHeader, kMemoPayload}, crc_of({b, 8}));
      info[first + i] = {b[0], load_u32(b + 8) == crc, load_u16(b + 2), load_u32(b + 4)};
    }
    first += count;
  }

  std::vector<std::uint8_t> used(blocks + 1, 0);
  for (const std::uint32_t ref : refs) {
    std::uint32_t left = memo_length_;
    for (std::uint32_t at = ref; at != 0 && at <= blocks && left > 0 && !used[at];
         at = info[at].next) {
      used[at] = 1;
      const std::uint16_t n = info[at].used;
      left -= std::min<std::uint32_t>(left, std::max<std::uint16_t>(n, 1));
    }
  }
  std::uint32_t last_used = 0;
  for (std::uint32_t n = 1; n <= blocks; ++n)
    if (used[n]) last_used = n;
  const std::uint32_t counted = std::max(state_.block_count, last_used);
  std::uint32_t unused = 0;
  for (std::uint32_t n = 1; n <= counted; ++n) unused += used[n] ? 0 : 1;
  std::vector<std::uint8_t> seen(blocks + 1, 0);
  std::uint32_t walked = 0;
  bool sound = true;
  for (std::uint32_t at = state_.free_head; at != 0; at = info[at].next) {
    if (at > counted || used[at] || seen[at] || info[at].kind != 2 || !info[at].whole) {
      sound = false;
      break;
    }
    seen[at] = 1;
    ++walked;
  }
  sound = sound && walked == unused;
  MemoState state = state_;
  if (!sound) {
    std::uint32_t next = 0;
    ChangeSet rewrite;
    for (std::uint32_t n = counted; n >= 1; --n) {
      if (used[n]) continue;
      plan_block(n, 2, next, {}, &rewrite);
      next = n;
    }
    for (const ChangeSet::Write& w : rewrite.writes()) {
      if (const int e = file_->write_at(w.offset, rewrite.bytes_of(w)); e != 0)
        return Fault::from_errno(e, path_);
    }
    state.free_head = next;
  }
  if (sound && counted == state_.block_count) return {};
  state.block_count = counted;
  ChangeSet change;
  plan_state(state, &change);
  const ChangeSet::Write& w = change.writes().front();
  if (const int e = file_->write_at(w.offset, change.bytes_of(w)); e != 0)
    return Fault::from_errno(e, path_);
  state_ = state;
  *repaired = true;
  return {};
}

}  // namespace zentory::files::storage
