#include "platform/files/read_ahead_file.h"

#include <algorithm>
#include <cstring>

namespace zentory::files {
namespace {

constexpr std::size_t kWindow = 32 * 1024;
constexpr std::size_t kLargestServed = 4096;  // bigger reads go straight to the file
// A read this far past the last still counts as going forward (memos of records in a
// row lie a block or two apart); further, reading a window ahead would cost more than
// it saves.
constexpr std::uint64_t kForwardGap = 1024;

}  // namespace

int ReadAheadFile::read_at(std::uint64_t offset, std::span<std::uint8_t> out, std::size_t* got) {
  const std::uint64_t end = offset + out.size();
  const bool forward = offset >= last_end_ && offset - last_end_ <= kForwardGap;
  last_end_ = end;
  if (out.size() <= kLargestServed) {
    if (window_bytes_ > 0 && offset >= window_at_ && end <= window_at_ + window_bytes_) {
      std::memcpy(out.data(), window_.data() + (offset - window_at_), out.size());
      *got = out.size();
      return 0;
    }
    if (forward) {
      window_.resize(kWindow);
      window_bytes_ = 0;
      std::size_t filled = 0;
      if (const int e = inner().read_at(offset, window_, &filled); e != 0) return e;
      window_at_ = offset;
      window_bytes_ = filled;
      *got = std::min(out.size(), filled);
      std::memcpy(out.data(), window_.data(), *got);
      return 0;
    }
  }
  return inner().read_at(offset, out, got);
}

int ReadAheadFile::write_at(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  window_bytes_ = 0;
  return inner().write_at(offset, bytes);
}

int ReadAheadFile::allocate(std::uint64_t offset, std::uint64_t length) {
  window_bytes_ = 0;
  return inner().allocate(offset, length);
}

int ReadAheadFile::truncate(std::uint64_t size) {
  window_bytes_ = 0;
  return inner().truncate(size);
}

}  // namespace zentory::files
