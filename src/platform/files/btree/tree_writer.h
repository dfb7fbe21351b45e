// Writes a B+tree bottom-up from entries given in increasing order: leaves are filled
// one after the other and each level above gets a separator per new page, so a key file
// is built in one sequential pass without a page cache.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/files/btree/btree.h"
#include "platform/files/btree/node_format.h"
#include "platform/files/fault.h"
#include "platform/files/file_system.h"

namespace zentory::files::btree {

class TreeWriter {
 public:
  TreeWriter(FileHandle* file, std::string path, std::uint32_t entry_length);

  // REQUIRES: entry greater than every entry added before.
  Fault add(const std::uint8_t* entry);
  // Writes what is left and describes the finished tree (pages from 1; page 0 is the
  // header, written by the caller).
  Fault finish(TreeState* state);

 private:
  struct Level {
    std::vector<std::uint8_t> page;
    std::uint32_t number = 0;
  };
  Fault write(Level& level);
  Fault push_up(std::size_t level, const std::uint8_t* separator, std::uint32_t left,
                std::uint32_t right);
  Fault flush_writes();

  FileHandle* file_;
  std::string path_;
  NodeShape shape_;
  std::vector<Level> levels_;  // 0 = leaves
  std::uint32_t next_page_ = 1;
  std::uint64_t entries_ = 0;
  // Pages waiting to be written, by number: written in runs to save calls.
  std::vector<std::uint8_t> pending_;
  std::uint32_t pending_first_ = 0;
  std::uint32_t pending_count_ = 0;
};

}  // namespace zentory::files::btree
