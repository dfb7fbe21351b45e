// Checking a keyed file's data, memo, log and key files, writing nothing. What is found
// comes back as data (which file, which record, what is wrong, what mends it, and the
// figures behind it) for the caller to put in words.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/files/declaration.h"
#include "platform/files/fault.h"
#include "platform/files/file_system.h"

namespace zentory::files::inspect {

// What mends a problem.
enum class Remedy : std::uint8_t {
  kRebuild,  // build(): the key files made anew, the counts and free lists put right
  kOpen,     // an open for writing: the log's changes finished, the layout brought up to
             // date (a missing data file: create())
  kBackup,   // nothing here: the file must come back from a backup, or be put right by hand
};

// What is wrong; a finding's `figures` hold what the problem names, in that order.
enum class Problem : std::uint8_t {
  // The data file as a whole (figures of the refusals: the system's error number).
  kMissing,
  kCannotOpen,
  kInUse,  // another program holds its lock
  kCannotLock,
  kCannotMeasure,  // its length cannot be read
  kEmpty,          // no bytes at all: its records are lost
  kNotOurs,        // not a data file, or its header is damaged
  kOtherLayout,    // made for another declaration
  kHeaderUnreadable,
  kCountsDamaged,  // its state part fails, or the file is cut short
  kKeysBehind,     // changed since its key files were last brought up to date
  kEarlierLayout,  // version 1: no checksum per slot
  // The memo file (the refusal's figure: the system's error number).
  kMemoMissing,
  kMemoCannotOpen,
  kMemoNotOfData,  // not this data file's memo file, or its header is damaged
  kMemoStateDamaged,
  // The log.
  kLogUnreadable,
  kUnfinishedChanges,  // how many changes a replay finishes
  // The log fails its checksums (`fault`'s message: which part): the records after the
  // damage that still check, those of them the data file lacks, and the changes before
  // the damage the data file lacks (which a repair applies).
  kLogDamaged,
  // The data file was writing a change (figures: its number) when the program stopped,
  // and the damaged log cannot finish it: what it wrote may be half there.
  kChangeHalfWritten,
  // The data file records a batch that never committed: the records it added, which
  // the next open for writing takes back.
  kBatchUnfinished,
  // That batch had overwritten records it began with, and its log cannot take them back.
  kBatchOverwrote,
  // The history: not this data file's, or its header or counts are damaged (an open
  // refuses it; a repair sets it aside and begins anew).
  kHistoryNotOurs,
  // Damaged entries (`fault`'s message: which), skipped by its readers; a repair keeps
  // every sound entry.
  kHistoryDamaged,
  // The side file: not this data file's, or its header is damaged (an open refuses it; a
  // repair sets it aside and begins an empty one).
  kSideNotOurs,
  // `record`'s side record fails its checksum: a read of the record refuses it; a repair
  // empties it.
  kSideDamaged,
  // The data file's slots (`record`: the slot).
  kSlotsUnreadable,  // from the slot in figures on
  kSlotDamaged,      // its checksum fails
  kStatusDamaged,
  kLiveCountWrong,    // the header's count, the live records found
  kFreeListDamaged,   // the slot it reaches that is not a deleted one
  kFreeSlotsMissing,  // how many deleted slots the free list lacks
  kFieldDamaged,      // the code the caller's FieldJudge gave
  kNotesBroken,       // the record's memo chain cannot be read
  // The memo file's blocks.
  kBlockShared,          // the block, the record it belongs to, the other record
  kMemoFreeListDamaged,  // the free list cannot be read
  kFreeBlockInUse,       // the block, the record it belongs to
  kBlocksLost,           // how many blocks are neither in use nor free
  // A key (`key`); all but kValueRepeated are the key file's.
  kValueRepeated,  // in the data file: `record` repeats the value of a unique key first
                   // held by the record in figures
  kKeyMissing,
  kKeyOutOfDate,     // stale, dirty, or its header's checksum fails
  kKeyNotThisKey,    // another key's, or its header is short or damaged
  kKeyShortEntries,  // made for a key of shorter entries
  kKeyCannotOpen,
  kKeyUnreadable,       // its tree cannot be walked to the end
  kKeyDamaged,          // how many faults its tree has; the fault's place is the first
  kEntryMissing,        // `record` has no entry
  kMoreEntriesMissing,  // how many records more
  kEntryWrongValue,     // `record` stands under a value it does not have
  kEntryOfNoRecord,     // `record` is not a live record
  kMoreEntriesExtra,    // how many entries more
  kOutOfOrder,          // in how many places
};

struct Finding {
  Problem problem = Problem::kMissing;
  std::string file;          // "ZENTORY.K03"
  std::uint32_t record = 0;  // the record concerned; 0 for the file as a whole
  std::size_t key = 0;       // for the problems of a key
  std::array<std::uint64_t, 3> figures{};
  Fault fault{};  // the failure behind a problem of reading

  Remedy remedy() const;
};

// A record's own fields, judged by the caller that knows what they mean: 0 when they
// are sound, otherwise a code of the caller's, kept in the kFieldDamaged finding.
using FieldJudge = std::function<std::uint64_t(std::span<const std::uint8_t> record)>;

// What the check found of the data file as a whole.
struct CheckSummary {
  bool opened = false;        // false: it could not be opened at all (the findings say why)
  bool in_use = false;        // another program has it open
  std::int32_t records = -1;  // live records found; -1 when they could not be counted
  std::size_t unfinished_changes = 0;  // waiting in its log
  bool earlier_layout = false;         // its slots have no checksums yet: an open mends it
  // Its history: whether there is one, its sound entries, and where it began (the data
  // file's newest change and its live records then; 0 and 0: with the file).
  bool history_kept = false;
  std::size_t history_entries = 0;
  std::uint64_t history_began_after_change = 0;
  std::uint32_t history_began_with_records = 0;
  // Its side file: whether there is one, and the live records with a side record.
  bool side_kept = false;
  std::size_t side_records = 0;
};

struct CheckedFile : CheckSummary {
  std::vector<Finding> findings;
  Finding& add(Problem problem, std::string file, std::uint32_t record = 0, std::size_t key = 0) {
    return findings.emplace_back(Finding{problem, std::move(file), record, key});
  }

  // The live records' bytes as the check read them (the keys were compared with them;
  // the caller names records by them).
  std::uint32_t slot_count = 0;
  std::size_t record_length = 0;
  std::vector<std::uint8_t> live;   // by record number (index 0 unused): 1 when live
  std::vector<std::uint8_t> bytes;  // every slot's record, one after another
  bool is_live(std::uint32_t n) const { return n >= 1 && n <= slot_count && live[n] != 0; }
  std::span<const std::uint8_t> record(std::uint32_t n) const {
    return {bytes.data() + (n - 1) * record_length, record_length};
  }
};

// Checks the files of `declaration` as its next open would find them:
//   1. The data file opens and its lock is free (the check holds it meanwhile); its
//      header is ours and made for this declaration. The memo file belongs to it.
//   2. What a crash left in the log is replayed into the view, and counted.
//   3. The slots, the free list, the memo chains, `judge` on every live record, then
//      each key file against the entries a rebuild would give it.
// `view` must write nothing (the log is replayed into it): a file system that keeps
// what is written in memory over the files' own bytes.
CheckedFile check_keyed_file(FileSystem& view, const FileDeclaration& declaration,
                             const FieldJudge& judge = {});

}  // namespace zentory::files::inspect
