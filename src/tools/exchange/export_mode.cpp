// Export:
//   1. Open ZENTORY.DAT as the program does, through a view that writes nothing (a crash
//      log is replayed in memory; key files are not needed, so a file whose keys must be
//      rebuilt is read all the same).
//   2. Read every live record by record number, so that no item is left out whatever
//      the keys hold (one that cannot be read is named and left out, unless only its
//      notes are damaged: it is then read from its slot with the notes that read back,
//      and named); order them by item number, or as the caller asks (record number
//      among equal ones). When the open fails on a damaged header, a missing notes
//      file or a key file, read the record slots directly instead and name what was
//      left out (salvage_reading.cpp).
//   3. For the licence format, read the site record for its company.
//   4. Build the whole file in memory and write it in one go; when nothing is kept and
//      the caller asks for silence, write nothing at all.

#include "tools/exchange/export_mode.h"

#include <algorithm>
#include <vector>

#include "data/error_codes.h"
#include "data/shown_text.h"
#include "platform/files/keyed_file.h"
#include "records/declarations.h"
#include "records/record_codec.h"
#include "tools/exchange/csv_writer.h"
#include "tools/exchange/output_file.h"
#include "tools/inventory_reading.h"
#include "tools/salvage_reading.h"
#include "tools/status_words.h"
#include "tools/unwritten_file_system.h"

