// The check of the current directory's data files: the file manager's check of the
// inventory and of the site file (platform/files/inspect/file_check.h), with what only this
// program knows of them: the inventory's cost field and the item number that names an
// item, the words of each finding, and that the site file holds exactly one record.

#include "tools/check/file_check.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string_view>

#include "data/error_codes.h"
#include "platform/files/bytes.h"
#include "platform/files/file_names.h"
#include "records/declarations.h"
#include "records/record_codec.h"

namespace zentory::tools::check {

bool FileReport::needs(Remedy remedy) const {
  return std::any_of(findings.begin(), findings.end(),
                     [remedy](const Finding& f) { return f.remedy == remedy; });
}

namespace {

using files::inspect::Problem;

// What the words of one data file's findings need besides the findings.
struct FileWords {
  std::string name;                       // the data file
  std::string when_missing;               // what the next start does about a missing data file
  std::vector<std::string> fields;        // what each key is built on: "product name"
  std::vector<std::string> field_faults;  // by the code of a kFieldDamaged finding, from 1
  // " (item 7)" and the like, from a record's bytes; empty: records by number only.
  std::function<std::string(std::span<const std::uint8_t>)> about;
};

// The words of each problem. In braces: {1} to {3} the finding's figures ({1: one| many}:
// the figure, then the first words when it is 1 and the others when not); {name} the
// data file and {missing} what becomes of it when missing; {field} what the key is built
// on and {order} the order it gives; {error} the system's words for error number {1};
// {fault} and {where} the failure's text and place; {field fault} the words of the
// judge's code {1}; {set aside} the name the memo file is set aside as.
struct Words {
  Problem problem;
  const char* words;
};
constexpr Words kWords[] = {
    {Problem::kMissing, "is not found in this directory ({missing})"},
    {Problem::kCannotOpen, "cannot be opened: {error}"},
    {Problem::kInUse, "is in use by another ZenTory: end it, then check again"},
    {Problem::kCannotLock, "cannot be locked: {error}"},
    {Problem::kCannotMeasure, "cannot be read: {error}"},
    {Problem::kEmpty,
     "is empty (0 bytes): its records are lost, and neither ZenTory nor --repair can bring them "
     "back. Put it back from a backup; or remove it, and the next start makes a new, empty one, "
     "setting the old notes and key files aside ({set aside} and so on)"},
    {Problem::kNotOurs, "is not a ZenTory data file, or its header is damaged"},
    {Problem::kOtherLayout, "was made for another record layout than this ZenTory's"},
    {Problem::kHeaderUnreadable, "cannot be read: {fault}"},
    {Problem::kCountsDamaged, "its record counts are damaged, or the file has been cut short"},
    {Problem::kKeysBehind,
     "its key files may lack changes: ZenTory stopped before it had brought them up to date"},
    {Problem::kEarlierLayout,
     "is in the earlier layout, without a checksum per record, so damage inside a record cannot "
     "be found; ZenTory brings it up to date when it next opens it (so does --repair)"},
    {Problem::kMemoMissing, "is missing: no item's notes can be read without it"},
    {Problem::kMemoCannotOpen, "cannot be opened: {error}"},
    {Problem::kMemoNotOfData, "is not the notes file of {name}, or its header is damaged"},
    {Problem::kMemoStateDamaged, "its header is damaged, or the file has been cut short"},
    {Problem::kLogUnreadable, "cannot be read: {fault}"},
    {Problem::kUnfinishedChanges,
     "holds {1: change| changes} that ZenTory had not finished writing when it stopped; they "
     "are applied at the next start"},
    {Problem::kLogDamaged,
     "is damaged at {fault}: {1: record after the damage still checks| records after the damage "
     "still check}, {2} of them with changes {name} lacks, which cannot be recovered. ZenTory "
     "will not start on it; zentory --repair applies the {3: change| changes} before the damage "
     "that {name} lacks and sets the log aside"},
    {Problem::kChangeHalfWritten,
     "change {1} was being written when the program stopped and its log record is damaged: "
     "what it wrote may be half there (zentory --repair keeps it as it is and says so)"},
    {Problem::kBatchUnfinished,
     "holds an import that never finished: its {1: record is| records are} taken back at the "
     "next start (so does --repair)"},
    {Problem::kBatchOverwrote,
     "an unfinished batch overwrote records and its log is damaged: ZenTory will not start on "
     "it; zentory --repair takes back the records the batch added, but not those it overwrote"},
    {Problem::kHistoryNotOurs,
     "is not this inventory's history, or its header is damaged: ZenTory will not start on it; "
     "zentory --repair sets it aside and begins a new history"},
    {Problem::kHistoryDamaged,
     "is damaged at {fault}: --history and --restore skip it; zentory --repair keeps every "
     "sound entry"},
    {Problem::kSideNotOurs,
     "is not this inventory's licence terms file, or its header is damaged: ZenTory will not "
     "start on it; zentory --repair sets it aside and begins an empty one (the items then "
     "have no terms)"},
    {Problem::kSideDamaged,
     "its licence terms are damaged (their checksum fails): ZenTory refuses to read the item; "
     "zentory --repair empties them (the item then has no terms; a backup of ZENTORY.TRM has "
     "them)"},
    {Problem::kSlotsUnreadable, "cannot be read from record {1} on: {fault}"},
    {Problem::kSlotDamaged,
     "its bytes are damaged (the record's checksum fails): ZenTory refuses to read it"},
    {Problem::kStatusDamaged, "its status byte is damaged"},
    {Problem::kLiveCountWrong, "its header counts {1} records, but it holds {2}"},
    {Problem::kFreeListDamaged,
     "its list of free record slots is damaged (it reaches record {1}, which is not a deleted "
     "one)"},
    {Problem::kFreeSlotsMissing,
     "{1: deleted record slot is| deleted record slots are} missing from its list of free "
     "slots (the space is not reused)"},
    {Problem::kFieldDamaged, "{field fault}"},
    {Problem::kNotesBroken,
     "its notes cannot be read: the chain of notes blocks is broken ({where})"},
    {Problem::kBlockShared, "block {1} holds the notes of records {2} and {3}"},
    {Problem::kMemoFreeListDamaged, "its list of free blocks is damaged ({where})"},
    {Problem::kFreeBlockInUse,
     "block {1} is on the list of free blocks but holds the notes of record {2}"},
    {Problem::kBlocksLost,
     "{1: block is| blocks are} neither in use nor free (the space is lost; no notes are)"},
    {Problem::kValueRepeated,
     "has the same {field} as record {1}, which no two items may share (change or delete one "
     "of them)"},
    {Problem::kKeyMissing, "is missing: it is the key file of {order}"},
    {Problem::kKeyOutOfDate,
     "(the key file of {order}) is out of date: it does not match {name} (ZenTory stopped "
     "without closing it, or it comes from another copy of the files)"},
    {Problem::kKeyNotThisKey,
     "(the key file of {order}) is not this order's key file, or its header is damaged"},
    {Problem::kKeyShortEntries,
     "(the key file of {order}) was made for another key: its entries are shorter than this "
     "key needs"},
    {Problem::kKeyCannotOpen, "(the key file of {order}) cannot be read: {fault}"},
    {Problem::kKeyUnreadable,
     "(the key file of {order}) is damaged and cannot be read through ({where})"},
    // ", and n more faults" follows when there are others.
    {Problem::kKeyDamaged, "(the key file of {order}) is damaged: {where}"},
    {Problem::kEntryMissing, "is missing from {order}"},
    {Problem::kMoreEntriesMissing, "{1} more records are missing from {order}"},
    {Problem::kEntryWrongValue, "stands in {order} under a {field} it does not have"},
    {Problem::kEntryOfNoRecord, "stands in {order} but is not in {name}"},
    {Problem::kMoreEntriesExtra, "{1} more entries of {order} belong to no record"},
    {Problem::kOutOfOrder, "{order} is out of order in {1: place| places}"},
};
constexpr bool words_in_order() {
  for (std::size_t i = 0; i < std::size(kWords); ++i)
    if (kWords[i].problem != static_cast<Problem>(i)) return false;
  return std::size(kWords) == static_cast<std::size_t>(Problem::kOutOfOrder) + 1;
}
static_assert(words_in_order(), "kWords holds every Problem, in order");

// What stands for `name` in the words of `f`.
std::string value_of(std::string_view name, const files::inspect::Finding& f, const FileWords& w) {
  const std::uint64_t first = f.figures[0];
  if (name[0] >= '1' && name[0] <= '3') {
    const std::uint64_t n = f.figures[name[0] - '1'];
    const std::size_t bar = name.find('|');
    if (bar == name.npos) return std::to_string(n);
    return std::to_string(n) + std::string(n == 1 ? name.substr(2, bar - 2) : name.substr(bar + 1));
  }
  const std::string field = f.key < w.fields.size() ? w.fields[f.key] : "";
  if (name == "name") return w.name;
  if (name == "missing") return w.when_missing;
  if (name == "order") return "the order by " + field;
  if (name == "field") return field;
  if (name == "error") return std::strerror(static_cast<int>(first));
  if (name == "fault") return data::error_text(f.fault.code(), f.fault.message());
  if (name == "where")
    return f.fault.where().empty() ? data::error_text(f.fault.code()) : f.fault.where();
  if (name == "field fault")
    return first >= 1 && first <= w.field_faults.size() ? w.field_faults[first - 1] : "";
  if (name == "set aside")
    return files::set_aside_name(files::companion_of(w.name, files::kMemoExtension), 1);
  return "{" + std::string(name) + "}";
}

std::string problem_words(const files::inspect::Finding& f, const FileWords& w) {
  std::string out;
  for (std::string_view text = kWords[static_cast<std::size_t>(f.problem)].words;;) {
    const std::size_t open = text.find('{');
    out += text.substr(0, open);
    if (open == text.npos) break;
    const std::size_t close = text.find('}', open);
    out += value_of(text.substr(open + 1, close - open - 1), f, w);
    text.remove_prefix(close + 1);
  }
  if (const std::uint64_t n = f.figures[0]; f.problem == Problem::kKeyDamaged && n > 1)
    out += ", and " + std::to_string(n - 1) + (n == 2 ? " more fault" : " more faults");
  return out;
}

// Whether the finding names its record by what the record holds: not when the slot is
// damaged (what its bytes say may be wrong), nor when the record is gone.
bool names_record(Problem p) {
  return p == Problem::kNotesBroken || p == Problem::kFieldDamaged ||
         p == Problem::kValueRepeated || p == Problem::kEntryMissing ||
         p == Problem::kEntryWrongValue;
}

Finding in_words(const files::inspect::Finding& finding, const files::inspect::CheckedFile& checked,
                 const FileWords& words) {
  const std::uint32_t n = finding.record;
  const bool named = names_record(finding.problem) && words.about && checked.is_live(n);
  return {finding.file, static_cast<std::int32_t>(n), named ? words.about(checked.record(n)) : "",
          problem_words(finding, words), finding.remedy()};
}

std::string about_item(std::span<const std::uint8_t> record) {
  const auto item =
      static_cast<std::int16_t>(files::load_u16(record.data() + records::inventory_offsets::kItem));
  return " (item " + std::to_string(item) + ")";
}

// The cost's packed decimal: a sign half-byte of 0 or 8, then decimal digits only.
constexpr std::size_t kCostOffset = 119;
constexpr std::size_t kCostBytes = 5;
constexpr std::uint64_t kCostDamaged = 1;
std::uint64_t judge_item(std::span<const std::uint8_t> record) {
  for (std::size_t i = 0; i < kCostBytes; ++i) {
    const std::uint8_t b = record[kCostOffset + i];
    const int high = b >> 4, low = b & 0x0F;
    if (i == 0 ? (high != 0 && high != 8) : high > 9) return kCostDamaged;
    if (low > 9) return kCostDamaged;
  }
  return 0;
}

// Fills `report` from the check; the findings in words.
void report_check(const files::inspect::CheckedFile& checked, const FileWords& words,
                  FileReport* report) {
  static_cast<files::inspect::CheckSummary&>(*report) = checked;
  report->name = words.name;
  for (const files::inspect::Finding& f : checked.findings)
    report->findings.push_back(in_words(f, checked, words));
}

void check_inventory(files::FileSystem& view, FileReport* report) {
  const files::FileDeclaration declaration = records::inventory_declaration();
  const FileWords words{
      declaration.name,
      "ZenTory makes an empty one at its next start, setting aside any notes "
      "and key files left of the old one",
      {"item number", "publisher", "product name", "installation location", "storage location"},
      {"its cost is damaged: the field holds no amount"},
      about_item};
  report_check(files::inspect::check_keyed_file(view, declaration, judge_item), words, report);
}

void check_site(files::FileSystem& view, FileReport* report) {
  const files::FileDeclaration declaration = records::site_declaration();
  const files::inspect::CheckedFile checked = files::inspect::check_keyed_file(view, declaration);
  FileWords words;
  words.name = declaration.name;
  words.when_missing = "ZenTory makes it, with the default record, at its next start";
  report_check(checked, words, report);
  if (checked.records < 0) return;
  auto add = [&](std::string problem, Remedy remedy, std::int32_t record = 0) {
    report->findings.push_back({report->name, record, {}, std::move(problem), remedy});
  };
  // A damaged slot is no record a start passes over: it stops there, and the finding
  // that names it says what to do.
  const bool slots_damaged = std::any_of(
      checked.findings.begin(), checked.findings.end(), [](const files::inspect::Finding& f) {
        return f.problem == files::inspect::Problem::kSlotDamaged ||
               f.problem == files::inspect::Problem::kStatusDamaged ||
               f.problem == files::inspect::Problem::kSlotsUnreadable;
      });
  if (slots_damaged) return;
  if (checked.records == 0)
    add("holds no record; ZenTory adds the default one at its next start", Remedy::kOpen);
  else if (!checked.is_live(1))
    add("its first record is deleted, and the site's name and address are read from it",
        Remedy::kBackup, 1);
  else if (checked.records > 1)
    add("holds " + std::to_string(checked.records) +
            " records where it should hold one; ZenTory uses only the first",
        Remedy::kBackup);
}

// The files of the current directory that a create set aside, with what each was.
std::vector<SetAsideFile> find_set_aside_files() {
  std::vector<SetAsideFile> found;
  std::vector<std::pair<std::string, std::string>> originals;  // name, what it is
  for (const files::FileDeclaration& d :
       {records::inventory_declaration(), records::site_declaration()}) {
    const std::string of = " of an earlier " + d.name;
    originals.push_back({d.name, "an earlier " + d.name});
    if (d.memo_length > 0)
      originals.push_back(
          {files::companion_of(d.name, files::kMemoExtension), "the notes file" + of});
    for (std::size_t k = 0; k < d.keys.size(); ++k)
      originals.push_back(
          {files::companion_of(d.name, files::key_extension(k)), "a key file" + of});
    originals.push_back({files::companion_of(d.name, files::kLogExtension), "the change log" + of});
    if (d.keeps_history)
      originals.push_back(
          {files::companion_of(d.name, files::kHistoryExtension), "a history" + of});
    if (d.side.length > 0)
      originals.push_back(
          {files::companion_of(d.name, files::kSideExtension), "the licence terms" + of});
  }
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(".", error)) {
    const std::string name = entry.path().filename().string();
    for (const auto& [original, what] : originals) {
      if (files::set_aside_number(name, original) != 0) found.push_back({name, what});
    }
  }
  std::sort(found.begin(), found.end(),
            [](const SetAsideFile& a, const SetAsideFile& b) { return a.name < b.name; });
  return found;
}

}  // namespace

CheckReport check_files(files::FileSystem& view) {
  CheckReport report;
  report.set_aside = find_set_aside_files();
  check_inventory(view, &report.inventory);
  // Another ZenTory holds both files: the site file need not be tried.
  if (report.inventory.in_use) {
    report.site.name = records::site_declaration().name;
    return report;
  }
  check_site(view, &report.site);
  return report;
}

}  // namespace zentory::tools::check
