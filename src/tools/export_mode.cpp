// Export:
//   1. Open ZENTORY.DAT as the program does (a crash log is replayed; key files are
//      not needed, so a file whose keys must be rebuilt is read all the same).
//   2. Read every live record by record number, so that no item is left out whatever
//      the keys hold (one that cannot be read is named and left out); order them by
//      item number (record number among equal ones).
//   3. For the licence format, read the site record for its company.
//   4. Build the whole file in memory and write it in one go.

#include "tools/export_mode.h"

#include <algorithm>
#include <vector>

#include "data/error_codes.h"
#include "data/records/declarations.h"
#include "data/records/record_codec.h"
#include "platform/files/keyed_file.h"
#include "tools/csv_writer.h"
#include "tools/inventory_reading.h"
#include "tools/output_file.h"
#include "tools/status_words.h"

namespace zentory::tools {
namespace {

bool opened_for_reading(const files::Status& s) {
  return s.ok() || s.code() == data::kKeyFileMustBeRebuilt || s.code() == data::kFileOpenedReadOnly;
}

// The site record, or a blank one (with a warning) when the site file cannot be read.
records::SiteRecord read_site(Console& console) {
  records::SiteRecord site;
  files::KeyedFile file(records::site_declaration());
  files::Status s = file.open();
  if (opened_for_reading(s)) s = file.get(1);
  if (s.ok()) {
    records::decode(file.record(), site);
  } else {
    console.err << "zentory: " << file.declaration().name << " " << status_in_words(s)
                << "; the company column is left empty\n";
  }
  if (file.is_open()) (void)file.close();
  return site;
}

}  // namespace

int run_export(const CsvFormat& format, const std::string& path, Console& console) {
  if (path != "-" && names_a_data_file(path)) {
    console.err << "zentory: " << path
                << " is one of ZenTory's data files; export to another file\n";
    return kExitCannotOpen;
  }
  files::KeyedFile file(records::inventory_declaration());
  const std::string& name = file.declaration().name;
  files::Status s = file.open();
  if (!opened_for_reading(s)) {
    console.err << "zentory: " << name << " " << status_in_words(s) << "; nothing exported\n";
    if (file.is_open()) (void)file.close();
    return kExitCannotOpen;
  }
  std::vector<NumberedItem> items;
  std::vector<UnreadableRecord> unreadable;
  s = read_every_item(file, &items, &unreadable);
  if (file.is_open()) (void)file.close();  // read-only use: nothing of ours to save
  if (!s.ok()) {
    console.err << "zentory: " << name << " " << status_in_words(s) << "; nothing exported\n";
    return kExitCannotOpen;
  }
  for (const UnreadableRecord& r : unreadable)
    console.err << "zentory: " << name << " record " << r.record << " cannot be read ("
                << status_in_words(r.why) << "); left out. zentory --check tells more.\n";
  std::stable_sort(items.begin(), items.end(), [](const NumberedItem& a, const NumberedItem& b) {
    return a.item.ITEM < b.item.ITEM;
  });
  const records::SiteRecord site = format.uses_site ? read_site(console) : records::SiteRecord{};

  std::vector<std::string> fields;
  for (const Column& column : format.columns) fields.emplace_back(column.header);
  std::string csv;
  csv.reserve(items.size() * 256 + 512);
  append_csv_row(csv, fields);
  int warnings = 0;
  for (const NumberedItem& numbered : items) {
    const ExportRow row{numbered.item, site};
    for (std::size_t c = 0; c < format.columns.size(); ++c) {
      std::string warning;
      fields[c] = format.columns[c].write(row, &warning);
      if (!warning.empty()) {
        ++warnings;
        console.err << "zentory: item " << numbered.item.ITEM << " (record " << numbered.record
                    << "), " << format.columns[c].header << ": " << warning << "; written empty\n";
      }
    }
    append_csv_row(csv, fields);
  }
  std::string problem;
  if (!write_output(path, csv, console.out, &problem)) {
    console.err << "zentory: " << problem << "\n";
    return kExitCannotOpen;
  }
  if (path != "-")
    console.out << "Exported " << items.size() << (items.size() == 1 ? " item" : " items") << " to "
                << path << ".\n";
  return warnings == 0 && unreadable.empty() ? kExitSound : kExitProblems;
}

}  // namespace zentory::tools
