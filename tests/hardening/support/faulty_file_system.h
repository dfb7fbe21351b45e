// A file system for the hardening tests: every call goes on to another file system
// (the operating system's by default), is counted, and can be made to fail the way a
// full disk or a file system remounted read-only fails, from a moment the test picks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/files/file_system.h"

namespace zentory::hardening {

class FaultyFileSystem final : public files::FileSystem {
 public:
  explicit FaultyFileSystem(files::FileSystem& inner = files::os_file_system());

  // Full: a write or truncate that would make a file longer, and the creation of a file,
  // fail with ENOSPC; writes inside a file's present length still succeed. With `only`,
  // just that file (by name) cannot grow: the others still find room, as the last
  // blocks of a disk go to whichever file asks first.
  void set_full(bool full, std::string only = {}) {
    state_->full = full;
    state_->full_only = std::move(only);
  }
  // Read only: opening for writing, and every write, truncate and sync on a handle
  // already open, fail with EROFS; renames and removals too.
  void set_read_only(bool read_only) { state_->read_only = read_only; }
  // Opening the file `name` (in any directory) for writing fails with EACCES, as for a
  // file without write permission.
  void deny_writing(std::string name) { denied_ = std::move(name); }
  // From now on every write to the file `name` that lands inside its present length
  // fails with `err` (a bad spot on the disk under what the file holds); an empty name
  // ends it.
  void fail_writes_inside(std::string name, int err) {
    state_->failing_name = std::move(name);
    state_->failing_err = err;
  }

  // Calls of every kind so far (opens, reads, writes, syncs, renames ...).
  std::uint64_t calls() const { return state_->calls; }
  // Calls that were failed on purpose.
  std::uint64_t refused() const { return state_->refused; }

  int open(const std::string& path, files::OpenMode mode,
           std::unique_ptr<files::FileHandle>* out) override;
  int rename(const std::string& from, const std::string& to) override;
  int remove(const std::string& path) override;
  int exists(const std::string& path) override;
  int sync_directory(const std::string& path) override;
  int copy_access(const std::string& from, files::FileHandle& to, files::OpenMode made) override {
    return inner_.copy_access(from, to, made);
  }
  int identity(const std::string& path, files::FileIdentity* out) override {
    return inner_.identity(path, out);
  }

  // Shared with the handles, which may outlive a test's use of the flags.
  struct State {
    bool full = false;
    bool read_only = false;
    std::uint64_t calls = 0;
    std::uint64_t refused = 0;
    std::string full_only;
    std::string failing_name;
    int failing_err = 0;
  };

 private:
  files::FileSystem& inner_;
  std::shared_ptr<State> state_;
  std::string denied_;
};

}  // namespace zentory::hardening
