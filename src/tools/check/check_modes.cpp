// Repair:
//   1. Check the files (writing nothing). Another ZenTory holding them, or an
//      inventory that cannot be opened, ends the repair before anything is written.
//   2. When a key file is wrong, a log holds unfinished changes, or a data file is in
//      the earlier layout, open the inventory as start-up does and rebuild its key files
//      (the open finishes the log's changes and brings the layout up to date). A site
//      file with unfinished changes or of the earlier layout is opened and closed.
//   3. Say what was found and what was done, check again, and print what is still
//      wrong: that is what rebuilding cannot mend.

#include "tools/check/check_modes.h"

#include "data/error_codes.h"
#include "platform/files/file_names.h"
#include "platform/files/keyed_file.h"
#include "records/declarations.h"
#include "tools/check/check_output.h"
#include "tools/check/file_check.h"
#include "tools/status_words.h"
#include "tools/unwritten_file_system.h"

namespace zentory::tools::check {
namespace {

CheckReport check_now(files::FileSystem& fs = files::os_file_system()) {
  UnwrittenFileSystem view(fs);
  return check_files(view);
}

// What rebuilding cannot mend must come from a backup; until then, an export saves
// every item that still reads back.
void advise_backup(std::ostream& out, const CheckReport& report) {
  if (report.inventory.needs(Remedy::kBackup) || report.site.needs(Remedy::kBackup))
    out << "What rebuilding cannot mend needs the files from a backup; zentory --export "
           "saves every item that can still be read.\n";
}

// A log the open found damaged: what was done with it, and what could not be recovered.
void tell_log_recovery(const files::KeyedFile& file, Console& console) {
  const files::LogRecovery& r = file.log_recovery();
  if (!r.damaged) return;
  const std::string log = file.companion_name(files::kLogExtension);
  const std::string& name = file.declaration().name;
  console.out << log << ": damaged at " << r.damage << "; set aside as " << r.set_aside_as
              << ". Applied the " << r.applied << (r.applied == 1 ? " change" : " changes")
              << " before the damage that " << name << " lacked.\n";
  if (r.later_newer == 0)
    console.out << log << ": " << name << " already held every change of the "
                << r.later_sound << (r.later_sound == 1 ? " record" : " records")
                << " after the damage that still check.\n";
  else
    console.out << log << ": could not be recovered: the changes of " << r.later_newer
                << (r.later_newer == 1 ? " record" : " records")
                << " after the damage, which " << name << " lacks, and whatever the damaged "
                << "bytes held.\n";
  if (r.half_written > 0)
    console.out << log << ": could not be recovered: change " << r.half_written
                << " was being written when the program stopped and its record is damaged; " << name
                << " keeps what of it was written, which may be half there.\n";
}

// A history the open set aside: a stranger's (or one with a damaged header) for a new
// one, or one with damaged entries for a copy of its sound ones.
void tell_history_mending(const files::KeyedFile& file, Console& console) {
  const files::LogRecovery& r = file.log_recovery();
  if (r.history_set_aside_as.empty()) return;
  const std::string history = file.companion_name(files::kHistoryExtension);
  if (r.history_dropped.empty()) {
    console.out << history << ": not this inventory's history, or its header was damaged; set "
                << "aside as " << r.history_set_aside_as << ", and a new history begun.\n";
    return;
  }
  console.out << history << ": set aside as " << r.history_set_aside_as
              << "; its sound entries are kept in a new one. Left out:";
  for (std::size_t i = 0; i < r.history_dropped.size(); ++i)
    console.out << (i == 0 ? " " : "; ") << r.history_dropped[i];
  console.out << ".\n";
}

void tell_side_mending(const files::KeyedFile& file, Console& console) {
  const files::LogRecovery& r = file.log_recovery();
  const std::string terms = file.companion_name(files::kSideExtension);
  if (!r.side_set_aside_as.empty())
    console.out << terms
                << ": not this inventory's licence terms, or its header was damaged; set aside as "
                << r.side_set_aside_as << ", and an empty one begun.\n";
  if (r.sides_emptied.empty()) return;
  console.out << terms << ": the damaged licence terms of "
              << (r.sides_emptied.size() == 1 ? "record" : "records");
  for (std::size_t i = 0; i < r.sides_emptied.size(); ++i)
    console.out << (i == 0 ? " " : ", ") << r.sides_emptied[i];
  console.out << " are emptied: "
              << (r.sides_emptied.size() == 1 ? "that item has" : "those items have")
              << " no terms now.\n";
}

files::FileOptions mending(files::FileSystem& fs) {
  files::FileOptions options;
  options.file_system = &fs;
  options.mend_damaged_log = true;
  return options;
}

bool rebuild_inventory(const FileReport& before, Console& console, files::FileSystem& fs) {
  files::KeyedFile file(records::inventory_declaration(), mending(fs));
  const std::string& name = file.declaration().name;
  files::Status s = file.build();
  const bool duplicates = s.code() == data::kCreatesDuplicateKey;
  if (!s.ok() && !duplicates) {
    console.out << name << ": the key files could not be rebuilt: " << failure_of(name, s) << ".\n";
    if (file.is_open()) (void)file.close();
    return false;
  }
  const std::int32_t count = file.records();
  tell_log_recovery(file, console);
  tell_history_mending(file, console);
  tell_side_mending(file, console);
  if (file.batch_taken_back())
    console.out << name << ": took back an import that never finished.\n";
  if (file.log_recovery().batch_overwrites_kept)
    console.out << name << ": could not be recovered: the records an unfinished batch "
                << "overwrote could not be taken back, and stay as it left them.\n";
  s = file.close();
  if (!s.ok()) {
    console.out << name << ": the rebuilt key files could not be saved: " << status_in_words(s)
                << ".\n";
    return false;
  }
  if (before.unfinished_changes > 0)
    console.out << file.companion_name(files::kLogExtension) << ": finished the "
                << before.unfinished_changes << " unfinished changes in " << name << ".\n";
  if (before.earlier_layout)
    console.out << name << ": brought up to the current layout, a checksum per record.\n";
  const std::size_t keys = file.declaration().keys.size();
  console.out << file.companion_name(files::key_extension(0)) << " to "
              << file.companion_name(files::key_extension(keys - 1)) << ": rebuilt from the "
              << count << " records of " << name << ".\n";
  if (duplicates)
    console.out << name << ": some records share an item number; they are listed in "
                << file.companion_name(files::kBuildReportExtension) << ".\n";
  return true;
}

bool finish_site_changes(const FileReport& before, Console& console, files::FileSystem& fs) {
  files::KeyedFile file(records::site_declaration(), mending(fs));
  files::Status s = file.open();
  tell_log_recovery(file, console);
  if (file.is_open()) {
    const files::Status closed = file.close();
    if (s.ok() || s.code() == data::kKeyFileMustBeRebuilt) s = closed;
  }
  if (!s.ok()) {
    console.out << before.name << ": its unfinished changes could not be finished: " << before.name
                << " " << status_in_words(s) << ".\n";
    return false;
  }
  if (before.unfinished_changes > 0)
    console.out << file.companion_name(files::kLogExtension) << ": finished the "
                << before.unfinished_changes << " unfinished changes in " << before.name << ".\n";
  if (before.earlier_layout)
    console.out << before.name << ": brought up to the current layout, a checksum per record.\n";
  return true;
}

}  // namespace

int run_check(Console& console) {
  const CheckReport report = check_now();
  print_report(console.out, report);
  return exit_status_of(report);
}

int run_repair(Console& console, files::FileSystem& fs) {
  const CheckReport before = check_now(fs);
  if (before.inventory.in_use || before.site.in_use || !before.inventory.opened) {
    print_findings(console.out, before);
    console.out << "Nothing repaired.\n";
    return kExitCannotOpen;
  }
  const bool rebuild = before.inventory.needs(Remedy::kRebuild) ||
                       before.inventory.unfinished_changes > 0 || before.inventory.earlier_layout;
  const bool finish_site = before.site.opened && (before.site.unfinished_changes > 0 ||
                                                  before.site.earlier_layout ||
                                                  before.site.needs(Remedy::kRebuild));
  if (!rebuild && !finish_site) {
    if (problem_count(before) == 0) {
      console.out << "Nothing to repair: all files are sound.\n";
      return kExitSound;
    }
    print_findings(console.out, before);
    console.out << "Nothing repaired: rebuilding the key files does not mend these.\n";
    advise_backup(console.out, before);
    return exit_status_of(before);
  }
  console.out << "Found:\n";
  print_findings(console.out, before);
  console.out << "Repaired:\n";
  bool done = true;
  if (rebuild) done = rebuild_inventory(before.inventory, console, fs) && done;
  if (finish_site) done = finish_site_changes(before.site, console, fs) && done;
  const CheckReport after = check_now(fs);
  const bool sound = problem_count(after) == 0 && after.site.opened;
  if (!done && sound) {
    // The files read back whole, but a write or sync that failed leaves it unknown
    // whether what was rebuilt has reached the disk.
    console.out << "Checked again: the files read back as sound, but the repair did not "
                   "finish, so what it wrote may not have reached the disk. Mend what failed "
                   "and run zentory --repair again.\n";
    return kExitCannotOpen;
  }
  if (sound) {
    console.out << "Checked again: all files are sound.\n";
    return kExitSound;
  }
  console.out << "Checked again; still wrong:\n";
  print_findings(console.out, after);
  advise_backup(console.out, after);
  if (!done) return kExitCannotOpen;
  return exit_status_of(after);
}

}  // namespace zentory::tools::check
