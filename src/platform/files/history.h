// The history a keyed file may keep of its changes (FileDeclaration::keeps_history): one
// entry for every add, change and delete, in a companion file of its own (".HST"). An
// entry is written in the same commit as its change, so that after any crash there is
// the change with its entry or neither. It holds the record as it was and as it became,
// whole, so that what it says of a change (or a deleted record brought back) is exact.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zentory::files {

enum class HistoryAction : std::uint8_t {
  kAdd = 1,
  kChange = 2,
  kDelete = 3,
  kRestore = 4,  // an add that brings back a deleted record (KeyedFile::restore)
};

// When a change was made, and by whom.
struct HistoryStamp {
  std::int64_t time = 0;        // seconds since 1970-01-01 00:00 UTC
  std::int32_t utc_offset = 0;  // seconds east of UTC of the local time then
  std::string user;             // the login name of the process's real user
};

// One entry as read back. The spans point into the reader's buffer and hold only during
// the call that hands the entry over.
struct HistoryEntry {
  std::uint64_t number = 0;  // from 1, in the order of the changes; never reused
  HistoryAction action = HistoryAction::kAdd;
  std::uint32_t record_number = 0;  // the record's number in the data file then
  std::int64_t time = 0;
  std::int32_t utc_offset = 0;
  std::string_view user;
  // The record and its memo before the change (empty for an add and a restore) and after
  // it (empty for a delete). A memo's trailing blanks are not kept.
  std::span<const std::uint8_t> old_record;
  std::span<const std::uint8_t> old_memo;
  std::span<const std::uint8_t> new_record;
  std::span<const std::uint8_t> new_memo;
  // The side record before and after (FileDeclaration::side); empty where there was none,
  // and in entries written before side records were kept.
  std::span<const std::uint8_t> old_side;
  std::span<const std::uint8_t> new_side;
};

// What a reading of the history found.
struct HistoryReading {
  bool kept = false;        // the file has a history (false: not declared, or none yet)
  std::size_t entries = 0;  // sound entries handed over
  // Where the history began: the data file's newest change and its live records then
  // (0 and 0: with the file itself).
  std::uint64_t began_after_change = 0;
  std::uint32_t began_with_records = 0;
  // One line per damaged part that was skipped, in words ("entry 12 (from byte 9120)").
  std::vector<std::string> damaged;
};

}  // namespace zentory::files
