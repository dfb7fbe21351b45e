/*
 * Shows a file system in which changes stay in memory and the files beneath are opened read-only.
 * Each open file is an UnwrittenFile over a Content, which lays written pages over the base file's
 * bytes. With new files held in memory, names_ ties a path to its Content, and a null entry marks
 * a name removed or renamed away; a path without an entry is looked up in the base. With new files
 * refused, names_ is not filled, so every open starts afresh from the base file.
 */
#include "tools/unwritten_file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace zentory::tools {
namespace {

// The unit of copying: the first write to a page copies it whole, later ones change the copy.
constexpr std::size_t kPage = 4096;

}  // namespace

// A file read from its base handle (none for one the view made), with the bytes written
// since held in copied pages. Bytes beyond what the base file holds (grown by writes, or
// cut off by a truncate) read as zeros until written.
struct UnwrittenFileSystem::Content {
  Content(std::unique_ptr<files::FileHandle> file, std::uint64_t length)
      : base(std::move(file)), size(length), base_limit(length) {}

  // The base file's bytes at `at`, zeros where it holds none.
  int read_base(std::uint64_t at, std::span<std::uint8_t> out) {
    // Stays 0 when the base has nothing here, so the fill covers all of `out`; it also fills up a
    // short read. With 5000 base bytes, a page read at 4096 gets 904 of them and 3192 zeros.
    std::size_t read = 0;
    if (base && at < base_limit) {
      const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), base_limit - at));
      if (const int e = base->read_at(at, out.first(n), &read); e != 0) return e;
    }
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(read), out.end(), 0);
    return 0;
  }

  // Gives the copy of a page, making it from the base on the first write. The pointer stays good
  // while other pages are added, since an unordered_map does not move its elements.
  int page_for_writing(std::uint64_t page, std::vector<std::uint8_t>** out) {
    auto [it, fresh] = pages.try_emplace(page);
    if (fresh) {
      it->second.assign(kPage, 0);
      if (const int e = read_base(page * kPage, it->second); e != 0) {
        // Left in place, the page of zeros would hide the base file's bytes from later reads.
        pages.erase(it);
        return e;
      }
    }
    *out = &it->second;
    return 0;
  }

  std::unique_ptr<files::FileHandle> base;
  // By page number (offset / kPage); each copy is kPage bytes long, even at the end of the file.
  std::unordered_map<std::uint64_t, std::vector<std::uint8_t>> pages;
  std::uint64_t size;        // the size the file has as seen through the view
  std::uint64_t base_limit;  // how much of the base file still shows through
};

namespace {

using Content = UnwrittenFileSystem::Content;

class UnwrittenFile final : public files::FileHandle {
 public:
  explicit UnwrittenFile(std::shared_ptr<Content> content) : c_(std::move(content)) {}

  int read_at(std::uint64_t offset, std::span<std::uint8_t> out, std::size_t* got) override {
    *got = 0;
    // Reading at or past the end succeeds with no bytes, and the subtraction below cannot wrap.
    if (offset >= c_->size) return 0;
    const auto wanted =
        static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), c_->size - offset));
    std::size_t done = 0;
    while (done < wanted) {
      const std::uint64_t at = offset + done;
      const auto in_page = static_cast<std::size_t>(at % kPage);
      // Each piece ends at a page boundary, because one page may be copied and the next not. Ten
      // bytes at offset 4090 are read as 6 from page 0 and 4 from page 1.
      const std::size_t n = std::min(wanted - done, kPage - in_page);
      if (const auto it = c_->pages.find(at / kPage); it != c_->pages.end()) {
        std::memcpy(out.data() + done, it->second.data() + in_page, n);
      } else if (const int e = c_->read_base(at, out.subspan(done, n)); e != 0) {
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
      if (const int e = c_->page_for_writing(at / kPage, &page); e != 0) return e;
      std::memcpy(page->data() + in_page, bytes.data() + done, n);
      done += n;
    }
    // Grown only once every piece is in. If a later page fails, earlier pieces stay written but
    // the size does not change.
    c_->size = std::max(c_->size, offset + bytes.size());
    return 0;
  }

  // The written pages exist only in memory, so there is nothing to flush.
  int sync() override { return 0; }

  int truncate(std::uint64_t size) override {
    c_->size = size;
    // The limit only ever shrinks. When a file of 10000 bytes is cut to 3000 and grows again, the
    // base's old bytes past 3000 must not come back.
    c_->base_limit = std::min(c_->base_limit, size);
    for (auto it = c_->pages.begin(); it != c_->pages.end();) {
      const std::uint64_t start = it->first * kPage;
      if (start >= size) {
        it = c_->pages.erase(it);
        continue;
      }
      // The page holding the new end keeps its start and loses its tail: cut to 5000, page 1 is
      // zeroed from index 904. Otherwise the old bytes would show again once the file grew.
      if (start + kPage > size)
        std::fill(it->second.begin() + static_cast<std::ptrdiff_t>(size - start), it->second.end(),
                  0);
      ++it;
    }
    return 0;
  }

  int size(std::uint64_t* out) override {
    *out = c_->size;
    return 0;
  }

  // A file the view made is no one else's to lock.
  int lock_exclusive() override { return c_->base ? c_->base->lock_exclusive() : 0; }

 private:
  // Shared with names_ and other handles on the same file, so an open handle keeps working after
  // its name is removed or given to another file.
  std::shared_ptr<Content> c_;
};

