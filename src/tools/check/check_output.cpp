/*
 * Turns a finished CheckReport into the text the user reads and into the exit status of the run.
 * The full report goes from single findings through set-aside files and a summary of each file to
 * a closing verdict, with the inventory ahead of the site file. The verdict and the status both
 * rest on the same count of findings, while history, licence terms and set-aside files are told
 * without adding to it. Nothing here changes the report or keeps state between calls.
 */
#include "tools/check/check_output.h"

#include <string>

#include "tools/console.h"

namespace zentory::tools::check {
namespace {

void print_summary(std::ostream& out, const FileReport& file) {
  out << file.name << ": ";
  if (!file.opened) {
    out << "could not be checked.\n";
    return;
  }
  // A negative count leaves the number out; an empty file still prints "0 records".
  if (file.records >= 0)
    out << file.records << (file.records == 1 ? " record" : " records") << ", ";
  if (file.findings.empty())
    out << "sound.\n";
  else
    out << file.findings.size() << (file.findings.size() == 1 ? " problem" : " problems") << ".\n";
}

// Where the history stands: not a problem either way, but what --history can tell.
void print_history(std::ostream& out, const FileReport& file) {
  if (!file.opened || !file.history_kept) {
    if (file.opened && file.records >= 0)
      out << "ZENTORY.HST: no history yet; it begins with the next change.\n";
    return;
  }
  out << "ZENTORY.HST: " << file.history_entries
      << (file.history_entries == 1 ? " entry" : " entries");
  // Both must be zero: a history begun before change 1 over an inventory that already held items
  // does not cover their origin. With 41 and 12 the other branch prints "starts at change 42, when
  // the inventory held 12 items".
  if (file.history_began_after_change == 0 && file.history_began_with_records == 0)
    out << ", from the inventory's first change.\n";
  else
    out << "; the history starts at change " << file.history_began_after_change + 1
        << ", when the inventory held " << file.history_began_with_records
        << (file.history_began_with_records == 1 ? " item" : " items")
        << " (a version that kept none made the changes before).\n";
}

// How many items have licence terms: said once there are any.
void print_terms(std::ostream& out, const FileReport& file) {
  if (!file.opened || !file.side_kept || file.side_records == 0) return;
  out << "ZENTORY.TRM: licence terms for " << file.side_records
      << (file.side_records == 1 ? " item" : " items") << ".\n";
}

}  // namespace

void print_finding(std::ostream& out, const Finding& finding) {
  out << finding.file << ": ";
  // A record number of zero or less leaves the finding on the file as a whole. The about text
  // follows the number directly, so it must bring its own leading space.
  if (finding.record > 0) out << "record " << finding.record << finding.about << ": ";
  out << finding.problem << "\n";
}

std::size_t problem_count(const CheckReport& report) {
  return report.inventory.findings.size() + report.site.findings.size();
}

void print_report(std::ostream& out, const CheckReport& report) {
  print_findings(out, report);
  // Not problems: kept on purpose, and left for the user to look at or remove.
  for (const SetAsideFile& f : report.set_aside)
    out << f.name << ": set aside, " << f.what
        << " (moved aside when that file was made anew; ZenTory does not use it)\n";
  print_summary(out, report.inventory);
  print_history(out, report.inventory);
  print_terms(out, report.inventory);
  print_summary(out, report.site);
  const std::size_t problems = problem_count(report);
  if (problems == 0) {
    out << "All files are sound.\n";
    return;
  }
  out << problems << (problems == 1 ? " problem" : " problems") << " found.";
  const bool repairable = report.inventory.needs(Remedy::kRebuild) ||
                          report.inventory.unfinished_changes > 0 ||
                          report.site.unfinished_changes > 0;
  // run_repair stops without repairing while either file is in use, so the advice is left out and
  // the line ends after the count.
  if (report.inventory.in_use || report.site.in_use) {
    out << "\n";
    return;
  }
  if (repairable) out << " zentory --repair mends the key files and finishes unfinished changes.";
  if (report.inventory.needs(Remedy::kBackup) || report.site.needs(Remedy::kBackup))
    out << " What it cannot mend needs the files from a backup (zentory --export saves what "
           "can still be read).";
  out << "\n";
}

void print_findings(std::ostream& out, const CheckReport& report) {
  for (const FileReport* file : {&report.inventory, &report.site})
    for (const Finding& f : file->findings) print_finding(out, f);
}

int exit_status_of(const CheckReport& report) {
  // Tested before the count, so a file that did not open outranks any findings.
  if (!report.inventory.opened || !report.site.opened) return kExitCannotOpen;
  return problem_count(report) == 0 ? kExitSound : kExitProblems;
}

}  // namespace zentory::tools::check
