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
// Every file's header lies within its first 512 bytes.
constexpr std::size_t kHead = 512;

}  // namespace

int ReadAheadFile::read_at(std::uint64_t offset, std::span<std::uint8_t> out, std::size_t* got) {
  const std::uint64_t end = offset + out.size();
  if (end <= kHead) {
    if (head_.empty()) {
      std::vector<std::uint8_t> head(kHead);
      std::size_t filled = 0;
      if (const int e = inner().read_at(0, head, &filled); e != 0) return e;
      // A file shorter than its head is kept out: its head grows with its next writes.
      if (filled < kHead) return inner().read_at(offset, out, got);
      head_ = std::move(head);
    }
    std::memcpy(out.data(), head_.data() + offset, out.size());
    *got = out.size();
    return 0;
  }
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
  const int e = inner().write_at(offset, bytes);
  if (!head_.empty() && offset < kHead) {
    if (e != 0) {
      head_.clear();  // what the file holds there now is not known
    } else {
      const std::size_t n = std::min<std::uint64_t>(bytes.size(), kHead - offset);
      std::memcpy(head_.data() + offset, bytes.data(), n);
    }
  }
  return e;
}

int ReadAheadFile::allocate(std::uint64_t offset, std::uint64_t length) {
  window_bytes_ = 0;
  if (offset < kHead) head_.clear();
  return inner().allocate(offset, length);
}

int ReadAheadFile::truncate(std::uint64_t size) {
  window_bytes_ = 0;
  if (size < kHead) head_.clear();
  return inner().truncate(size);
}

}  // namespace zentory::files
