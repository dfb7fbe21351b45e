#include "records/files.h"

#include <memory>
#include <utility>

#include "platform/files/keyed_file.h"
#include "records/declarations.h"
#include "records/keyed_record_file.h"
#include "records/record_codec.h"

namespace zentory::records {

InventoryRecord ZEN;
SiteRecord SIT;

namespace {

// The program-wide state of the data files: the last error, the two file objects
// (made when first used) and the options they are made with.
struct FileState {
  data::LastError last;
  files::FileOptions options;
  std::unique_ptr<InventoryFile> inventory;
  std::unique_ptr<SiteFile> site;
};

FileState& state() {
  static FileState s;
  return s;
}

// Apart from the file state: reset_files() leaves what the program installed alone.
FatalReport& installed_report() {
  static FatalReport report = nullptr;
  return report;
}

}  // namespace

InventoryFile& ZENTORY_FILE() {
  FileState& s = state();
  if (!s.inventory) {
    s.inventory = make_record_file(inventory_declaration(), s.options, ZEN, s.last);
  }
  return *s.inventory;
}

SiteFile& SITEINFO_FILE() {
  FileState& s = state();
  if (!s.site) {
    s.site = make_record_file(site_declaration(), s.options, SIT, s.last);
  }
  return *s.site;
}

int error_code() {
  return state().last.code();
}
std::string error_text() {
  return state().last.text();
}

// Only the files that were ever used can be open; closing leaves the last error as it
// does for any close.
void close_files() {
  FileState& s = state();
  if (s.inventory && s.inventory->is_open()) s.inventory->close();
  if (s.site && s.site->is_open()) s.site->close();
}

FatalReport set_fatal_report(FatalReport report) {
  return std::exchange(installed_report(), report);
}

FatalReport fatal_report() {
  return installed_report();
}

void reset_files() {
  reset_files(files::FileOptions{});
}

void reset_files(const files::FileOptions& options) {
  FileState& s = state();
  s.inventory.reset();  // the manager closes a file that is still open
  s.site.reset();
  s.options = options;
  s.last.clear();
  clear_record(ZEN, ClearTo::kBlank);
  clear_record(SIT, ClearTo::kBlank);
}

}  // namespace zentory::records
