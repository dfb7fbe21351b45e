// Memo file header (512 bytes, integers little-endian):
//   0 8 magic "ZTRYMEM1"   8 2 version (1)   10 2 header length (512)
//   12 2 block length (256)   14 2 memo length   16 8 identity of its data file
//   448 4 crc32 of bytes 0..447
//   464 48 state: block count u32, first free block u32, at 472 the sequence number u64
//          of the change that wrote it (0 in files written before it was kept),
//          reserved, crc32 of 464..507 at 508
// Block n (from 1) at 512 + (n - 1) * 256:
//   0 1 kind (1 memo text, 2 free)   1 1 reserved   2 2 bytes used   4 4 next block (0 end)
//   8 4 crc32 of bytes 0..7 and 12..255   12 244 text

#include "platform/files/storage/memo_file.h"

#include <algorithm>
#include <cstring>

#include "data/error_codes.h"
#include "platform/files/bytes.h"

namespace zentory::files::storage {
namespace {

constexpr std::uint8_t kMagic[8] = {'Z', 'T', 'R', 'Y', 'M', 'E', 'M', '1'};
constexpr std::uint16_t kVersion = 1;
// The static checksum stops short of the state at 464, which carries its own, so a change can
// rewrite the state's 48 bytes and leave the rest of the header alone.
constexpr std::uint32_t kStaticCrcOffset = 448;
constexpr std::uint8_t kKindText = 1;
// MemoFile::repair in repair.cpp writes and tests this kind as a plain 2, so the two must change
// together.
constexpr std::uint8_t kKindFree = 2;

std::uint32_t block_crc(const std::uint8_t* block) {
  const std::uint32_t crc = crc_of({block, 8});
  return crc_of({block + kMemoBlockHeader, kMemoPayload}, crc);
}

}  // namespace

// No file is open yet: attach() must come before any method that reads, writes or syncs.
MemoFile::MemoFile(std::string path, std::uint16_t memo_length)
    : path_(std::move(path)), memo_length_(memo_length) {}

// Writes directly to the file, not through a change set for the caller; the local one only lets
// plan_state encode the state.
Fault MemoFile::initialise(std::uint64_t file_id) {
  state_ = MemoState{};
  std::uint8_t header[kMemoHeaderLength] = {};
  std::memcpy(header, kMagic, 8);
  store_u16(header + 8, kVersion);
  store_u16(header + 10, kMemoHeaderLength);
  store_u16(header + 12, kMemoBlockLength);
  store_u16(header + 14, memo_length_);
  store_u64(header + 16, file_id);
  store_u32(header + kStaticCrcOffset, crc_of({header, kStaticCrcOffset}));
  ChangeSet state;
  plan_state(state_, &state);
  const auto bytes = state.bytes_of(state.writes().front());
  std::memcpy(header + kMemoStateOffset, bytes.data(), bytes.size());
  // Emptying the file first drops any blocks it held, so it ends as the bare 512-byte header with
  // block count 0.
  if (const int e = file_->truncate(0); e != 0) return Fault::from_errno(e, path_);
  if (const int e = file_->write_at(0, header); e != 0) return Fault::from_errno(e, path_);
  return {};
}

// Checks only the fixed part of the header; the state has its own checksum and is checked by
// load_state.
Fault MemoFile::load_header(std::uint64_t file_id) {
  std::uint8_t header[kMemoHeaderLength];
  std::size_t got = 0;
  if (const int e = file_->read_at(0, header, &got); e != 0) return Fault::from_errno(e, path_);
  if (got < kMemoHeaderLength || std::memcmp(header, kMagic, 8) != 0 ||
      load_u16(header + 8) != kVersion || load_u16(header + 10) != kMemoHeaderLength ||
      load_u16(header + 12) != kMemoBlockLength || load_u16(header + 14) != memo_length_ ||
      load_u64(header + 16) != file_id ||
      load_u32(header + kStaticCrcOffset) != crc_of({header, kStaticCrcOffset}))
    return Fault::code(data::kInvalidMemoFile);
  return {};
}

// state_ is replaced only after every check has passed, so a failure leaves the earlier state in
// place.
Fault MemoFile::load_state() {
  std::uint8_t bytes[kMemoStateLength];
  std::size_t got = 0;
  if (const int e = file_->read_at(kMemoStateOffset, bytes, &got); e != 0)
    return Fault::from_errno(e, path_);
  if (got < kMemoStateLength || load_u32(bytes + 44) != crc_of({bytes, 44}))
    return Fault::code(data::kInvalidMemoFile);
  MemoState s{load_u32(bytes), load_u32(bytes + 4), load_u64(bytes + 8)};
  std::uint64_t size = 0;
  if (const int e = file_->size(&size); e != 0) return Fault::from_errno(e, path_);
  // Three blocks need at least 512 + 3 * 256 = 1280 bytes. A longer file is accepted, since blocks
  // past the count are simply not in use.
  if (s.block_count > 0x7FFFFFFFu || s.free_head > s.block_count ||
      size < kMemoHeaderLength + static_cast<std::uint64_t>(s.block_count) * kMemoBlockLength)
    return Fault::code(data::kInvalidMemoFile);
  state_ = s;
  return {};
}

// Encodes the state it is given, not state_, so a caller can plan with a copy. The checksum goes
// in last because it covers the 44 bytes before it, reserved zeros included.
void MemoFile::plan_state(const MemoState& state, ChangeSet* change) const {
  std::span<std::uint8_t> out = change->add(Target::kMemo, kMemoStateOffset, kMemoStateLength);
  std::fill(out.begin(), out.end(), 0);
  store_u32(out.data(), state.block_count);
  store_u32(out.data() + 4, state.free_head);
  store_u64(out.data() + 8, state.sequence);
  store_u32(out.data() + 44, crc_of({out.data(), 44}));
}

Fault MemoFile::read_block(std::uint32_t block, std::uint8_t* out) const {
  // Named only on a failure: every read of a note passes here.
  const auto where = [&] { return path_ + " block " + std::to_string(block); };
  // The limit is the block count in state_, not that of a state still being planned. Block 0 must
  // stop here, as block_offset subtracts 1 from an unsigned number and would wrap.
  if (block == 0 || block > state_.block_count)
    return Fault::fatal(data::kInvalidMemoFile, where() + ": beyond the file");
  // The hook has to run before the read, or the block could be read without writes still waiting
  // for it.
  if (before_read_) {
    if (Fault f = before_read_(block_offset(block), kMemoBlockLength); f.failed()) return f;
  }
  std::size_t got = 0;
  if (const int e = file_->read_at(block_offset(block), {out, kMemoBlockLength}, &got); e != 0)
    return Fault::fatal_errno(e, where());
  if (got < kMemoBlockLength || load_u32(out + 8) != block_crc(out))
    return Fault::fatal(data::kInvalidMemoFile, where() + ": damaged");
  return {};
}

// Follows the links while `left` counts down from the memo length. Each block must use at least
// one byte, so even links that form a loop end in an error. A reference of 0 gives an empty list
// and succeeds.
Fault MemoFile::chain(std::uint32_t ref, std::vector<std::uint32_t>* blocks) const {
  blocks->clear();
  std::uint32_t left = memo_length_;
  std::uint8_t block[kMemoBlockLength];
  for (std::uint32_t at = ref; at != 0;) {
    if (left == 0)
      return Fault::fatal(data::kInvalidMemoFile,
                          path_ + " block " + std::to_string(at) + ": chain too long");
    if (Fault f = read_block(at, block); f.failed()) return f;
    const std::uint16_t used = load_u16(block + 2);
    if (block[0] != kKindText || used == 0 || used > kMemoPayload || used > left)
      return Fault::fatal(data::kInvalidMemoFile,
                          path_ + " block " + std::to_string(at) + ": not memo text");
    blocks->push_back(at);
    left -= used;
    at = load_u32(block + 4);
  }
  if (left != 0 && ref != 0)
    return Fault::fatal(data::kInvalidMemoFile,
                        path_ + " block " + std::to_string(ref) + ": chain too short");
  return {};
}

// `out` must have room for the memo length: the copy is bounded by that length, not by the size of
// `out`.
Fault MemoFile::read(std::uint32_t ref, std::span<std::uint8_t> out,
                     std::vector<std::uint32_t>* blocks) const {
  if (blocks != nullptr) blocks->clear();
  if (ref == 0) {
    std::fill(out.begin(), out.end(), ' ');
    return {};
  }
  std::uint32_t done = 0;
  std::uint8_t block[kMemoBlockLength];
  for (std::uint32_t at = ref; at != 0;) {
    if (done >= memo_length_)
      return Fault::fatal(data::kInvalidMemoFile,
                          path_ + " block " + std::to_string(at) + ": chain too long");
    if (Fault f = read_block(at, block); f.failed()) return f;
    const std::uint16_t used = load_u16(block + 2);
    // `done` is below the memo length here, so the subtraction cannot wrap, and the copy below
    // stays within the memo length.
    if (block[0] != kKindText || used == 0 || used > kMemoPayload || used > memo_length_ - done)
      return Fault::fatal(data::kInvalidMemoFile,
                          path_ + " block " + std::to_string(at) + ": not memo text");
    std::memcpy(out.data() + done, block + kMemoBlockHeader, used);
    if (blocks != nullptr) blocks->push_back(at);
    done += used;
    at = load_u32(block + 4);
  }
  if (done != memo_length_)
    return Fault::fatal(data::kInvalidMemoFile,
                        path_ + " block " + std::to_string(ref) + ": chain too short");
  return {};
}

// Plans the whole 256-byte block, zeros after the text included. `payload` may hold at most 244
// bytes; an empty one makes a free block with 0 bytes used.
void MemoFile::plan_block(std::uint32_t block, std::uint8_t kind, std::uint32_t next,
                          std::span<const std::uint8_t> payload, ChangeSet* change) const {
  std::span<std::uint8_t> out = change->add(Target::kMemo, block_offset(block), kMemoBlockLength);
  std::fill(out.begin(), out.end(), 0);
  out[0] = kind;
  store_u16(out.data() + 2, static_cast<std::uint16_t>(payload.size()));
  store_u32(out.data() + 4, next);
  std::copy(payload.begin(), payload.end(), out.begin() + kMemoBlockHeader);
  store_u32(out.data() + 8, block_crc(out.data()));
}

// Changes only the caller's state. The next link is read from the file, not from the change being
// planned.
Fault MemoFile::take_free_block(MemoState* state, std::uint32_t* block) const {
  if (state->free_head == 0 || append_only_) {
    // load_state refuses a larger count, so growth stops at the same limit.
    if (state->block_count >= 0x7FFFFFFFu)
      return Fault::code(data::kInsufficientMemory, path_ + ": full");
    *block = ++state->block_count;
    return {};
  }
  std::uint8_t bytes[kMemoBlockLength];
  if (Fault f = read_block(state->free_head, bytes); f.failed()) return f;
  if (bytes[0] != kKindFree)
    return Fault::fatal(
        data::kInvalidMemoFile,
        path_ + " block " + std::to_string(state->free_head) + ": on the free list but in use");
  *block = state->free_head;
  state->free_head = load_u32(bytes + 4);
  return {};
}

// `memo` should be the full memo length, trailing spaces included, because chain() and read()
// require the used bytes to add up to exactly that. If a block cannot be had, `state` may already
// have moved, so a failed plan's state should not be kept.
Fault MemoFile::plan_write(std::uint32_t old_ref, std::span<const std::uint8_t> memo,
                           MemoState* state, ChangeSet* change, std::uint32_t* new_ref,
                           const std::vector<std::uint32_t>* old_chain,
                           std::vector<std::uint32_t>* new_chain) const {
  std::vector<std::uint32_t> blocks;
  if (old_chain != nullptr) {
    blocks = *old_chain;
  } else if (old_ref == 0) {
    // No memo yet (an add): no chain to read.
  } else if (Fault f = chain(old_ref, &blocks); f.failed()) {
    return f;
  }
  const bool blank = std::all_of(memo.begin(), memo.end(), [](std::uint8_t c) { return c == ' '; });
  // Rounds up: 600 bytes need (600 + 243) / 244 = 3 blocks, holding 244, 244 and 112. An empty
  // memo counts as blank and needs none.
  const std::size_t needed = blank ? 0 : (memo.size() + kMemoPayload - 1) / kMemoPayload;
  std::vector<std::uint32_t> kept(blocks.begin(), blocks.begin() + std::min(needed, blocks.size()));
  // Blocks are taken only when the whole old chain is kept, so one call never both takes and frees
  // blocks.
  while (kept.size() < needed) {
    std::uint32_t block = 0;
    if (Fault f = take_free_block(state, &block); f.failed()) return f;
    kept.push_back(block);
  }
  for (std::size_t i = 0; i < kept.size(); ++i) {
    const std::size_t from = i * kMemoPayload;
    const std::size_t length = std::min<std::size_t>(kMemoPayload, memo.size() - from);
    plan_block(kept[i], kKindText, i + 1 < kept.size() ? kept[i + 1] : 0,
               memo.subspan(from, length), change);
  }
  // Each surplus block is pushed on the front of the list: with the head at 3, freeing 7 then 8
  // links 7 to 3 and 8 to 7, and leaves the head at 8.
  for (std::size_t i = kept.size(); i < blocks.size(); ++i) {
    plan_block(blocks[i], kKindFree, state->free_head, {}, change);
    state->free_head = blocks[i];
  }
  *new_ref = kept.empty() ? 0 : kept.front();
  if (new_chain != nullptr) *new_chain = std::move(kept);
  return {};
}

// A given `old_chain` is used as it is, without reading its blocks, so it must be the current
// chain. A reference of 0 without one plans nothing.
Fault MemoFile::plan_free(std::uint32_t ref, MemoState* state, ChangeSet* change,
                          const std::vector<std::uint32_t>* old_chain) const {
  std::vector<std::uint32_t> blocks;
  if (old_chain != nullptr) {
    blocks = *old_chain;
  } else if (Fault f = chain(ref, &blocks); f.failed()) {
    return f;
  }
  for (const std::uint32_t block : blocks) {
    plan_block(block, kKindFree, state->free_head, {}, change);
    state->free_head = block;
  }
  return {};
}

Fault MemoFile::free_blocks(std::vector<std::uint32_t>* blocks) const {
  blocks->clear();
  std::uint8_t bytes[kMemoBlockLength];
  for (std::uint32_t at = state_.free_head; at != 0;) {
    // A list without repeats has at most block_count members, so one more step after that many
    // means a block came round again.
    if (blocks->size() >= state_.block_count)
      return Fault::fatal(data::kInvalidMemoFile, path_ + ": free list loops");
    if (Fault f = read_block(at, bytes); f.failed()) return f;
    if (bytes[0] != kKindFree)
      return Fault::fatal(data::kInvalidMemoFile,
                          path_ + " block " + std::to_string(at) + ": on the free list but in use");
    blocks->push_back(at);
    at = load_u32(bytes + 4);
  }
  return {};
}

Fault MemoFile::sync() {
  if (const int e = file_->sync(); e != 0) return Fault::from_errno(e, path_);
  return {};
}

}  // namespace zentory::files::storage