namespace zentory::tools::exchange {
namespace {

bool opened_for_reading(const files::Status& s) {
  return s.ok() || s.code() == data::kKeyFileMustBeRebuilt || s.code() == data::kFileOpenedReadOnly;
}

// Reading writes nothing: the files are opened through a view that keeps in memory what
// the open would write (a crash log replayed, a batch taken back), so that they are read
// as the next start will see them, and also when the user may only read them.
files::FileOptions read_through(UnwrittenFileSystem& view) {
  files::FileOptions options;
  options.file_system = &view;
  return options;
}

// The site record, or a blank one (with a warning) when the site file cannot be read.
records::SiteRecord read_site(Console& console) {
  records::SiteRecord site;
  UnwrittenFileSystem view;
  files::KeyedFile file(records::site_declaration(), read_through(view));
  files::Status s = file.open();
  if (opened_for_reading(s)) s = file.get(1);
  if (s.ok()) {
    records::decode(file.record(), site);
  } else {
    console.err << "zentory: " << failure_of(file.declaration().name, s)
                << "; the company column is left empty\n";
  }
  if (file.is_open()) (void)file.close();
  return site;
}

// Open failures that leave the record slots readable: a damaged header of the data or
// notes file, a missing notes file, a key file that cannot be opened.
bool salvageable(const files::Status& s) {
  switch (s.code()) {
    case data::kInvalidDataFile:
    case data::kInvalidMemoFile:
    case data::kMemoFileNotFound:
    case data::kInvalidKeyFile:
    case data::kDataFileDoesNotMatch:
      return true;
    default:
      return false;
  }
}

// Items kept though their notes are damaged: which, and where the notes break.
void tell_partial_notes(Console& console, const std::string& name, std::string_view use,
                        const std::vector<files::inspect::SkippedRecord>& partial_notes) {
  for (const files::inspect::SkippedRecord& r : partial_notes)
    console.err << "zentory: " << name << " record " << r.record << ": its notes cannot be read ("
                << r.why << "); " << use
                << " with what reads back before the damage. zentory --check tells more.\n";
}

// Items kept though their licence terms are damaged: which, and where.
void tell_partial_terms(Console& console, const std::string& name, std::string_view use,
                        const std::vector<files::inspect::SkippedRecord>& partial_terms) {
  for (const files::inspect::SkippedRecord& r : partial_terms)
    console.err << "zentory: " << name << " record " << r.record
                << ": its licence terms cannot be read (" << r.why << "); " << use
                << " without them. zentory --check tells more.\n";
}

// The items kept with damaged notes or terms, each once however much of it is damaged.
std::size_t partly_read(const std::vector<files::inspect::SkippedRecord>& notes,
                        const std::vector<files::inspect::SkippedRecord>& terms) {
  std::vector<std::int32_t> records;
  for (const auto& r : notes) records.push_back(r.record);
  for (const auto& r : terms) records.push_back(r.record);
  std::sort(records.begin(), records.end());
  return static_cast<std::size_t>(std::unique(records.begin(), records.end()) - records.begin());
}

// The live items, through the file manager; when a header is damaged (or the notes file
// is missing, or a key file cannot be opened, which an export does not need) straight
// from the slots. False, with the reason told, when nothing could be read; *problems
// counts the records left out and the damage named. `use` is what the items are read
// for ("exported", "searched"), for the words.
bool read_items(Console& console, std::string_view use, std::vector<NumberedItem>* items,
                int* problems) {
  UnwrittenFileSystem view;
  files::KeyedFile file(records::inventory_declaration(), read_through(view));
  const std::string& name = file.declaration().name;
  files::Status s = file.open();
  if (opened_for_reading(s)) {
    std::vector<UnreadableRecord> unreadable;
    s = read_every_item(file, items, &unreadable);
    if (file.is_open()) (void)file.close();  // read-only use: nothing of ours to save
    if (!s.ok()) {
      console.err << "zentory: " << failure_of(name, s) << "; nothing " << use << "\n";
      return false;
    }
    std::vector<files::inspect::SkippedRecord> partial_notes;
    std::vector<files::inspect::SkippedRecord> partial_terms;
    recover_from_slots(files::os_file_system(), &unreadable, items, &partial_notes, &partial_terms);
    tell_partial_notes(console, name, use, partial_notes);
    tell_partial_terms(console, name, use, partial_terms);
    for (const UnreadableRecord& r : unreadable)
      console.err << "zentory: " << name << " record " << r.record << " cannot be read ("
                  << status_in_words(r.why) << "); left out. zentory --check tells more.\n";
    *problems += static_cast<int>(unreadable.size() + partly_read(partial_notes, partial_terms));
    return true;
  }
  if (file.is_open()) (void)file.close();
  if (!salvageable(s)) {
    console.err << "zentory: " << failure_of(name, s) << "; nothing " << use << "\n";
    return false;
  }
  SalvagedItems salvaged = salvage_items(files::os_file_system());
  const files::inspect::SlotSalvage& read = salvaged.read;
  if (!read.read) {
    console.err << "zentory: " << name << " " << read.refusal << "; nothing " << use << "\n";
    return false;
  }
  for (const std::string& damage : read.damage) console.err << "zentory: " << damage << ".\n";
  for (const files::inspect::SkippedRecord& r : read.skipped)
    console.err << "zentory: " << name << " record " << r.record << " left out: " << r.why << ".\n";
  tell_partial_notes(console, name, use, salvaged.partial_notes);
  tell_partial_terms(console, name, use, salvaged.partial_terms);
  if (!read.damage.empty() || !read.skipped.empty())
    console.err << "zentory: every other record was " << use << ". zentory --check tells more.\n";
  *problems += static_cast<int>(read.damage.size() + read.skipped.size() +
                                partly_read(salvaged.partial_notes, salvaged.partial_terms));
  *items = std::move(salvaged.items);
  return true;
}

}  // namespace

int run_export(const CsvFormat& format, const std::string& path, const ExportOptions& options,
               Console& console, std::size_t* written) {
  if (path != "-" && names_a_data_file(path)) {
    console.err << "zentory: " << data::shown_text(path)
                << " is one of ZenTory's data files; export to another file\n";
    return kExitCannotOpen;
  }
  std::vector<NumberedItem> items;
  int problems = 0;
  if (!read_items(console, options.keep ? "searched" : "exported", &items, &problems))
    return kExitCannotOpen;
  if (options.keep)
    std::erase_if(items,
                  [&](const NumberedItem& numbered) { return !options.keep(numbered.item); });
  std::stable_sort(items.begin(), items.end(), [&](const NumberedItem& a, const NumberedItem& b) {
    return options.before ? options.before(a.item, b.item) : a.item.ITEM < b.item.ITEM;
  });
  if (items.empty() && options.silent_when_none) {
    if (written != nullptr) *written = 0;
    return problems == 0 ? kExitSound : kExitProblems;
  }
  const records::SiteRecord site = format.uses_site ? read_site(console) : records::SiteRecord{};

  std::vector<std::string> fields;
  for (const Column& column : format.columns) fields.emplace_back(column.header);
  std::string csv;
  csv.reserve(items.size() * 256 + 512);
  append_csv_row(csv, fields);
  for (const NumberedItem& numbered : items) {
    const ExportRow row{numbered.item, site};
    for (std::size_t c = 0; c < format.columns.size(); ++c) {
      std::string warning;
      fields[c] = format.columns[c].write(row, &warning);
      if (!warning.empty()) {
        ++problems;
        console.err << "zentory: item " << numbered.item.ITEM << " (record " << numbered.record
                    << "), " << format.columns[c].header << ": " << warning << "; written empty\n";
      }
      if (options.spreadsheet_safe) guard_formula(fields[c]);
    }
    append_csv_row(csv, fields);
  }
  std::string problem;
  if (!write_output(path, csv, console.out, &problem)) {
    console.err << "zentory: " << problem << "\n";
    return kExitCannotOpen;
  }
  if (written != nullptr) *written = items.size();
  if (path != "-")
    console.out << "Exported " << items.size() << (items.size() == 1 ? " item" : " items") << " to "
                << data::shown_text(path) << ".\n";
  return problems == 0 ? kExitSound : kExitProblems;
}

int run_selection(const ExportOptions& options, Console& console) {
  std::size_t found = 0;
  const int status = run_export(inventory_format(), "-", options, console, &found);
  if (status == kExitCannotOpen) return status;
  return found > 0 ? kExitSound : kExitProblems;
}

}  // namespace zentory::tools::exchange
