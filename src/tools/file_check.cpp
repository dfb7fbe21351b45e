// The check of one data file and its companions, on a view that writes nothing:
//   1. Open and lock the data file (another ZenTory holding it stops the check); read
//      its header: ours, and made for this program's record layout.
//   2. Open the notes (memo) file and check that it belongs to this data file.
//   3. Replay what a crash left in the log into the view, as the next start would, and
//      count those changes.
//   4. Read the header's counts, then every slot: its checksum (a file of the earlier
//      layout has none, which is a finding too), a status byte of a live or deleted
//      record, live records counted as the header says, the deleted ones each once on
//      the free list; the record's own fields where they can be judged.
//   5. Follow every live record's notes chain: readable, no block used twice, the
//      blocks in use and the free ones together all the blocks there are.
//   6. The key files (key_file_check.cpp).
// The site file goes through steps 1, 3 and 4 and must then hold exactly one record.

#include "tools/file_check.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

#include "data/error_codes.h"
#include "platform/files/bytes.h"
#include "platform/files/data_file.h"
#include "platform/files/file_names.h"
#include "platform/files/memo_file.h"
#include "platform/files/redo_log.h"
#include "records/declarations.h"
#include "records/inventory_record.h"
#include "records/record_codec.h"
#include "tools/file_check_parts.h"

namespace zentory::tools {

bool FileReport::needs(Remedy remedy) const {
  return std::any_of(findings.begin(), findings.end(),
                     [remedy](const Finding& f) { return f.remedy == remedy; });
}

void add_finding(FileReport* report, std::string file, std::string problem, Remedy remedy,
                 std::int32_t record, std::string about) {
  report->findings.push_back(
      {std::move(file), record, std::move(about), std::move(problem), remedy});
}

namespace {

constexpr std::uint32_t kSlotsPerRead = 256;

// How the inventory's records are named and judged.
std::string about_item(std::span<const std::uint8_t> record) {
  const auto item =
      static_cast<std::int16_t>(files::load_u16(record.data() + records::inventory_offsets::kItem));
  return " (item " + std::to_string(item) + ")";
}

// The cost's packed decimal: a sign half-byte of 0 or 8, then decimal digits only.
constexpr std::size_t kCostOffset = 119;
constexpr std::size_t kCostBytes = 5;
bool cost_is_damaged(std::span<const std::uint8_t> record) {
  for (std::size_t i = 0; i < kCostBytes; ++i) {
    const std::uint8_t b = record[kCostOffset + i];
    const int high = b >> 4, low = b & 0x0F;
    if (i == 0 ? (high != 0 && high != 8) : high > 9) return true;
    if (low > 9) return true;
  }
  return false;
}

std::vector<KeyMeaning> inventory_key_meanings() {
  return {{"the order by item number", "item number"},
          {"the order by publisher", "publisher"},
          {"the order by product name", "product name"},
          {"the order by installation location", "installation location"},
          {"the order by storage location", "storage location"}};
}

std::string system_words(int err) {
  return std::strerror(err);
}

class DataFileCheck {
 public:
  // `when_missing`: what the next start does about a missing file.
  DataFileCheck(files::FileSystem& view, files::FileDeclaration declaration,
                std::string when_missing, FileReport* report)
      : view_(view),
        declaration_(std::move(declaration)),
        when_missing_(std::move(when_missing)),
        report_(report),
        data_(declaration_, declaration_.name) {
    report_->name = declaration_.name;
    snapshot_.declaration = &declaration_;
  }

  // Steps 1 to 5; false when the file could not be read far enough for the rest.
  bool run();
  const DataSnapshot& snapshot() const { return snapshot_; }
  DataSnapshot& snapshot() { return snapshot_; }
  std::uint32_t live_count() const { return live_; }

 private:
  void add(std::string problem, Remedy remedy, std::int32_t record = 0, std::string about = {}) {
    add_finding(report_, declaration_.name, std::move(problem), remedy, record, std::move(about));
  }
  bool open_data();
  void open_memo();
  void replay_log();
  bool read_slots();
  void check_free_list(const std::vector<std::uint32_t>& next_free);
  void check_notes(const std::vector<std::uint32_t>& memo_refs);

