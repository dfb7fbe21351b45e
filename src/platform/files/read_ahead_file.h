// A file handle that reads ahead when reads go forward through the file: a read that
// starts where (or just after where) the last one ended fetches a window of the file at
// once, and the reads that follow are served from it. Scans in record order then cost a
// call per window instead of one per record. Every write or truncation through the
// handle drops the window, so nothing stale is ever read.
//
// The file's head (its header, which a change reads before it marks the file as being
// written) is kept too once read whole, and every write through the handle that reaches
// it writes the copy as well; a write that fails drops it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/files/forwarding_file.h"

namespace zentory::files {

class ReadAheadFile final : public ForwardingFile {
 public:
  using ForwardingFile::ForwardingFile;

  int read_at(std::uint64_t offset, std::span<std::uint8_t> out, std::size_t* got) override;
  int write_at(std::uint64_t offset, std::span<const std::uint8_t> bytes) override;
  int allocate(std::uint64_t offset, std::uint64_t length) override;
  int truncate(std::uint64_t size) override;

 private:
  std::vector<std::uint8_t> window_;
  std::uint64_t window_at_ = 0;
  std::size_t window_bytes_ = 0;  // valid bytes in the window (0: none)
  std::uint64_t last_end_ = 0;
  std::vector<std::uint8_t> head_;  // the first kHead bytes, or empty while not known
};

}  // namespace zentory::files
