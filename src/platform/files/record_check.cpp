// The records' part of a check:
//   1. Every slot: its checksum (a file of the earlier layout has none), a status byte
//      of a live or a deleted record; the live records' bytes are kept for the keys.
//   2. Live records counted as the header says; the deleted ones each once on the free
//      list, and nothing else on it.
//   3. Every live record's memo chain readable, no block in two chains, the blocks in
//      use and the free ones together all the blocks there are.
//   4. The caller's judge on every live record.

#include <algorithm>
#include <cstring>

#include "platform/files/bytes.h"
#include "platform/files/check_passes.h"

namespace zentory::files {
namespace {

constexpr std::uint32_t kSlotsPerRead = 256;

void check_memo(const MemoFile& memo, const std::string& data_path,
                const std::vector<std::uint32_t>& memo_refs, CheckedFile* out) {
  const std::string& path = memo.path();
  const std::uint32_t blocks = memo.state().block_count;
  std::vector<std::uint32_t> owner(blocks + 1, 0);
  std::vector<std::uint32_t> chain;
  bool broken = false;
  for (std::uint32_t n = 1; n <= out->slot_count; ++n) {
    if (!out->is_live(n) || memo_refs[n] == 0) continue;
    if (Fault f = memo.chain(memo_refs[n], &chain); f.failed()) {
      broken = true;
      out->add(Problem::kNotesBroken, data_path, n).fault = std::move(f);
      continue;
    }
    for (const std::uint32_t b : chain) {
      if (owner[b] != 0)
        out->add(Problem::kBlockShared, path).figures = {b, owner[b], n};
      else
        owner[b] = n;
    }
  }
  if (Fault f = memo.free_blocks(&chain); f.failed()) {
    out->add(Problem::kMemoFreeListDamaged, path).fault = std::move(f);
    return;
  }
  for (const std::uint32_t b : chain) {
    if (owner[b] != 0)
      out->add(Problem::kFreeBlockInUse, path).figures = {b, owner[b]};
    else
      owner[b] = ~0u;
  }
  const auto accounted = static_cast<std::uint32_t>(
      std::count_if(owner.begin() + 1, owner.end(), [](std::uint32_t o) { return o != 0; }));
  // The blocks of a broken chain are not counted as in use; they are not lost either.
  if (accounted < blocks && !broken)
    out->add(Problem::kBlocksLost, path).figures = {blocks - accounted};
}

}  // namespace

bool check_records(const DataFile& data, const MemoFile* memo, const FieldJudge& judge,
                   CheckedFile* out) {
  const std::string& path = data.path();
  const DataState& state = data.state();
  const std::size_t length = data.declaration().record_length;
  out->record_length = length;
  out->slot_count = state.slot_count;
  out->live.assign(state.slot_count + 1, 0);
  out->bytes.assign(state.slot_count * length, 0);
  std::vector<std::uint32_t> memo_refs(state.slot_count + 1, 0);
  std::vector<std::uint32_t> next_free(state.slot_count + 1, 0);
  std::vector<std::uint8_t> deleted(state.slot_count + 1, 0);
  std::uint32_t live = 0;
  const std::size_t stored = data.stored_length();
  std::vector<std::uint8_t> chunk(kSlotsPerRead * stored);
  for (std::uint32_t first = 1; first <= state.slot_count; first += kSlotsPerRead) {
    const std::uint32_t count = std::min(kSlotsPerRead, state.slot_count - first + 1);
    if (Fault f = data.read_slots_as_stored(first, count, chunk); f.failed()) {
      Finding& unread = out->add(Problem::kSlotsUnreadable, path);
      unread.figures = {first};
      unread.fault = std::move(f);
      return false;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint32_t n = first + i;
      const std::uint8_t* slot = chunk.data() + static_cast<std::size_t>(i) * stored;
      if (!data.slot_is_sound(slot))
        out->add(Problem::kSlotDamaged, path, n);
      else if ((slot[0] & ~kStatusDeleted) != 0)
        out->add(Problem::kStatusDamaged, path, n);
      if ((slot[0] & kStatusDeleted) != 0) {
        deleted[n] = 1;
        next_free[n] = load_u32(slot + 1);
        continue;
      }
      ++live;
      out->live[n] = 1;
      memo_refs[n] = load_u32(slot + 1);
      std::memcpy(out->bytes.data() + (n - 1) * length, slot + kRecordHeaderLength, length);
    }
  }
  out->records = static_cast<std::int32_t>(live);
  if (live != state.live_count)
    out->add(Problem::kLiveCountWrong, path).figures = {state.live_count, live};
  std::uint32_t on_list = 0;
  for (std::uint32_t at = state.free_head; at != 0; at = next_free[at]) {
    if (at > state.slot_count || deleted[at] != 1) {
      out->add(Problem::kFreeListDamaged, path).figures = {at};
      break;
    }
    deleted[at] = 2;
    ++on_list;
  }
  if (on_list < state.slot_count - live)
    out->add(Problem::kFreeSlotsMissing, path).figures = {state.slot_count - live - on_list};
  if (memo != nullptr) check_memo(*memo, path, memo_refs, out);
  for (std::uint32_t n = 1; judge && n <= out->slot_count; ++n) {
    if (!out->is_live(n)) continue;
    if (const std::uint64_t code = judge(out->record(n)); code != 0)
      out->add(Problem::kFieldDamaged, path, n).figures = {code};
  }
  return true;
}

}  // namespace zentory::files
