// The open file's check: the passes every check runs (check_passes.h) on its own data,
// memo and key files (the keys left out while they wait for a rebuild), each finding
// put as one line for logs and tests.

#include "data/error_codes.h"
#include "platform/files/keyed_file.h"
#include "platform/files/keyed_file_impl.h"
#include "platform/files/inspect/check_passes.h"

namespace zentory::files {
namespace {

// By Problem.
// clang-format off
constexpr const char* kProblemNames[] = {
    "missing", "cannot be opened", "in use", "cannot be locked", "length unreadable", "empty",
    "not a data file", "of another layout", "header unreadable", "counts damaged", "keys behind",
    "earlier layout", "memo file missing", "memo file cannot be opened", "memo file not its own",
    "memo counts damaged", "log unreadable", "unfinished changes", "log damaged (records after it, of them newer, applied)", "change half written (its number)",
    "batch unfinished (records)", "batch overwrote records, log damaged",
    "history not its own or its header damaged", "history entries damaged",
    "side file not its own or its header damaged", "side record damaged", "slots unreadable",
    "damaged (its checksum fails)", "status byte damaged", "live records (header's, found)",
    "free list reaches a slot not deleted", "deleted slots missing from the free list",
    "fields damaged", "memo chain broken", "block in two chains (block, records)",
    "free list of blocks damaged", "free block in use (block, record)",
    "blocks neither in use nor free", "unique value repeated (of record)", "key file missing",
    "key file out of date", "not this key's file", "entries too short for the key",
    "key file cannot be opened", "tree cannot be read through", "tree damaged (faults)",
    "entry missing", "more entries missing", "entry under another value", "entry of no record",
    "more entries of no record", "out of order (places)"};
// clang-format on
static_assert(std::size(kProblemNames) ==
              static_cast<std::size_t>(inspect::Problem::kOutOfOrder) + 1);

std::string line_of(const inspect::Finding& f) {
  std::string line = (f.record != 0 ? record_place(f.file, f.record) : f.file) + ": " +
                     kProblemNames[static_cast<std::size_t>(f.problem)];
  for (const std::uint64_t figure : f.figures)
    if (figure != 0) line += " " + std::to_string(figure);
  if (!f.fault.where().empty()) line += ": " + f.fault.where();
  return line;
}

}  // namespace

Fault KeyedFile::Impl::check(std::vector<std::string>* problems) {
  if (session_.state == State::kClosed) return Fault::code(data::kFileNotOpen);
  if (session_.state == State::kFailed) return session_.failure;
  // What waits to be written is what the files hold.
  if (Fault f = flush_pending(); f.failed()) return f;
  inspect::CheckedFile out;
  inspect::KeyFileOf own_key;
  if (session_.state == State::kOpen)
    own_key = [this](std::size_t k) { return files_.keys[k].get(); };
  inspect::check_parts(*files_.data, files_.memo.get(), files_.side.get(), {}, own_key, &out);
  // Files that cannot be read through fail the check with the reason. A unique key's
  // value held twice is no disagreement of the files: a build enters every record.
  Fault stopped;
  for (const inspect::Finding& f : out.findings) {
    if (f.problem == inspect::Problem::kValueRepeated) continue;
    problems->push_back(line_of(f));
    const bool unread = f.problem == inspect::Problem::kSlotsUnreadable ||
                        f.problem == inspect::Problem::kKeyUnreadable;
    if (unread && !stopped.failed()) stopped = f.fault;
  }
  return stopped;
}

}  // namespace zentory::files
