/*
 * Answers reads by copying out of whole windows loaded from the wrapped handle. read_at() gets
 * each one from window(), which finds it among those kept or loads it, if need be in place of the
 * one longest unused. Writes and allocations go to the wrapped handle first and then through
 * written(), which updates only windows already kept. A window shorter than kWindow marks the end
 * of the file, and both reading and growing rest on that.
 */
#include "platform/files/cached_file.h"

#include <algorithm>
#include <cstring>

namespace zentory::files {
namespace {

constexpr std::uint64_t kWindow = 64 * 1024;

}  // namespace

// The pointer holds only until windows_ next changes: adding or erasing a window may move the
// others.
CachedFile::Window* CachedFile::window(std::uint64_t index, int* error) {
  *error = 0;
  for (Window& w : windows_) {
    if (w.index != index) continue;
    w.used = ++clock_;
    return &w;
  }
  Window* w = nullptr;
  // A limit of 0 still keeps one window, since read_at() needs one to copy from.
  if (windows_.size() < std::max<std::size_t>(limit_, 1)) {
    w = &windows_.emplace_back();
  } else {
    w = &*std::min_element(windows_.begin(), windows_.end(),
                           [](const Window& a, const Window& b) { return a.used < b.used; });
  }
  w->index = index;
  w->bytes.resize(kWindow);
  std::size_t filled = 0;
  if (const int e = inner().read_at(index * kWindow, w->bytes, &filled); e != 0) {
    *error = e;
    // The index is already the new one and the buffer may be partly overwritten, so the window
    // must not stay.
    windows_.erase(windows_.begin() + (w - windows_.data()));
    return nullptr;
  }
  w->bytes.resize(filled);
  w->used = ++clock_;
  return w;
}

int CachedFile::read_at(std::uint64_t offset, std::span<std::uint8_t> out, std::size_t* got) {
  *got = 0;
  while (*got < out.size()) {
    const std::uint64_t at = offset + *got;
    int e = 0;
    // For 1000 bytes at offset 65000, window 0 gives the last 536 of its 65536 and window 1 the
    // other 464.
    const Window* w = window(at / kWindow, &e);
    if (w == nullptr) return e;
    const std::uint64_t from = at % kWindow;
    if (from >= w->bytes.size()) break;  // the file ends here
    const std::size_t n = static_cast<std::size_t>(
        std::min<std::uint64_t>(w->bytes.size() - from, out.size() - *got));
    std::memcpy(out.data() + *got, w->bytes.data() + from, n);
    *got += n;
    if (w->bytes.size() < kWindow) break;
  }
  return 0;
}

int CachedFile::write_at(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  if (const int e = inner().write_at(offset, bytes); e != 0) {
    windows_.clear();  // what reached the file is unknown
    return e;
  }
  written(offset, bytes.size(), bytes.data());
  return 0;
}

int CachedFile::allocate(std::uint64_t offset, std::uint64_t length) {
  // The wrapped handle does its own writing here, past write_at() above, so the windows have to be
  // told separately.
  if (const int e = inner().allocate(offset, length); e != 0) {
    windows_.clear();
    return e;
  }
  written(offset, length, nullptr);
  return 0;
}

void CachedFile::written(std::uint64_t offset, std::uint64_t length, const std::uint8_t* bytes) {
  const std::uint64_t end = offset + length;
  for (Window& w : windows_) {
    // If window 1 (from 65536) holds 34464 bytes, the file ends at 100000. Writing 10 bytes at
    // 110000 grows the window to 44474 with zeros, then copies the bytes to 44464.
    const std::uint64_t start = w.index * kWindow;
    // A window the file ended in grows with the file: a write past its end leaves zeros
    // between (in this window, or all of its rest when the write lies beyond it).
    if (w.bytes.size() < kWindow && end > start + w.bytes.size())
      w.bytes.resize(static_cast<std::size_t>(std::min(end - start, kWindow)), 0);
    if (end <= start || offset >= start + kWindow) continue;
    const std::uint64_t from = std::max(offset, start);
    const std::uint64_t to = std::min(end, start + kWindow);
    if (bytes == nullptr)
      std::memset(w.bytes.data() + (from - start), 0, static_cast<std::size_t>(to - from));
    else
      std::memcpy(w.bytes.data() + (from - start), bytes + (from - offset),
                  static_cast<std::size_t>(to - from));
  }
}

int CachedFile::truncate(std::uint64_t size) {
  // Dropped before the call, so the windows are right whether or not it succeeds.
  windows_.clear();
  return inner().truncate(size);
}

}  // namespace zentory::files
