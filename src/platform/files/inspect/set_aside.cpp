// Setting aside the files of an earlier inventory:
//   1. Measure the data, memo, key and log files. Those that hold something are to be
//      kept: any byte at all, except that a log holding only its header has no change
//      in it.
//   2. Find the lowest N (from 1) for which no file to be kept has a ".N" name yet, so
//      the files set aside together share a number and nothing set aside earlier is
//      ever replaced.
//   3. Rename each file to its ".N" name, then sync the directory.

#include "platform/files/inspect/set_aside.h"

#include <cerrno>
#include <memory>
#include <string>

#include "platform/files/log/redo_log.h"
#include "platform/files/storage/history_file.h"
#include "platform/files/storage/side_file.h"

namespace zentory::files::inspect {
namespace {

// 0 and *holds when `path` is there and has more than `empty_size` bytes; ENOENT counts
// as holding nothing.
int holds_something(FileSystem& fs, const std::string& path, std::uint64_t empty_size,
                    bool* holds) {
  *holds = false;
  std::unique_ptr<FileHandle> file;
  if (const int e = fs.open(path, OpenMode::kReadOnly, &file); e != 0) return e == ENOENT ? 0 : e;
  std::uint64_t size = 0;
  if (const int e = file->size(&size); e != 0) return e;
  *holds = size > empty_size;
  return 0;
}

}  // namespace

Fault set_aside_earlier_files(FileSystem& fs, const FileDeclaration& declaration,
                              std::vector<SetAside>* moved) {
  moved->clear();
  struct Candidate {
    std::string path;
    std::uint64_t empty_size;
  };
  std::vector<Candidate> candidates{{declaration.name, 0}};
  if (declaration.memo_length > 0)
    candidates.push_back({companion_of(declaration.name, kMemoExtension), 0});
  for (std::size_t k = 0; k < declaration.keys.size(); ++k)
    candidates.push_back({companion_of(declaration.name, key_extension(k)), 0});
  candidates.push_back(
      {companion_of(declaration.name, kLogExtension), log::RedoLog::kHeaderLength});
  if (declaration.keeps_history)
    candidates.push_back(
        {companion_of(declaration.name, kHistoryExtension), storage::kHistoryHeaderLength});
  if (declaration.side.length > 0)
    candidates.push_back(
        {companion_of(declaration.name, kSideExtension), storage::kSideHeaderLength});

  std::vector<std::string> kept;
  for (const Candidate& c : candidates) {
    bool holds = false;
    if (const int e = holds_something(fs, c.path, c.empty_size, &holds); e != 0)
      return Fault::from_errno(e, c.path);
    if (holds) kept.push_back(c.path);
  }
  if (kept.empty()) return {};

  unsigned number = 1;
  for (;; ++number) {
    bool free = true;
    for (const std::string& path : kept) {
      const int e = fs.exists(set_aside_name(path, number));
      if (e == 0) {
        free = false;
        break;
      }
      if (e != ENOENT) return Fault::from_errno(e, set_aside_name(path, number));
    }
    if (free) break;
  }
  for (const std::string& path : kept) {
    const std::string to = set_aside_name(path, number);
    if (const int e = fs.rename(path, to); e != 0) return Fault::from_errno(e, path);
    moved->push_back({path, to});
  }
  if (const int e = fs.sync_directory(declaration.name); e != 0)
    return Fault::from_errno(e, declaration.name);
  return {};
}

Fault set_aside_file(FileSystem& fs, const std::string& path, SetAside* moved) {
  for (unsigned number = 1;; ++number) {
    const std::string to = set_aside_name(path, number);
    const int e = fs.exists(to);
    if (e == 0) continue;
    if (e != ENOENT) return Fault::from_errno(e, to);
    if (const int r = fs.rename(path, to); r != 0) return Fault::from_errno(r, path);
    *moved = {path, to};
    if (const int d = fs.sync_directory(path); d != 0) return Fault::from_errno(d, path);
    return {};
  }
}

}  // namespace zentory::files::inspect