bool makes_new(files::OpenMode mode) {
  return mode == files::OpenMode::kCreateNew || mode == files::OpenMode::kCreateNewForUser;
}

}  // namespace

UnwrittenFileSystem::~UnwrittenFileSystem() = default;

// The base is opened read-only whatever mode the caller asked for; *out is set only on success.
int UnwrittenFileSystem::open_base(const std::string& path, std::shared_ptr<Content>* out) {
  std::unique_ptr<files::FileHandle> base;
  if (const int e = base_.open(path, files::OpenMode::kReadOnly, &base); e != 0) return e;
  std::uint64_t size = 0;
  if (const int e = base->size(&size); e != 0) return e;
  *out = std::make_shared<Content>(std::move(base), size);
  return 0;
}

int UnwrittenFileSystem::open(const std::string& path, files::OpenMode mode,
                              std::unique_ptr<files::FileHandle>* out) {
  std::shared_ptr<Content> content;
  if (new_files_ == NewFiles::kRefused) {
    // A file made new would first take the name from whatever holds it.
    if (makes_new(mode)) return EROFS;
    if (const int e = open_base(path, &content); e != 0) return e;
    *out = std::make_unique<UnwrittenFile>(std::move(content));
    return 0;
  }
  const auto it = names_.find(path);
  if (makes_new(mode)) {
    // Starts empty and takes over the name below; handles already open keep the Content they had.
    content = std::make_shared<Content>(nullptr, 0);
  } else if (it != names_.end() && it->second) {
    content = it->second;
  } else if (it != names_.end()) {  // removed through the view
    // The base may still hold the file, so it must not be asked: only kCreate brings the name
    // back, and then empty.
    if (mode != files::OpenMode::kCreate) return ENOENT;
    content = std::make_shared<Content>(nullptr, 0);
  } else if (const int e = open_base(path, &content);
             e == ENOENT && mode == files::OpenMode::kCreate) {
    content = std::make_shared<Content>(nullptr, 0);
  } else if (e != 0) {
    return e;
  }
  // Remembered so that the next open of this path finds the bytes written through this one, even
  // after the handle is gone.
  names_[path] = content;
  *out = std::make_unique<UnwrittenFile>(std::move(content));
  return 0;
}

int UnwrittenFileSystem::rename(const std::string& from, const std::string& to) {
  if (new_files_ == NewFiles::kRefused) return EROFS;
  std::shared_ptr<Content> content;
  if (const auto it = names_.find(from); it != names_.end()) {
    if (!it->second) return ENOENT;
    content = it->second;
  } else if (const int e = open_base(from, &content); e != 0) {
    // A file not yet opened through the view is opened here, so that its bytes can be read under
    // the new name.
    return e;
  }
  // Emptying `from` before filling `to` lets a file renamed to its own name keep its content.
  names_[from] = nullptr;
  names_[to] = std::move(content);
  return 0;
}

int UnwrittenFileSystem::remove(const std::string& path) {
  if (new_files_ == NewFiles::kRefused) return EROFS;
  // A name that is absent or already removed returns its error here and gets no entry.
  if (const int e = exists(path); e != 0) return e;
  names_[path] = nullptr;
  return 0;
}

int UnwrittenFileSystem::exists(const std::string& path) {
  if (new_files_ == NewFiles::kInMemory) {
    // The view's entry outranks the base, which still has files removed here and lacks those made
    // here.
    if (const auto it = names_.find(path); it != names_.end()) return it->second ? 0 : ENOENT;
  }
  return base_.exists(path);
}

}  // namespace zentory::tools