  files::FileSystem& view_;
  files::FileDeclaration declaration_;
  std::string when_missing_;
  FileReport* report_;
  files::DataFile data_;
  std::unique_ptr<files::MemoFile> memo_;
  DataSnapshot snapshot_;
  std::uint32_t live_ = 0;
};

bool DataFileCheck::open_data() {
  std::unique_ptr<files::FileHandle> handle;
  if (const int e = view_.open(declaration_.name, files::OpenMode::kReadOnly, &handle); e != 0) {
    if (e == ENOENT)
      add("is not found in this directory (" + when_missing_ + ")", Remedy::kNextStart);
    else
      add("cannot be opened: " + system_words(e), Remedy::kBackup);
    return false;
  }
  if (const int e = handle->lock_exclusive(); e != 0) {
    report_->in_use = e == EWOULDBLOCK;
    add(report_->in_use ? std::string("is in use by another ZenTory: end it, then check again")
                        : "cannot be locked: " + system_words(e),
        Remedy::kBackup);
    return false;
  }
  report_->opened = true;
  std::uint64_t size = 0;
  if (const int e = handle->size(&size); e != 0) {
    add("cannot be read: " + system_words(e), Remedy::kBackup);
    return false;
  }
  if (size == 0) {
    // ZenTory only ever names a data file that is whole: this one has lost its bytes.
    add("is empty (0 bytes): its records are lost, and neither ZenTory nor --repair can "
        "bring them back. Put it back from a backup; or remove it, and the next start makes "
        "a new, empty one, setting the old notes and key files aside (" +
            files::set_aside_name(files::companion_of(declaration_.name, files::kMemoExtension),
                                  1) +
            " and so on)",
        Remedy::kBackup);
    return false;
  }
  data_.attach(std::move(handle));
  const files::Fault f = data_.load_header();
  if (!f.failed()) return true;
  switch (f.code()) {
    case data::kInvalidDataFile:
      add("is not a ZenTory data file, or its header is damaged", Remedy::kBackup);
      break;
    case data::kInvalidRecordDeclaration:
    case data::kInvalidKeyDeclaration:
      add("was made for another record layout than this ZenTory's", Remedy::kBackup);
      break;
    default:
      add("cannot be read: " + data::error_text(f.code(), f.message()), Remedy::kBackup);
  }
  return false;
}

void DataFileCheck::open_memo() {
  if (declaration_.memo_length == 0) return;
  const std::string path = files::companion_of(declaration_.name, files::kMemoExtension);
  std::unique_ptr<files::FileHandle> handle;
  if (const int e = view_.open(path, files::OpenMode::kReadOnly, &handle); e != 0) {
    add_finding(report_, path,
                e == ENOENT ? "is missing: no item's notes can be read without it"
                            : "cannot be opened: " + system_words(e),
                Remedy::kBackup);
    return;
  }
  memo_ = std::make_unique<files::MemoFile>(path, declaration_.memo_length);
  memo_->attach(std::move(handle));
  if (memo_->load_header(data_.file_id()).failed()) {
    add_finding(report_, path,
                "is not the notes file of " + declaration_.name + ", or its header is damaged",
                Remedy::kBackup);
    memo_.reset();
  }
}

void DataFileCheck::replay_log() {
  const std::string path = files::companion_of(declaration_.name, files::kLogExtension);
  files::RedoLog log(view_, path, data_.file_id(), false);
  std::size_t replayed = 0;
  const files::Fault f = log.replay(
      [this](const files::ChangeSet& change) -> files::Fault {
        for (const files::ChangeSet::Write& w : change.writes()) {
          files::FileHandle* to = w.target == files::Target::kData
                                      ? data_.handle()
                                      : (memo_ ? memo_->handle() : nullptr);
          if (to == nullptr) continue;
          if (const int e = to->write_at(w.offset, change.bytes_of(w)); e != 0)
            return files::Fault::from_errno(e, declaration_.name);
        }
        return {};
      },
      &replayed);
  if (f.failed()) {
    add_finding(report_, path, "cannot be read: " + data::error_text(f.code(), f.message()),
                Remedy::kBackup);
    return;
  }
  report_->unfinished_changes = replayed;
  if (replayed > 0)
    add_finding(report_, path,
                "holds " + std::to_string(replayed) + (replayed == 1 ? " change" : " changes") +
                    " that ZenTory had not finished writing when it stopped; they are applied "
                    "at the next start",
                Remedy::kNextStart);
}

bool DataFileCheck::read_slots() {
  if (data_.load_state().failed()) {
    add("its record counts are damaged, or the file has been cut short", Remedy::kBackup);
    return false;
  }
  if (memo_ && memo_->load_state().failed()) {
    add_finding(report_, memo_->path(), "its header is damaged, or the file has been cut short",
                Remedy::kBackup);
    memo_.reset();
  }
  const files::DataState& state = data_.state();
  snapshot_.stamp = {data_.file_id(), state.generation};
  if (state.keys_behind && report_->unfinished_changes == 0 && !declaration_.keys.empty())
    add("its key files may lack changes: ZenTory stopped before it had brought them up to date",
        Remedy::kRepair);
  if (!data_.has_slot_checksums()) {
    report_->earlier_layout = true;
    add("is in the earlier layout, without a checksum per record, so damage inside a record "
        "cannot be found; ZenTory brings it up to date when it next opens it (so does --repair)",
        Remedy::kNextStart);
  }
  snapshot_.slot_count = state.slot_count;
  snapshot_.live.assign(state.slot_count + 1, 0);
  snapshot_.records.assign(static_cast<std::size_t>(state.slot_count) * declaration_.record_length,
                           0);
  std::vector<std::uint32_t> memo_refs(state.slot_count + 1, 0);
  std::vector<std::uint32_t> next_free(state.slot_count + 1, 0);
  std::vector<std::uint8_t> deleted(state.slot_count + 1, 0);
  const std::size_t stored = data_.stored_length();
  std::vector<std::uint8_t> chunk(kSlotsPerRead * stored);
  for (std::uint32_t first = 1; first <= state.slot_count; first += kSlotsPerRead) {
    const std::uint32_t count = std::min(kSlotsPerRead, state.slot_count - first + 1);
    if (const files::Fault f = data_.read_slots_as_stored(first, count, chunk); f.failed()) {
      add("cannot be read from record " + std::to_string(first) +
              " on: " + data::error_text(f.code(), f.message()),
          Remedy::kBackup);
      return false;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint32_t n = first + i;
      const std::uint8_t* slot = chunk.data() + static_cast<std::size_t>(i) * stored;
      const std::uint8_t status = slot[0];
      if (!data_.slot_is_sound(slot)) {
        // Its bytes are not what was written; what they say of the record may be wrong,
        // so it is named by number only.
        add("its bytes are damaged (the record's checksum fails): ZenTory refuses to read it",
            Remedy::kBackup, static_cast<std::int32_t>(n));
      } else if ((status & ~files::kStatusDeleted) != 0) {
        add("its status byte is damaged", Remedy::kBackup, static_cast<std::int32_t>(n));
      }
      if ((status & files::kStatusDeleted) != 0) {
        deleted[n] = 1;
        next_free[n] = files::load_u32(slot + 1);
        continue;
      }
      ++live_;
      snapshot_.live[n] = 1;
      memo_refs[n] = files::load_u32(slot + 1);
      std::memcpy(
          snapshot_.records.data() + static_cast<std::size_t>(n - 1) * declaration_.record_length,
          slot + files::kRecordHeaderLength, declaration_.record_length);
    }
  }
  report_->records = static_cast<std::int32_t>(live_);
  if (live_ != state.live_count)
    add("its header counts " + std::to_string(state.live_count) + " records, but it holds " +
            std::to_string(live_),
        Remedy::kRepair);
  // The free list: deleted slots only, each once, all of them.
  std::uint32_t on_list = 0;
  for (std::uint32_t at = state.free_head; at != 0; at = next_free[at]) {
    if (at > state.slot_count || deleted[at] != 1) {
      add("its list of free record slots is damaged (it reaches record " + std::to_string(at) +
              ", which is not a deleted one)",
          Remedy::kRepair);
      break;
    }
    deleted[at] = 2;
    ++on_list;
  }
  const std::uint32_t deleted_count = state.slot_count - live_;
  if (on_list < deleted_count)
    add(std::to_string(deleted_count - on_list) +
            (deleted_count - on_list == 1 ? " deleted record slot is"
                                          : " deleted record slots are") +
            " missing from its list of free slots (the space is not reused)",
        Remedy::kRepair);
  check_notes(memo_refs);
  return true;
}

void DataFileCheck::check_notes(const std::vector<std::uint32_t>& memo_refs) {
  if (!memo_) return;
  const std::string& path = memo_->path();
  const std::uint32_t blocks = memo_->state().block_count;
  std::vector<std::uint32_t> owner(blocks + 1, 0);
  std::vector<std::uint32_t> chain;
  bool broken = false;
  for (std::uint32_t n = 1; n <= snapshot_.slot_count; ++n) {
    if (!snapshot_.is_live(n) || memo_refs[n] == 0) continue;
    const files::Fault f = memo_->chain(memo_refs[n], &chain);
    if (f.failed()) {
      broken = true;
      add("its notes cannot be read: the chain of notes blocks is broken (" + f.where() + ")",
          Remedy::kBackup, static_cast<std::int32_t>(n), snapshot_.about_record(n));
      continue;
    }
    for (const std::uint32_t b : chain) {
      if (owner[b] != 0)
        add_finding(report_, path,
                    "block " + std::to_string(b) + " holds the notes of records " +
                        std::to_string(owner[b]) + " and " + std::to_string(n),
                    Remedy::kBackup);
      else
        owner[b] = n;
    }
  }
  if (const files::Fault f = memo_->free_blocks(&chain); f.failed()) {
    add_finding(report_, path, "its list of free blocks is damaged (" + f.where() + ")",
                Remedy::kRepair);
    return;
  }
  for (const std::uint32_t b : chain) {
    if (owner[b] != 0) {
      add_finding(report_, path,
                  "block " + std::to_string(b) +
                      " is on the list of free blocks but holds the "
                      "notes of record " +
                      std::to_string(owner[b]),
                  Remedy::kRepair);
    } else {
      owner[b] = ~0u;
    }
  }
  const auto accounted = static_cast<std::uint32_t>(
      std::count_if(owner.begin() + 1, owner.end(), [](std::uint32_t o) { return o != 0; }));
  // The blocks of a broken chain are not counted as in use; they are not lost either.
  if (accounted < blocks && !broken) {
    const std::uint32_t lost = blocks - accounted;
    add_finding(report_, path,
                std::to_string(lost) + (lost == 1 ? " block is" : " blocks are") +
                    " neither in use nor free (the space is lost; no notes are)",
                Remedy::kRepair);
  }
}

bool DataFileCheck::run() {
  if (!open_data()) return false;
  open_memo();
  replay_log();
  return read_slots();
}

void check_inventory(files::FileSystem& view, FileReport* report) {
  DataFileCheck check(view, records::inventory_declaration(),
                      "ZenTory makes an empty one at its next start, setting aside any notes "
                      "and key files left of the old one",
                      report);
  check.snapshot().about = about_item;
  if (!check.run()) return;
  const DataSnapshot& data = check.snapshot();
  for (std::uint32_t n = 1; n <= data.slot_count; ++n) {
    if (data.is_live(n) && cost_is_damaged(data.record(n)))
      add_finding(report, report->name, "its cost is damaged: the field holds no amount",
                  Remedy::kBackup, static_cast<std::int32_t>(n), data.about_record(n));
  }
  check_key_files(view, data, inventory_key_meanings(), report);
}

void check_site(files::FileSystem& view, FileReport* report) {
  DataFileCheck check(view, records::site_declaration(),
                      "ZenTory makes it, with the default record, at its next start", report);
  if (!check.run()) return;
  const DataSnapshot& data = check.snapshot();
  const std::uint32_t live = check.live_count();
  if (live == 0) {
    add_finding(report, report->name,
                "holds no record; ZenTory adds the default one at its next start",
                Remedy::kNextStart);
  } else if (!data.is_live(1)) {
    add_finding(report, report->name,
                "its first record is deleted, and the site's name and address are read from it",
                Remedy::kBackup, 1);
  } else if (live > 1) {
    add_finding(report, report->name,
                "holds " + std::to_string(live) +
                    " records where it should hold one; ZenTory uses "
                    "only the first",
                Remedy::kBackup);
  }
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

}  // namespace zentory::tools
