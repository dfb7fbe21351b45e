/*
 * Turns command-line arguments into one run of a tool mode and its exit status, or into nothing
 * when the first argument names no mode. The flags are pulled out first, then the words after
 * --find; what remains must begin with the mode, whose arguments are counted and parsed before its
 * function is called. A bad combination therefore ends as a usage error before a mode has touched
 * the data files. Some statuses pass through a last test of standard output, and an outer handler
 * turns exhausted memory into an exit status too.
 */
#include "command_line/tool_modes.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "command_line/list_mode.h"
#include "data/shown_text.h"
#include "platform/terminal/system_clock.h"
#include "tools/check/check_modes.h"
#include "tools/exchange/csv_formats.h"
#include "tools/exchange/due_mode.h"
#include "tools/exchange/export_mode.h"
#include "tools/exchange/find_mode.h"
#include "tools/exchange/history_mode.h"
#include "tools/exchange/import_mode.h"
#include "tools/exchange/over_licensed_mode.h"

namespace zentory::command_line {

using namespace tools;

// The limits are typed out in this text, while --due takes its own from kMostDueDays and
// kDefaultDueDays, so a change to those constants has to be carried over here by hand.
const char* const kToolUsage =
    "  --check                 check the data files (writes nothing); exit status 0\n"
    "                          when sound, 1 when a problem was found, 2 when the\n"
    "                          files could not be opened\n"
    "  --repair                rebuild the key files when they are wrong, then check\n"
    "  --export FILE           write the inventory as CSV (UTF-8, by item number);\n"
    "                          FILE - is standard output. When a header is damaged it\n"
    "                          writes every item that still reads back, names what it\n"
    "                          left out and exits with 1\n"
    "  --export-licences FILE  write it in the licence CSV import format of web asset\n"
    "                          managers\n"
    "  --spreadsheet-safe      with the exports, --find, --due, --over-licensed and\n"
    "                          --history: put an apostrophe before a value that starts\n"
    "                          with = + - @, a tab or a CR, so that a spreadsheet does\n"
    "                          not run it as a formula (the file then no longer imports\n"
    "                          back exactly)\n"
    "  --list ORDER            write a listing to standard output exactly as it goes to\n"
    "                          the printer; ORDER is item, product, whereins (installed)\n"
    "                          or wheresto (stored), or the listing's number 1 to 4\n"
    "  --find TEXT...          write as CSV, like --export -, every item whose text\n"
    "                          fields or notes hold each word of TEXT (a-z and A-Z are\n"
    "                          taken as equal); exit status 0 when one was found, 1 when\n"
    "                          none\n"
    "  --import FILE           add the rows of a CSV file as written by --export as new\n"
    "                          items; bad rows are reported and left out\n"
    "  --dry-run               with --import: check and report, write nothing\n"
    "  --history [ITEM]        write every add, change, delete and restore of an item\n"
    "                          as CSV on standard output, one row per field, oldest\n"
    "                          first (only item ITEM's with ITEM); exit status 0 when\n"
    "                          a row was written, 1 when none\n"
    "  --restore ITEM          add the deleted item ITEM back under its number, as its\n"
    "                          last delete found it; refused (exit status 1) when the\n"
    "                          number is in use or the history holds no delete of it\n"
    "  --due [DAYS]            write as CSV, like --export -, every item whose licence\n"
    "                          expires within DAYS days (0 to 3650, 30 when left out)\n"
    "                          or has expired, soonest first; nothing at all and exit\n"
    "                          status 1 when none is due, for a cron line\n"
    "  --over-licensed         write the same way every item with more seats in use\n"
    "                          than its number of users; nothing and exit status 1\n"
    "                          when none\n";

namespace {

constexpr std::string_view kDryRun = "--dry-run";
constexpr std::string_view kSpreadsheetSafe = "--spreadsheet-safe";
// Names the same modes as the --spreadsheet-safe test in run_mode; change both together. It is a
// plain pointer so that it can share a conditional expression with a literal and be appended to a
// std::string.
constexpr const char* kSafeModes =
    "--export, --export-licences, --find, --due, --over-licensed or --history";

// An item number as the item form takes it: 1 to 32767, digits only.
std::optional<std::int16_t> item_number(std::string_view text) {
  int value = 0;
  // from_chars skips no blanks and takes no plus sign, but it does take a minus: "-5" parses and
  // is turned away by the range test. "12x" stops before the x, so the end test refuses it; "007"
  // passes as 7.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 1 ||
      value > std::numeric_limits<std::int16_t>::max())
    return std::nullopt;
  // The range test makes this narrowing lossless: 40000 fits an int but has already been refused.
  return static_cast<std::int16_t>(value);
}

// Days ahead for --due: digits only, 0 to the most it looks ahead.
std::optional<int> due_days(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The first character is tested because from_chars would read "-0" as 0, and no lower bound is
  // checked here. The empty test must come first, since text[0] needs a character.
  if (text.empty() || text[0] < '0' || text[0] > '9' || error != std::errc() ||
      end != text.data() + text.size() || value > exchange::kMostDueDays)
    return std::nullopt;
  return value;
}

// Takes every `flag` out of `rest`; whether it was there.
bool take_flag(std::vector<std::string_view>& rest, std::string_view flag) {
  // Erasing removes repeats as well, so a flag given twice counts once and leaves nothing behind
  // to upset the argument counts.
  return std::erase(rest, flag) > 0;
}

// Shares its exit status with files that cannot be opened, so a script tells the two apart only by
// the message.
int usage_error(Console& console, const std::string& what) {
  console.err << "zentory: " << what << " (zentory --help lists the modes)\n";
  return kExitCannotOpen;
}

// A mode whose report goes to standard output has failed when it could not be written
// there (a full disk, a closed pipe): the report is all it gives.
int reported(int status, Console& console) {
  // Buffered bytes may not have met the full disk yet; without the flush the stream could still
  // look good here. On failure the mode's own status is dropped.
  console.out.flush();
  if (console.out) return status;
  console.err << "zentory: cannot write to standard output\n";
  return kExitCannotOpen;
}

std::optional<int> run_mode(std::span<const std::string_view> arguments, Console& console) {
  static constexpr std::string_view kModes[] = {
      "--check",         "--repair", "--export",      "--export-licences", "--import",
      "--list",          "--find",   "--history",     "--restore",         "--due",
      "--over-licensed", kDryRun,    kSpreadsheetSafe};
  // Only the first argument decides: "in.csv --import" yields nothing, while "--dry-run --import
  // in.csv" goes on because the flags are in the list too.
  if (arguments.empty() ||
      std::find(std::begin(kModes), std::end(kModes), arguments[0]) == std::end(kModes))
    return std::nullopt;
  std::vector<std::string_view> rest(arguments.begin(), arguments.end());
  // The flags stand anywhere, among the words --find looks for too; every other
  // argument after --find is a word.
  const bool dry_run = take_flag(rest, kDryRun);
  exchange::ExportOptions options;
  options.spreadsheet_safe = take_flag(rest, kSpreadsheetSafe);
  const auto find = std::find(rest.begin(), rest.end(), "--find");
  // The words must be copied before the erase below drops them. From "--find lotus --export",
  // words becomes lotus and --export, and rest keeps --find alone, so a word that looks like a
  // mode is still a word.
  std::vector<std::string_view> words(find == rest.end() ? rest.end() : find + 1, rest.end());
  if (find != rest.end()) rest.erase(find + 1, rest.end());
  // Reached when flags were the only arguments; rest[0] below needs this. With both flags given,
  // the message speaks of --dry-run.
  if (rest.empty())
    return usage_error(console, std::string(dry_run ? kDryRun : kSpreadsheetSafe) + " goes with " +
                                    (dry_run ? "--import FILE" : kSafeModes));
  const std::string_view mode = rest[0];
  if (dry_run && mode != "--import")
    return usage_error(console, "--dry-run goes with --import FILE");
  // Together with the --dry-run test this also stops an unknown word after a leading flag, as in
  // "--spreadsheet-safe foo". From here on, mode is one of the listed modes.
  if (options.spreadsheet_safe && mode != "--export" && mode != "--export-licences" &&
      mode != "--find" && mode != "--history" && mode != "--due" && mode != "--over-licensed")
    return usage_error(console, std::string("--spreadsheet-safe goes with ") + kSafeModes);
  if (mode == "--find") {
    if (rest.size() != 1) return usage_error(console, "--find comes after the other arguments");
    return exchange::run_find(words, options, console);
  }
  if (mode == "--list") {
    if (rest.size() != 2)
      return usage_error(console,
                         std::string("--list needs one order: ") + kListingNames + ", or 1 to 4");
    const auto order = listing_order_named(rest[1]);
    if (!order)
      return usage_error(console, "--list knows no order '" + data::shown_text(rest[1]) +
                                      "': " + kListingNames + ", or 1 to 4");
    // The date is read once and handed down, so the listing keeps it even past midnight. No call
    // to reported is needed, as run_list flushes and tests the output itself.
    return run_list(*order, terminal::system_today(), console);
  }
  if (mode == "--due") {
    if (rest.size() > 2) return usage_error(console, "--due takes at most one number of days");
    const auto days = rest.size() == 2 ? due_days(rest[1]) : exchange::kDefaultDueDays;
    // Only due_days can give an empty value, as the default is always set, so rest[1] exists for
    // the message.
    if (!days)
      return usage_error(console, "--due takes a number of days from 0 to " +
                                      std::to_string(exchange::kMostDueDays) + ", not '" +
                                      data::shown_text(rest[1]) + "'");
    return exchange::run_due(*days, terminal::system_today(), options, console);
  }
  if (mode == "--over-licensed") {
    if (rest.size() != 1) return usage_error(console, "--over-licensed takes no other argument");
    return exchange::run_over_licensed(options, console);
  }
  if (mode == "--history" || mode == "--restore") {
    const bool restore = mode == "--restore";
    if (rest.size() > 2 || (restore && rest.size() != 2))
      return usage_error(console, std::string(mode) + (restore ? " needs" : " takes at most") +
                                      " one item number");
    // Left empty, it asks --history for every item. --restore cannot get that far without a
    // number: its count test demands one and a failed parse returns, which is what allows *item
    // below.
    std::optional<std::int16_t> item;
    if (rest.size() == 2) {
      item = item_number(rest[1]);
      if (!item)
        return usage_error(console,
                           "'" + data::shown_text(rest[1]) + "' is no item number (1 to 32767)");
    }
    if (restore) return reported(exchange::run_restore(*item, console), console);
    return reported(exchange::run_history(item, options.spreadsheet_safe, console), console);
  }
  const bool takes_file = mode == "--export" || mode == "--export-licences" || mode == "--import";
  if (takes_file && rest.size() != 2)
    return usage_error(console, std::string(mode) + " needs one file name ('-' for standard " +
                                    (mode == "--import" ? "input)" : "output)"));
  // Only --check and --repair can fail this test; the modes before them have returned or take a
  // file.
  if (!takes_file && rest.size() != 1)
    return usage_error(console, std::string(mode) + " takes no other argument");
  const std::string file = takes_file ? std::string(rest[1]) : std::string();
  if (mode == "--check") return reported(check::run_check(console), console);
  if (mode == "--repair") return reported(check::run_repair(console), console);
  if (mode == "--export")
    return exchange::run_export(exchange::inventory_format(), file, options, console);
  if (mode == "--export-licences")
    return exchange::run_export(exchange::licence_format(), file, options, console);
  // Only --import is left by now. A new entry in kModes without a branch of its own above would
  // end up here and run as an import.
  return reported(exchange::run_import(file, dry_run, console), console);
}

}  // namespace

std::optional<int> run_tool_mode(std::span<const std::string_view> arguments, Console& console) {
  // Memory running out anywhere in a mode ends it here. The files are sound: a mode
  // that was changing them leaves them to be finished or rolled back by the next open,
  // as after any other death of the process.
  try {
    return run_mode(arguments, console);
  } catch (const std::bad_alloc&) {
    // Pushes out what the mode had already reported, so that it is not held back behind the error.
    // arguments[0] exists here, because an empty list returns before anything is allocated; it may
    // be a flag rather than the mode.
    console.out.flush();
    console.err << "zentory: out of memory: " << arguments[0]
                << " stopped; the data files are left sound.\n";
    return kExitCannotOpen;
  }
}

}  // namespace zentory::command_line
