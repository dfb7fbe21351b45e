// Reading the records of a keyed file whose data-file or memo-file header is damaged (or
// whose memo file is missing), straight from the record slots and the memo blocks, so
// that what can still be read can be saved. Nothing is written.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/files/file_system.h"
#include "platform/files/keyed_file.h"

namespace zentory::files {

struct SalvagedRecord {
  std::int32_t record = 0;
  std::vector<std::uint8_t> bytes;  // the record, declaration.record_length bytes
  std::vector<std::uint8_t> memo;   // declaration.memo_length bytes (spaces when none)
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
  std::vector<SalvagedRecord> records;  // by record number
  std::vector<SkippedRecord> skipped;
};

// Why a live record's bytes are not a record worth keeping ("" = keep it).
using RecordJudge = std::function<std::string(std::span<const std::uint8_t> record)>;

// The slots come from the header's count when its state part is sound, otherwise from
// the file's length (slots of zeros, the room taken ahead, are no records then). A
// record is kept when its status byte is sound, `judge` takes it, and its memo reads
// back whole; the others are skipped with the reason. A log with changes in it is not
// applied (that would write): it is named among the damage.
SlotSalvage salvage_slots(FileSystem& fs, const FileDeclaration& declaration,
                          const RecordJudge& judge);

}  // namespace zentory::files
