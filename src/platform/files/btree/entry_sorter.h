// Sorts fixed-length entries within a memory budget: entries are gathered and sorted in
// memory; when the budget is spent the sorted run goes to a scratch file, and at the end
// the runs are merged. The output comes in increasing order.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/files/fault.h"
#include "platform/files/file_system.h"

namespace zentory::files::btree {

class EntrySorter {
 public:
  EntrySorter(FileSystem& fs, std::string scratch_path, std::uint32_t entry_length,
              std::size_t memory_budget);
  ~EntrySorter();
  EntrySorter(const EntrySorter&) = delete;
  EntrySorter& operator=(const EntrySorter&) = delete;

  Fault add(const std::uint8_t* entry);
  // Hands every entry over in increasing order, then removes the scratch file.
  Fault finish(const std::function<Fault(const std::uint8_t*)>& each);

  // The entries held in memory, in the order they are sorted in: short entries as
  // big-endian words compared as numbers, longer ones as bytes through an index.
  class Held;

 private:
  struct Run {
    std::uint64_t offset;
    std::uint64_t count;
  };
  Fault spill();

  FileSystem& fs_;
  std::string scratch_path_;
  std::uint32_t entry_length_;
  std::size_t capacity_;  // entries held in memory
  std::unique_ptr<Held> held_;
  std::unique_ptr<FileHandle> scratch_;
  std::vector<Run> runs_;
  std::uint64_t scratch_end_ = 0;
};

}  // namespace zentory::files::btree
