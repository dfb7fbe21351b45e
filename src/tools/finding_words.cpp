/*
 * Turns one finding of the file manager's check, a problem code with figures, a key number and a
 * fault, into the sentence a user reads. The entry point picks out the record, decides whether its
 * contents may name it, and has a single switch over the problem codes build the sentence. What
 * differs between data files, such as their names, key orders and field faults, comes in through
 * the words argument. Nothing is kept between calls, so findings can be put into words in any
 * order.
 */
#include "tools/finding_words.h"

#include <cstring>

#include "data/error_codes.h"
#include "platform/files/file_names.h"

namespace zentory::tools {
namespace {

using files::Problem;

// The text strerror returns may be overwritten by a later call, so it is copied into a string at
// once.
std::string system_words(std::uint64_t err) {
  return std::strerror(static_cast<int>(err));
}

std::string fault_words(const files::Fault& f) {
  return data::error_text(f.code(), f.message());
}

// Both wordings bring their own leading space: 1 with " change" and " changes" gives "1 change",
// while 0 and 2 take the plural.
std::string counted(std::uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + (n == 1 ? one : many);
}

// The text leaves out the file and record it speaks of, since Finding carries those in members of
// their own.
std::string problem_words(const files::Finding& f, const FileWords& w) {
  // The figures mean something else for each problem: n is a system error number for kCannotOpen,
  // the header's count for kLiveCountWrong (m is the count found), and a block number for
  // kBlockShared (m and o are the records).
  const auto& [n, m, o] = f.figures;
  // A key number outside the list gives empty words instead of a read past its end. The
  // conditional yields a temporary, which this reference keeps alive until the function returns.
  const KeyMeaning& key = f.key < w.keys.size() ? w.keys[f.key] : KeyMeaning{};
  // Built before the switch for every problem, but used only where the sentence is about a key
  // file itself; the trailing space joins it to the verb.
  const std::string of_key = "(the key file of " + key.order + ") ";
  switch (f.problem) {
    case Problem::kMissing:
      return "is not found in this directory (" + w.when_missing + ")";
    case Problem::kCannotOpen:
    case Problem::kMemoCannotOpen:
      return "cannot be opened: " + system_words(n);
    case Problem::kInUse:
      return "is in use by another ZenTory: end it, then check again";
    case Problem::kCannotLock:
      return "cannot be locked: " + system_words(n);
    case Problem::kCannotMeasure:
      return "cannot be read: " + system_words(n);
    case Problem::kEmpty:
      // The name shown is the first one a set-aside notes file can get, such as ZENTORY.MEM.1 for
      // ZENTORY.DAT.
      return "is empty (0 bytes): its records are lost, and neither ZenTory nor --repair can "
             "bring them back. Put it back from a backup; or remove it, and the next start "
             "makes a new, empty one, setting the old notes and key files aside (" +
             files::set_aside_name(files::companion_of(w.name, files::kMemoExtension), 1) +
             " and so on)";
    case Problem::kNotOurs:
      return "is not a ZenTory data file, or its header is damaged";
    case Problem::kOtherLayout:
      return "was made for another record layout than this ZenTory's";
    case Problem::kHeaderUnreadable:
    case Problem::kLogUnreadable:
      return "cannot be read: " + fault_words(f.fault);
    case Problem::kCountsDamaged:
      return "its record counts are damaged, or the file has been cut short";
    case Problem::kKeysBehind:
      return "its key files may lack changes: ZenTory stopped before it had brought them up to "
             "date";
    case Problem::kEarlierLayout:
      return "is in the earlier layout, without a checksum per record, so damage inside a "
             "record cannot be found; ZenTory brings it up to date when it next opens it (so "
             "does --repair)";
    case Problem::kMemoMissing:
      return "is missing: no item's notes can be read without it";
    case Problem::kMemoNotOfData:
      return "is not the notes file of " + w.name + ", or its header is damaged";
    case Problem::kMemoStateDamaged:
      return "its header is damaged, or the file has been cut short";
    case Problem::kUnfinishedChanges:
      return "holds " + counted(n, " change", " changes") +
             " that ZenTory had not finished writing when it stopped; they are applied at the "
             "next start";
    case Problem::kSlotsUnreadable:
      return "cannot be read from record " + std::to_string(n) + " on: " + fault_words(f.fault);
    case Problem::kSlotDamaged:
      return "its bytes are damaged (the record's checksum fails): ZenTory refuses to read it";
    case Problem::kStatusDamaged:
      return "its status byte is damaged";
    case Problem::kLiveCountWrong:
      return "its header counts " + std::to_string(n) + " records, but it holds " +
             std::to_string(m);
    case Problem::kFreeListDamaged:
      return "its list of free record slots is damaged (it reaches record " + std::to_string(n) +
             ", which is not a deleted one)";
    case Problem::kFreeSlotsMissing:
      return counted(n, " deleted record slot is", " deleted record slots are") +
             " missing from its list of free slots (the space is not reused)";
    case Problem::kFieldDamaged:
      // Fault codes count from 1 and the list from 0, so code 1 reads entry 0. Testing n >= 1
      // first matters because n is unsigned and 0 - 1 would wrap; a code without words gets the
      // general text.
      return n >= 1 && n <= w.field_faults.size() ? w.field_faults[n - 1] : "a field is damaged";
    case Problem::kNotesBroken:
      return "its notes cannot be read: the chain of notes blocks is broken (" + f.fault.where() +
             ")";
    case Problem::kBlockShared:
      return "block " + std::to_string(n) + " holds the notes of records " + std::to_string(m) +
             " and " + std::to_string(o);
    case Problem::kMemoFreeListDamaged:
      return "its list of free blocks is damaged (" + f.fault.where() + ")";
    case Problem::kFreeBlockInUse:
      return "block " + std::to_string(n) +
             " is on the list of free blocks but holds the notes of record " + std::to_string(m);
    case Problem::kBlocksLost:
      return counted(n, " block is", " blocks are") +
             " neither in use nor free (the space is lost; no notes are)";
    // n is the other record holding the value; the finding's own record is passed on separately. A
    // finding on record 9 with n = 4 reads "has the same product name as record 4".
    case Problem::kValueRepeated:
      return "has the same " + key.field + " as record " + std::to_string(n) +
             ", which no two items may share (change or delete one of them)";
    case Problem::kKeyMissing:
      return "is missing: it is the key file of " + key.order;
    case Problem::kKeyOutOfDate:
      return of_key + "is out of date: it does not match " + w.name +
             " (ZenTory stopped without closing it, or it comes from another copy of the files)";
    case Problem::kKeyNotThisKey:
      return of_key + "is not this order's key file, or its header is damaged";
    case Problem::kKeyShortEntries:
      return of_key + "was made for another key: its entries are shorter than this key needs";
    case Problem::kKeyCannotOpen:
      return of_key + "cannot be read: " + fault_words(f.fault);
    case Problem::kKeyUnreadable:
      // A fault may carry no place; the text of its error code then fills the parentheses.
      return of_key + "is damaged and cannot be read through (" +
             (f.fault.where().empty() ? data::error_text(f.fault.code()) : f.fault.where()) + ")";
    case Problem::kKeyDamaged:
      // n counts all the faults and the place describes one, so the rest is n - 1: 3 adds ", and 2
      // more faults", 2 adds ", and 1 more fault", and 0 or 1 adds nothing.
      return of_key + "is damaged: " + f.fault.where() +
             (n > 1 ? ", and " + counted(n - 1, " more fault", " more faults") : "");
    case Problem::kEntryMissing:
      return "is missing from " + key.order;
    case Problem::kMoreEntriesMissing:
      return std::to_string(n) + " more records are missing from " + key.order;
    case Problem::kEntryWrongValue:
      return "stands in " + key.order + " under a " + key.field + " it does not have";
    case Problem::kEntryOfNoRecord:
      return "stands in " + key.order + " but is not in " + w.name;
    case Problem::kMoreEntriesExtra:
      return std::to_string(n) + " more entries of " + key.order + " belong to no record";
    case Problem::kOutOfOrder:
      return key.order + " is out of order in " + counted(n, " place", " places");
  }
  // The switch has no default, so a compiler that warns of unhandled enumerators can point out a
  // new Problem without words. Such a value would end here with an empty text.
  return {};
}

// Whether the finding names its record by what the record holds: not when the record's
// bytes fail their checksum or are gone, since what they say may be wrong.
bool names_record(Problem p) {
  // A problem not listed here leaves its record known by number only, so a new one needs adding
  // before its record is described.
  return p == Problem::kNotesBroken || p == Problem::kFieldDamaged ||
         p == Problem::kValueRepeated || p == Problem::kEntryMissing ||
         p == Problem::kEntryWrongValue;
}

}  // namespace

Finding finding_in_words(const files::Finding& finding, const files::CheckedFile& checked,
                         const FileWords& words) {
  const std::uint32_t n = finding.record;
  // The order counts: the record's bytes are fetched and described only after the problem allows
  // it, a describing function is set and the record is known to be live.
  const bool named = names_record(finding.problem) && words.about && checked.is_live(n);
  // The values follow the order of Finding's members. The cast is needed because braces refuse an
  // implicit narrowing from the unsigned record number to the signed member.
  return {finding.file, static_cast<std::int32_t>(n), named ? words.about(checked.record(n)) : "",
          problem_words(finding, words), finding.remedy()};
}

}  // namespace zentory::tools
