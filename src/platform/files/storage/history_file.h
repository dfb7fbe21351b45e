// The history file: a 512-byte header holding its data file's identity, where the
// history began and its changing state, then the entries, one after another, each
// checksummed. Entries are only ever appended: the state says where the last one that
// was committed ends, so bytes past it (an entry whose change never committed) mean
// nothing and the next entry goes over them.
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
#include "platform/files/history.h"

namespace zentory::files::storage {

inline constexpr std::uint32_t kHistoryHeaderLength = 512;
inline constexpr std::uint32_t kHistoryStateOffset = 464;
inline constexpr std::uint32_t kHistoryStateLength = kHistoryHeaderLength - kHistoryStateOffset;
inline constexpr std::uint32_t kHistoryEntryHeader = 16;
// No entry is longer than this (a record and its memo, twice, and a user name).
inline constexpr std::uint32_t kMaxHistoryPayload = 1u << 20;

// The part of the header that changes: rewritten (as one 48-byte after-image) by every
// change that writes an entry.
struct HistoryState {
  std::uint64_t end = kHistoryHeaderLength;  // where the next entry goes
  std::uint64_t entries = 0;                 // the number the last entry took
  // The log sequence number of the change that last wrote it (0: none yet).
  std::uint64_t sequence = 0;
  // An open batch, recorded with the data file's record of it: where the history ended
  // and how many entries it had when the batch began (batch_end 0: none open). Taking
  // the batch back takes the history back there.
  std::uint64_t batch_end = 0;
  std::uint64_t batch_entries = 0;
  // The state as it was when the open batch began (as it is, when none is open).
  HistoryState before_batch() const {
    if (batch_end == 0) return *this;
    return {batch_end, batch_entries, sequence, 0, 0};
  }
  bool operator==(const HistoryState&) const = default;
};

// Where a history began: the data file's newest change and its live records then.
struct HistoryStart {
  std::uint64_t after_change = 0;
  std::uint32_t records = 0;
};

// What an entry says, to be written.
struct HistoryChange {
  HistoryAction action = HistoryAction::kAdd;
  std::uint32_t record_number = 0;
  const HistoryStamp* stamp = nullptr;
  std::span<const std::uint8_t> old_record;
  std::span<const std::uint8_t> old_memo;  // trailing blanks are left out here
  std::span<const std::uint8_t> new_record;
  std::span<const std::uint8_t> new_memo;
  // Side records (empty: none); an entry with neither is written as before they were kept.
  std::span<const std::uint8_t> old_side;
  std::span<const std::uint8_t> new_side;
};

// Reads one entry's payload; false when it does not hold one entry exactly.
bool decode_history_payload(std::span<const std::uint8_t> payload, HistoryEntry* out);

class HistoryFile {
 public:
  explicit HistoryFile(std::string path) : path_(std::move(path)) {}

  const std::string& path() const { return path_; }
  const HistoryState& state() const { return state_; }
  HistoryState& state() { return state_; }
  const HistoryStart& start() const { return start_; }
  FileHandle* handle() { return file_.get(); }
  void attach(std::unique_ptr<FileHandle> file) { file_ = std::move(file); }
  void close() { file_.reset(); }

  // The bytes of an empty history: its header.
  static std::vector<std::uint8_t> empty_file(std::uint64_t file_id, HistoryStart start);
  // Both fail with code 999 naming the file when it is not this data file's history or
  // its header is damaged.
  Fault load_header(std::uint64_t file_id);
  Fault load_state();

  void plan_state(const HistoryState& state, ChangeSet* change) const;
  // Plans the entry at the state's end and moves the state past it.
  void plan_entry(const HistoryChange& entry, HistoryState* state, ChangeSet* change) const;

  // Hands each sound entry from the header up to the state's end to `each` (false from
  // it stops); a damaged stretch is skipped, named in `reading`, and the reading goes
  // on at the next entry that checks.
  Fault read(const std::function<bool(const HistoryEntry&)>& each, HistoryReading* reading) const;
  // The whole file with only its sound entries (their numbers kept), what a repair puts
  // in its place; `reading` names what was left out.
  Fault sound_copy(std::uint64_t file_id, std::vector<std::uint8_t>* out,
                   HistoryReading* reading) const;

  Fault sync();

 private:
  Fault scan(const std::function<bool(const HistoryEntry&, std::span<const std::uint8_t>)>& each,
             HistoryReading* reading) const;

  std::string path_;
  std::unique_ptr<FileHandle> file_;
  HistoryState state_;
  HistoryStart start_;
};

}  // namespace zentory::files::storage
