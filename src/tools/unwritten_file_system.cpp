#include "tools/unwritten_file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace zentory::tools {
namespace {

// A file read from its base handle, with the bytes written since held in copied pages.
// Bytes beyond what the base file holds (grown by writes, or cut off by a truncate)
// read as zeros until written.
class UnwrittenFile final : public files::FileHandle {
 public:
  UnwrittenFile(std::unique_ptr<files::FileHandle> base, std::uint64_t size)
      : base_(std::move(base)), size_(size), base_limit_(size) {}

  int read_at(std::uint64_t offset, std::span<std::uint8_t> out, std::size_t* got) override {
    *got = 0;
    if (offset >= size_) return 0;
    const auto wanted =
        static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), size_ - offset));
    std::size_t done = 0;
    while (done < wanted) {
      const std::uint64_t at = offset + done;
      const auto in_page = static_cast<std::size_t>(at % kPage);
      const std::size_t n = std::min(wanted - done, kPage - in_page);
      if (const auto it = pages_.find(at / kPage); it != pages_.end()) {
        std::memcpy(out.data() + done, it->second.data() + in_page, n);
      } else if (const int e = read_base(at, out.subspan(done, n)); e != 0) {
        return e;
      }
      done += n;
    }
    *got = done;
    return 0;
  }

  int write_at(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const std::uint64_t at = offset + done;
      const auto in_page = static_cast<std::size_t>(at % kPage);
      const std::size_t n = std::min(bytes.size() - done, kPage - in_page);
      std::vector<std::uint8_t>* page = nullptr;
      if (const int e = page_for_writing(at / kPage, &page); e != 0) return e;
      std::memcpy(page->data() + in_page, bytes.data() + done, n);
      done += n;
    }
    size_ = std::max(size_, offset + bytes.size());
    return 0;
  }

  int sync() override { return 0; }

  int truncate(std::uint64_t size) override {
    size_ = size;
    base_limit_ = std::min(base_limit_, size);
    for (auto it = pages_.begin(); it != pages_.end();) {
      const std::uint64_t start = it->first * kPage;
      if (start >= size) {
        it = pages_.erase(it);
        continue;
      }
      if (start + kPage > size)
        std::fill(it->second.begin() + static_cast<std::ptrdiff_t>(size - start), it->second.end(),
                  0);
      ++it;
    }
    return 0;
  }

  int size(std::uint64_t* out) override {
    *out = size_;
    return 0;
  }

  int lock_exclusive() override { return base_->lock_exclusive(); }

 private:
  static constexpr std::size_t kPage = 4096;

  // The base file's bytes at `at`, zeros where it holds none.
  int read_base(std::uint64_t at, std::span<std::uint8_t> out) {
    std::size_t read = 0;
    if (at < base_limit_) {
      const auto n =
          static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), base_limit_ - at));
      if (const int e = base_->read_at(at, out.first(n), &read); e != 0) return e;
    }
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(read), out.end(), 0);
    return 0;
  }

  int page_for_writing(std::uint64_t page, std::vector<std::uint8_t>** out) {
    auto [it, fresh] = pages_.try_emplace(page);
    if (fresh) {
      it->second.assign(kPage, 0);
      if (const int e = read_base(page * kPage, it->second); e != 0) {
        pages_.erase(it);
        return e;
      }
    }
    *out = &it->second;
    return 0;
  }

  std::unique_ptr<files::FileHandle> base_;
  std::unordered_map<std::uint64_t, std::vector<std::uint8_t>> pages_;
  std::uint64_t size_;        // the size the file has as seen through the view
  std::uint64_t base_limit_;  // how much of the base file still shows through
};

}  // namespace

int UnwrittenFileSystem::open(const std::string& path, files::OpenMode mode,
                              std::unique_ptr<files::FileHandle>* out) {
  // A file made new would first take the name from whatever holds it.
  if (mode == files::OpenMode::kCreateNew || mode == files::OpenMode::kCreateNewForUser)
    return EROFS;
  std::unique_ptr<files::FileHandle> base;
  if (const int e = base_.open(path, files::OpenMode::kReadOnly, &base); e != 0) return e;
  std::uint64_t size = 0;
  if (const int e = base->size(&size); e != 0) return e;
  *out = std::make_unique<UnwrittenFile>(std::move(base), size);
  return 0;
}

int UnwrittenFileSystem::rename(const std::string&, const std::string&) {
  return EROFS;
}
int UnwrittenFileSystem::remove(const std::string&) {
  return EROFS;
}

}  // namespace zentory::tools
