// The check of the current directory's data files: the file manager's check of the
// inventory and of the site file (platform/files/file_check.h), with what only this
// program knows of them: the inventory's cost field, the item number that names an item,
// what the user calls each key's order, and that the site file holds exactly one record.

#include "tools/file_check.h"

#include <algorithm>
#include <filesystem>

#include "platform/files/bytes.h"
#include "platform/files/file_names.h"
#include "records/declarations.h"
#include "records/record_codec.h"
#include "tools/finding_words.h"

namespace zentory::tools {

bool FileReport::needs(Remedy remedy) const {
  return std::any_of(findings.begin(), findings.end(),
                     [remedy](const Finding& f) { return f.remedy == remedy; });
}

namespace {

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
void report_check(const files::CheckedFile& checked, const FileWords& words, FileReport* report) {
  report->name = words.name;
  report->opened = checked.opened;
  report->in_use = checked.in_use;
  report->records = checked.records;
  report->unfinished_changes = checked.unfinished_changes;
  report->earlier_layout = checked.earlier_layout;
  for (const files::Finding& f : checked.findings)
    report->findings.push_back(finding_in_words(f, checked, words));
}

void check_inventory(files::FileSystem& view, FileReport* report) {
  const files::FileDeclaration declaration = records::inventory_declaration();
  FileWords words{declaration.name,
                  "ZenTory makes an empty one at its next start, setting aside any notes and key "
                  "files left of the old one",
                  {{"the order by item number", "item number"},
                   {"the order by publisher", "publisher"},
                   {"the order by product name", "product name"},
                   {"the order by installation location", "installation location"},
                   {"the order by storage location", "storage location"}},
                  {"its cost is damaged: the field holds no amount"},
                  about_item};
  report_check(files::check_keyed_file(view, declaration, judge_item), words, report);
}

void check_site(files::FileSystem& view, FileReport* report) {
  const files::FileDeclaration declaration = records::site_declaration();
  const files::CheckedFile checked = files::check_keyed_file(view, declaration);
  FileWords words;
  words.name = declaration.name;
  words.when_missing = "ZenTory makes it, with the default record, at its next start";
  report_check(checked, words, report);
  if (checked.records < 0) return;
  auto add = [&](std::string problem, Remedy remedy, std::int32_t record = 0) {
    report->findings.push_back({report->name, record, {}, std::move(problem), remedy});
  };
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
