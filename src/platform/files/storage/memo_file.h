// The memo file: a 512-byte header, then fixed 256-byte blocks. A record's memo is a
// chain of blocks starting at the block its record header names; a blank memo stores
// nothing (reference 0). Freed blocks form a free list that later memos reuse.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/files/change_set.h"
#include "platform/files/fault.h"
#include "platform/files/file_system.h"

namespace zentory::files::storage {

inline constexpr std::uint32_t kMemoHeaderLength = 512;
inline constexpr std::uint32_t kMemoStateOffset = 464;
inline constexpr std::uint32_t kMemoStateLength = kMemoHeaderLength - kMemoStateOffset;
inline constexpr std::uint32_t kMemoBlockLength = 256;
inline constexpr std::uint32_t kMemoBlockHeader = 12;
inline constexpr std::uint32_t kMemoPayload = kMemoBlockLength - kMemoBlockHeader;

struct MemoState {
  std::uint32_t block_count = 0;
  std::uint32_t free_head = 0;
  // The log sequence number of the change that last wrote this state (0 in files
  // written before the numbers were kept).
  std::uint64_t sequence = 0;
  bool operator==(const MemoState&) const = default;
};

class MemoFile {
 public:
  MemoFile(std::string path, std::uint16_t memo_length);

  const std::string& path() const { return path_; }
  const MemoState& state() const { return state_; }
  MemoState& state() { return state_; }
  FileHandle* handle() { return file_.get(); }
  void attach(std::unique_ptr<FileHandle> file) { file_ = std::move(file); }
  // Runs before every read of blocks, with the range about to be read (writes still
  // waiting that touch it go out first).
  void set_before_read(std::function<Fault(std::uint64_t, std::uint64_t)> hook) {
    before_read_ = std::move(hook);
  }
  void close() { file_.reset(); }
  // While set, new blocks come from the end only, never from the free list: a batch's
  // memos then lie past the block count it began with, and undoing it needs nothing but
  // that count.
  void set_append_only(bool append_only) { append_only_ = append_only; }
  std::uint64_t block_offset(std::uint32_t block) const {
    return kMemoHeaderLength + static_cast<std::uint64_t>(block - 1) * kMemoBlockLength;
  }

  Fault initialise(std::uint64_t file_id);
  // 60 unless the file begins with a memo header of this data file and memo length.
  Fault load_header(std::uint64_t file_id);
  Fault load_state();

  // Reads the memo whose chain starts at `ref` (0: all spaces). Damage is fatal; `out`
  // then holds the text of the blocks read before it, and is left as it was past that.
  // `blocks`, when given, receives the chain's block numbers.
  Fault read(std::uint32_t ref, std::span<std::uint8_t> out,
             std::vector<std::uint32_t>* blocks = nullptr) const;
  // The block numbers of the chain at `ref`, checked as read() checks them.
  Fault chain(std::uint32_t ref, std::vector<std::uint32_t>* blocks) const;

  // Plans storing `memo` for a record whose chain starts at `old_ref`: its blocks are
  // reused, more come from the free list or the end, surplus ones are freed. A blank
  // memo frees the chain and gives *new_ref = 0. `state` is updated. `old_chain`, when
  // given, is the chain at old_ref as last read (saving the reads); `new_chain`, when
  // given, receives the chain written.
  Fault plan_write(std::uint32_t old_ref, std::span<const std::uint8_t> memo, MemoState* state,
                   ChangeSet* change, std::uint32_t* new_ref,
                   const std::vector<std::uint32_t>* old_chain = nullptr,
                   std::vector<std::uint32_t>* new_chain = nullptr) const;
  Fault plan_free(std::uint32_t ref, MemoState* state, ChangeSet* change,
                  const std::vector<std::uint32_t>* old_chain = nullptr) const;
  void plan_state(const MemoState& state, ChangeSet* change) const;

  // The free list's blocks (for checking), with loops and damage reported.
  Fault free_blocks(std::vector<std::uint32_t>* blocks) const;

  // Makes the block count and the free list agree with the memos in use: `refs` are the
  // first blocks of the live records' memos. Blocks no chain reaches (the file's length
  // counts, not only the recorded count) become the free list, when the free list is not
  // already exactly those. Writes directly, not through the log; *repaired says whether
  // anything was written.
  Fault repair(const std::vector<std::uint32_t>& refs, bool* repaired);

  Fault sync();

 private:
  Fault read_block(std::uint32_t block, std::uint8_t* out) const;
  void plan_block(std::uint32_t block, std::uint8_t kind, std::uint32_t next,
                  std::span<const std::uint8_t> payload, ChangeSet* change) const;
  Fault take_free_block(MemoState* state, std::uint32_t* block) const;

  std::string path_;
  std::uint16_t memo_length_;
  std::unique_ptr<FileHandle> file_;
  std::function<Fault(std::uint64_t, std::uint64_t)> before_read_;
  MemoState state_;
  bool append_only_ = false;
};

}  // namespace zentory::files::storage
