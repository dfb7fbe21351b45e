/*
 * Decides whether the command line asks for one of the file tools, checks its arguments and hands
 * over to the check, repair, export or import. An empty result means that the first argument is no
 * tool mode and the caller should carry on; a number is the exit status. All argument checks come
 * before any tool runs, so a mistyped command touches no file.
 */
#include "tools/tool_modes.h"

#include <algorithm>
#include <string>
#include <vector>

#include "tools/check_modes.h"
#include "tools/csv_formats.h"
#include "tools/export_mode.h"
#include "tools/import_mode.h"

namespace zentory::tools {

const char* const kToolUsage =
    "  --check                 check the data files (writes nothing); exit status 0\n"
    "                          when sound, 1 when a problem was found, 2 when the\n"
    "                          files could not be opened\n"
    "  --repair                rebuild the key files when they are wrong, then check\n"
    "  --export FILE           write the inventory as CSV (UTF-8, by item number);\n"
    "                          FILE - is standard output\n"
    "  --export-licences FILE  write it in the licence CSV import format of web asset\n"
    "                          managers\n"
    "  --import FILE           add the rows of a CSV file as written by --export as new\n"
    "                          items; bad rows are reported and left out\n"
    "  --dry-run               with --import: check and report, write nothing\n";

namespace {

constexpr std::string_view kDryRun = "--dry-run";

// A wrong command line shares the exit status of files that could not be opened, which keeps it
// apart from the status 1 of a check that found a problem.
int usage_error(Console& console, const std::string& what) {
  console.err << "zentory: " << what << " (zentory --help lists the modes)\n";
  return kExitCannotOpen;
}

}  // namespace

std::optional<int> run_tool_mode(std::span<const std::string_view> arguments, Console& console) {
  static constexpr std::string_view kModes[] = {"--check",           "--repair", "--export",
                                                "--export-licences", "--import", kDryRun};
  if (arguments.empty() ||
      std::find(std::begin(kModes), std::end(kModes), arguments[0]) == std::end(kModes))
    return std::nullopt;
  // --dry-run is taken out first, so it may stand before, between or after the other words:
  // "--dry-run --import a.csv" and "--import a.csv --dry-run" both leave "--import a.csv". Only
  // one is removed; a second stays and fails the checks below.
  std::vector<std::string_view> rest(arguments.begin(), arguments.end());
  const auto dry = std::find(rest.begin(), rest.end(), kDryRun);
  const bool dry_run = dry != rest.end();
  if (dry_run) rest.erase(dry);
  if (rest.empty()) return usage_error(console, "--dry-run goes with --import FILE");
  const std::string_view mode = rest[0];
  if (dry_run && mode != "--import")
    return usage_error(console, "--dry-run goes with --import FILE");
  const bool takes_file = mode == "--export" || mode == "--export-licences" || mode == "--import";
  if (takes_file && rest.size() != 2)
    return usage_error(console, std::string(mode) + " needs one file name ('-' for standard " +
                                    (mode == "--import" ? "input)" : "output)"));
  if (!takes_file && rest.size() != 1)
    return usage_error(console, std::string(mode) + " takes no other argument");
  const std::string file = takes_file ? std::string(rest[1]) : std::string();
  if (mode == "--check") return run_check(console);
  if (mode == "--repair") return run_repair(console);
  if (mode == "--export") return run_export(inventory_format(), file, console);
  if (mode == "--export-licences") return run_export(licence_format(), file, console);
  // Only --import can get here: the first argument was found in kModes, a lone --dry-run has been
  // refused, and the other modes have returned.
  return run_import(file, dry_run, console);
}

}  // namespace zentory::tools
