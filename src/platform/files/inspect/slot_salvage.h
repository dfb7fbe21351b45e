// Reading the records of a keyed file whose data-file or memo-file header is damaged (or
// whose memo file is missing), straight from the record slots and the memo blocks, so
// that what can still be read can be saved. Nothing is written.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/files/declaration.h"
#include "platform/files/file_system.h"

namespace zentory::files::inspect {

struct SalvagedRecord {
  std::int32_t record = 0;
  std::vector<std::uint8_t> bytes;  // the record, declaration.record_length bytes
  std::vector<std::uint8_t> memo;   // declaration.memo_length bytes (spaces when none)
  // Empty when the memo read back whole; otherwise why `memo` holds only the text before
  // the damage in its chain (spaces after it).
  std::string memo_damage;
  // declaration.side.length bytes: the record's side record, zeros when it has none or
  // it cannot be read; side_damage then says why (empty: none).
  std::vector<std::uint8_t> side;
  std::string side_damage;
};

struct SkippedRecord {
  std::int32_t record = 0;
  std::string why;  // in words
};

struct SlotSalvage {
  // False: nothing could be read (another program holds the file, it cannot be opened,
  // or it was made with another declaration); `refusal` says why, after the file name.
  bool read = false;
  bool in_use = false;
  std::string refusal;
  // What is wrong with the files as a whole, one sentence each, file name first.
  std::vector<std::string> damage;
  // The log holds changes not in the files: the records read may be older than they.
  bool unfinished_log = false;
  std::vector<SalvagedRecord> records;  // by record number
  std::vector<SkippedRecord> skipped;
};

// Why a live record's bytes are not a record worth keeping ("" = keep it).
using RecordJudge = std::function<std::string(std::span<const std::uint8_t> record)>;

// The slots come from the header's count when its state part is sound, otherwise from
// the file's length (slots of zeros, the room taken ahead, are no records then). A
// record is kept when its status byte is sound and `judge` takes it; the others are
// skipped with the reason. A damaged memo costs the record only its memo (what reads
// back of it is kept, memo_damage says why); a memo file that cannot be read, or that
// names another data file, costs every record its memo, and is named among the damage.
// A log with changes in it is not applied (that would write): it is named too. Side
// records are taken where they check and belong to their record; a side file that names
// another data file is named among the damage; a damaged side record costs its record only
// the side record (side_damage says so).
SlotSalvage salvage_slots(FileSystem& fs, const FileDeclaration& declaration,
                          const RecordJudge& judge);

}  // namespace zentory::files::inspect
