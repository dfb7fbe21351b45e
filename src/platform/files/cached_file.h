// A file handle that keeps what it has read of a small file in memory, a window at a
// time, up to a bound: reads in any order (a side record for each record read in key
// order) then cost a copy instead of a call. Every write through the handle goes into
// the windows it touches as well as to the file, so nothing stale is ever read; a
// truncation drops them all.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/files/forwarding_file.h"

namespace zentory::files {

class CachedFile final : public ForwardingFile {
 public:
  // At most `windows` windows of 64 KiB are kept.
  CachedFile(std::unique_ptr<FileHandle> inner, std::size_t windows)
      : ForwardingFile(std::move(inner)), limit_(windows) {}

  int read_at(std::uint64_t offset, std::span<std::uint8_t> out, std::size_t* got) override;
  int write_at(std::uint64_t offset, std::span<const std::uint8_t> bytes) override;
  int allocate(std::uint64_t offset, std::uint64_t length) override;
  int truncate(std::uint64_t size) override;

 private:
  struct Window {
    std::uint64_t index = 0;          // which 64 KiB of the file
    std::vector<std::uint8_t> bytes;  // as much of it as the file held (short at its end)
    std::uint64_t used = 0;           // when it last served, for letting the oldest go
  };
  // The window holding file window `index`, read when not kept; nullptr on a failed read.
  Window* window(std::uint64_t index, int* error);
  // Puts bytes [offset, offset + length) as written into the windows they touch: `bytes`,
  // or zeros when it is null.
  void written(std::uint64_t offset, std::uint64_t length, const std::uint8_t* bytes);

  std::size_t limit_;
  std::vector<Window> windows_;
  std::uint64_t clock_ = 0;
};

}  // namespace zentory::files
