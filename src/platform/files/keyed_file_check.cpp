// Checking a keyed file's parts against each other:
//   1. Data: every slot's checksum holds; the live records counted equal the header's
//      count; the free list holds exactly the deleted slots, once each.
//   2. Memo: every live record's chain is whole; no block is used twice; blocks in use
//      and free blocks together are all the blocks.
//   3. Keys: each tree is well formed (btree.cpp's check), and its entries are exactly
//      those of the live records whose value the key takes, in order.

#include <algorithm>
#include <cstring>

#include "data/error_codes.h"
#include "platform/files/bytes.h"
#include "platform/files/key_value.h"
#include "platform/files/keyed_file.h"
#include "platform/files/keyed_file_impl.h"

namespace zentory::files {

Fault KeyedFile::Impl::check(std::vector<std::string>* problems) {
  if (state_ == State::kClosed) return Fault::code(data::kFileNotOpen);
  if (state_ == State::kFailed) return failure_;
  const DataState& state = data_->state();
  const std::string& data_path = data_->path();

  std::vector<std::uint8_t> deleted(state.slot_count + 1, 0);
  std::vector<std::uint32_t> memo_refs(state.slot_count + 1, 0);
  std::uint32_t live = 0;
  for (std::uint32_t slot = 1; slot <= state.slot_count; ++slot) {
    if (Fault f = data_->read_slots_as_stored(slot, 1, slot_); f.failed()) return f;
    if (!data_->slot_is_sound(slot_.data()))
      problems->push_back(record_place(data_path, slot) + ": damaged (its checksum fails)");
    if ((slot_[0] & kStatusDeleted) != 0) {
      deleted[slot] = 1;
    } else {
      ++live;
      memo_refs[slot] = load_u32(slot_.data() + 1);
    }
  }
  if (live != state.live_count)
    problems->push_back(data_path + ": " + std::to_string(live) + " live records, header says " +
                        std::to_string(state.live_count));
  std::uint32_t free_count = 0;
  for (std::uint32_t at = state.free_head; at != 0;) {
    if (at > state.slot_count || deleted[at] != 1) {
      problems->push_back(record_place(data_path, at) + ": on the free list but not a free slot");
      break;
    }
    deleted[at] = 2;
    ++free_count;
    if (Fault f = data_->read_slots_as_stored(at, 1, slot_); f.failed()) return f;
    at = load_u32(slot_.data() + 1);
  }
  if (free_count != state.slot_count - live)
    problems->push_back(data_path + ": " + std::to_string(state.slot_count - live - free_count) +
                        " deleted slots missing from the free list");

  if (memo_file_) {
    const std::uint32_t blocks = memo_file_->state().block_count;
    std::vector<std::uint8_t> used(blocks + 1, 0);
    std::vector<std::uint32_t> chain;
    for (std::uint32_t slot = 1; slot <= state.slot_count; ++slot) {
      if (deleted[slot] != 0 || memo_refs[slot] == 0) continue;
      Fault f = memo_file_->chain(memo_refs[slot], &chain);
      if (f.failed()) {
        problems->push_back(record_place(data_path, slot) + ": " + f.where());
        continue;
      }
      for (const std::uint32_t b : chain) {
        if (used[b]++ != 0)
          problems->push_back(memo_file_->path() + " block " + std::to_string(b) + ": used twice");
      }
    }
    if (Fault f = memo_file_->free_blocks(&chain); f.failed()) {
      problems->push_back(f.where());
    } else {
      for (const std::uint32_t b : chain)
        if (used[b]++ != 0)
          problems->push_back(memo_file_->path() + " block " + std::to_string(b) +
                              ": free and in use");
    }
    const auto accounted = static_cast<std::uint32_t>(
        std::count_if(used.begin() + 1, used.end(), [](std::uint8_t u) { return u != 0; }));
    if (accounted != blocks)
      problems->push_back(memo_file_->path() + ": " + std::to_string(blocks - accounted) +
                          " blocks neither in use nor free");
  }

  if (state_ != State::kOpen) return {};
  std::vector<std::uint8_t> record(declaration_.record_length);
  for (std::size_t k = 0; k < keys_.size(); ++k) {
    const KeyDeclaration& key = declaration_.keys[k];
    const std::size_t length = entry_length(key);
    std::vector<std::uint8_t> expected;
    for (std::uint32_t slot = 1; slot <= state.slot_count; ++slot) {
      if (deleted[slot] != 0) continue;
      if (Fault f = data_->read_slots_as_stored(slot, 1, slot_); f.failed()) return f;
      std::memcpy(record.data(), slot_.data() + kRecordHeaderLength, record.size());
      if (!key_takes_record(key, record)) continue;
      expected.resize(expected.size() + length);
      build_key_entry(key, record, slot, {expected.data() + expected.size() - length, length});
    }
    std::vector<std::size_t> order(expected.size() / length);
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return std::memcmp(&expected[a * length], &expected[b * length], length) < 0;
    });
    std::size_t at = 0;
    bool mismatch = false;
    Fault f = keys_[k]->tree().check(problems, [&](const std::uint8_t* e) {
      if (mismatch) return;
      if (at >= order.size() || std::memcmp(e, &expected[order[at] * length], length) != 0)
        mismatch = true;
      ++at;
    });
    if (f.failed()) return f;
    if (mismatch || at != order.size())
      problems->push_back(keys_[k]->path() + ": entries differ from the data file's records");
  }
  return {};
}

}  // namespace zentory::files
