// An in-memory file system for the keyed-file tests. It keeps, for every file, what is
// durable (synced) apart from what was only written, so that a power cut can be played:
// what survives is the durable state plus a random part of the writes since, each write
// torn at 512-byte sectors. It also fails chosen calls (ENOSPC, EIO, ...) and counts
// syncs. Names live in one directory; renames, creations and removals become durable
// with sync_directory() and survive a cut in order, up to a random point.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/files/file_system.h"

namespace zentory::files::testing {

class SimFileSystem final : public FileSystem {
 public:
  SimFileSystem();
  ~SimFileSystem() override;
  SimFileSystem(const SimFileSystem&) = delete;
  SimFileSystem& operator=(const SimFileSystem&) = delete;

  int open(const std::string& path, OpenMode mode, std::unique_ptr<FileHandle>* out) override;
  int rename(const std::string& from, const std::string& to) override;
  int remove(const std::string& path) override;
  int exists(const std::string& path) override;
  int sync_directory(const std::string& path) override;

  // Faults: the n-th call from now (1 = the next) of the kind fails with `err`.
  void fail_write(int n, int err);
  void fail_sync(int n, int err);
  // From the n-th changing call on (write, truncate, sync, rename, remove, create), the
  // power is off: that call and every later one fail with EIO and change nothing.
  void cut_power_at(int n);
  bool power_is_off() const { return power_off_; }
  // Opening for writing is refused with EACCES (a read-only file).
  void deny_writing(const std::string& path) { read_only_.insert(path); }

  // The files as they would be found after the power went off now.
  std::unique_ptr<SimFileSystem> after_power_cut(std::mt19937_64& rng) const;
  // The files as they are (a process that died: every write is kept).
  std::unique_ptr<SimFileSystem> copy() const;

  // Direct access for corruption tests; set_bytes makes the content durable.
  bool has(const std::string& path) const { return names_.count(path) != 0; }
  std::vector<std::uint8_t> bytes(const std::string& path) const;
  void set_bytes(const std::string& path, std::vector<std::uint8_t> bytes);
  std::vector<std::string> names() const;

  std::uint64_t syncs() const { return syncs_; }
  std::uint64_t writes() const { return writes_; }

  struct Inode;

 private:
  friend class SimFile;
  int changing_call();  // 0, or EIO once the power is off
  int take_write_fault();
  int take_sync_fault();

  struct NameChange {
    enum Kind { kLink, kUnlink, kRename } kind;
    std::string name;
    std::shared_ptr<Inode> inode;
    std::string from;  // kRename: the name it had
  };
  std::map<std::string, std::shared_ptr<Inode>> names_;
  std::map<std::string, std::shared_ptr<Inode>> durable_names_;
  std::vector<NameChange> pending_names_;
  std::set<std::string> read_only_;
  int write_fault_in_ = 0;
  int write_fault_err_ = 0;
  int sync_fault_in_ = 0;
  int sync_fault_err_ = 0;
  int power_cut_in_ = 0;
  bool power_off_ = false;
  std::uint64_t syncs_ = 0;
  std::uint64_t writes_ = 0;
};

}  // namespace zentory::files::testing
