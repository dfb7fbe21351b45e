// List:
//   1. Open the inventory as the program does, through a view that writes nothing: a
//      crash log is replayed in memory, and key files that missed it (or are missing)
//      are rebuilt in memory, so the listing shows what the next start will, and works
//      on files the user may only read. Another ZenTory holding the files ends the
//      listing. Read the site record for the heading.
//   2. Run the listing engine inside the program's run time on a backend with no
//      screen and no keyboard, so that it prints exactly what the reports menu prints,
//      with the bytes going to standard output instead of the printer.
//   3. Close the files; tell whether the listing ran to its end.

#include "command_line/list_mode.h"

#include <algorithm>
#include <string>

#include "data/ascii_case.h"
#include "data/error_codes.h"
#include "platform/files/status.h"
#include "platform/runtime/run_control.h"
#include "platform/runtime/termination.h"
#include "platform/terminal/backend.h"
#include "platform/terminal/keys.h"
#include "platform/terminal/system_clock.h"
#include "records/files.h"
#include "tools/status_words.h"
#include "tools/unwritten_file_system.h"

namespace zentory::command_line {

using namespace tools;
namespace {

struct OrderName {
  std::string_view name;
  reports::ListingOrder order;
};

constexpr OrderName kOrderNames[] = {
    {"1", reports::ListingOrder::kByItem},
    {"item", reports::ListingOrder::kByItem},
    {"items", reports::ListingOrder::kByItem},
    {"number", reports::ListingOrder::kByItem},
    {"item-number", reports::ListingOrder::kByItem},
    {"2", reports::ListingOrder::kByProduct},
    {"product", reports::ListingOrder::kByProduct},
    {"products", reports::ListingOrder::kByProduct},
    {"name", reports::ListingOrder::kByProduct},
    {"product-name", reports::ListingOrder::kByProduct},
    {"3", reports::ListingOrder::kByInstallation},
    {"whereins", reports::ListingOrder::kByInstallation},
    {"installed", reports::ListingOrder::kByInstallation},
    {"installation", reports::ListingOrder::kByInstallation},
    {"install", reports::ListingOrder::kByInstallation},
    {"4", reports::ListingOrder::kByStorage},
    {"wheresto", reports::ListingOrder::kByStorage},
    {"stored", reports::ListingOrder::kByStorage},
    {"storage", reports::ListingOrder::kByStorage},
    {"disks", reports::ListingOrder::kByStorage},
    {"originals", reports::ListingOrder::kByStorage},
};

// The program's run time with no one at a screen: nothing is shown, no key ever comes,
// and a wait for one (only a fatal error report would wait) ends the run.
class UnattendedBackend final : public terminal::Backend {
 public:
  UnattendedBackend(reports::ListingOrder order, std::int32_t today, std::ostream& out)
      : order_(order), today_(today), out_(out) {}

  void present(const terminal::CellScreen&) override {}
  int peek_key(int) override { return terminal::kNoKey; }
  int read_key() override { throw terminal::ScriptEnded(); }
  void beep() override {}
  std::int32_t today() override { return today_; }
  std::int32_t time_of_day() override { return terminal::system_time_of_day(); }

  // The start procedure of the run: the listing the backend was made for.
  static void list() {
    auto& self = static_cast<UnattendedBackend&>(runtime::backend());
    reports::write_listing(self.order_, self.out_);
    self.finished_ = true;
  }
  bool finished() const { return finished_; }

 private:
  reports::ListingOrder order_;
  std::int32_t today_;
  std::ostream& out_;
  bool finished_ = false;
};

files::Status status_of(int code, std::string message = {}) {
  return code == 0 ? files::Status::ok_status(files::Operation::kOpen)
                   : files::Status::error(files::Operation::kOpen, code, std::move(message));
}

// The site record into the buffer the listing's heading reads; blank, with a warning,
// when it cannot be read.
void read_site(Console& console) {
  auto& site = records::SITEINFO_FILE();
  site.open();
  int code = records::error_code();
  bool reading = false;  // the failure, if any, is the record's, not the open's
  if (code == 0 || code == data::kKeyFileMustBeRebuilt || code == data::kFileOpenedReadOnly) {
    site.get(1);
    code = records::error_code();
    reading = true;
  }
  if (code != 0) {
    records::SIT = {};
    const files::Status status =
        reading && code == data::kInvalidDataFile
            ? files::Status::fatal_error(files::Operation::kGet, code, site.name() + " record 1")
            : status_of(code, records::error_text());
    console.err << "zentory: " << site.name() << " " << status_in_words(status)
                << "; the site's name and address are left out of the heading\n";
  }
  if (site.is_open()) site.close();
}

}  // namespace

std::optional<reports::ListingOrder> listing_order_named(std::string_view name) {
  const std::string lower = data::ascii_lower(name);
  for (const OrderName& n : kOrderNames)
    if (n.name == lower) return n.order;
  return std::nullopt;
}

namespace {

// The record files through `view` while the listing runs; the program's own files
// again after it, before the view goes.
class FilesThrough {
 public:
  explicit FilesThrough(UnwrittenFileSystem& view) {
    files::FileOptions options;
    options.file_system = &view;
    records::reset_files(options);
  }
  ~FilesThrough() { records::reset_files(); }
  FilesThrough(const FilesThrough&) = delete;
  FilesThrough& operator=(const FilesThrough&) = delete;
};

int listing(reports::ListingOrder order, std::int32_t today, Console& console) {
  auto& inventory = records::ZENTORY_FILE();
  inventory.open();
  int code = records::error_code();
  if (code == data::kKeyFileMustBeRebuilt) {
    inventory.build();  // in memory
    code = records::error_code();
  }
  // Keys that repeat a unique value are built all the same: every record is in them.
  if (code != 0 && code != data::kFileOpenedReadOnly && code != data::kCreatesDuplicateKey) {
    console.err << "zentory: " << inventory.name() << " "
                << status_in_words(status_of(code, records::error_text())) << "; nothing listed\n";
    records::close_files();
    return kExitCannotOpen;
  }
  read_site(console);

  // The listing runs in the program's run time, wired for it as the program is: a failure
  // it cannot go on from ends the run with the fatal report, the files close at its end.
  records::set_fatal_report(runtime::fatal_error_while_running);
  runtime::on_termination(records::close_files);
  UnattendedBackend backend(order, today, console.out);
  (void)runtime::run_program(backend, UnattendedBackend::list);
  const int last = records::error_code();
  const std::string text = records::error_text();
  records::close_files();
  console.out.flush();
  if (!console.out) {
    console.err << "zentory: cannot write to standard output\n";
    return kExitCannotOpen;
  }
  if (!backend.finished() || (last != 0 && last != data::kRecordNotAvailable)) {
    console.err << "zentory: the listing stopped early: " << inventory.name() << " "
                << status_in_words(status_of(last, text)) << ". zentory --check tells more.\n";
    return kExitProblems;
  }
  return kExitSound;
}

}  // namespace

int run_list(reports::ListingOrder order, std::int32_t today, Console& console) {
  UnwrittenFileSystem view(files::os_file_system(), UnwrittenFileSystem::NewFiles::kInMemory);
  const FilesThrough through(view);
  return listing(order, today, console);
}

}  // namespace zentory::command_line
