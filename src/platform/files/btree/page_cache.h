// A bounded cache of one file's fixed-size pages, least recently used first out. Pages
// in use are pinned through PageRef and never evicted; a changed page is written back
// when it is evicted or flushed, with its checksum filled in (bytes 12..15 of every page).
// Pages a scan reads in passing (one leaf after the other) share a small ring of frames
// instead of filling the cache, so that reading a key from end to end neither pushes
// out the pages that random access keeps hot nor grows the memory used.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/files/fault.h"
#include "platform/files/file_system.h"

namespace zentory::files::btree {

inline constexpr std::uint32_t kPageChecksumOffset = 12;

class PageCache;

struct CachedPage {
  std::uint32_t number = 0;
  std::unique_ptr<std::uint8_t[]> bytes;
  bool dirty = false;
  std::uint32_t pins = 0;
  bool listed = false;   // in the least recently used list
  bool passing = false;  // read by a scan, not yet wanted otherwise
  CachedPage* older = nullptr;
  CachedPage* newer = nullptr;
};

class PageRef {
 public:
  PageRef() = default;
  PageRef(PageCache* cache, CachedPage* page);
  PageRef(PageRef&& other) noexcept;
  PageRef& operator=(PageRef&& other) noexcept;
  PageRef(const PageRef&) = delete;
  PageRef& operator=(const PageRef&) = delete;
  ~PageRef();

  std::uint8_t* data() const { return page_->bytes.get(); }
  std::uint32_t number() const { return page_->number; }
  void mark_dirty() { page_->dirty = true; }
  explicit operator bool() const { return page_ != nullptr; }
  void reset();

 private:
  PageCache* cache_ = nullptr;
  CachedPage* page_ = nullptr;
};

// The checksum of a page: crc32 of the page with bytes 12..15 left out.
std::uint32_t page_checksum(const std::uint8_t* page, std::uint32_t page_size);

class PageCache {
 public:
  // `validate` checks a page just read from the file (after its checksum) and says
  // what is wrong with it, or returns an empty text.
  using Validator = std::function<std::string(const std::uint8_t* page, std::uint32_t number)>;

  PageCache(FileHandle* file, std::string path, std::uint32_t page_size, std::size_t capacity);
  ~PageCache();
  PageCache(const PageCache&) = delete;
  PageCache& operator=(const PageCache&) = delete;

  void set_validator(Validator validate) { validate_ = std::move(validate); }
  // Runs once before the first page is written back (marks the file as being changed).
  void set_before_first_write(std::function<Fault()> hook) { before_write_ = std::move(hook); }

  enum class Access : std::uint8_t {
    kRandom,   // found by descending: likely wanted again
    kPassing,  // reached by a scan stepping from page to page
  };
  // The page, read and checked when it is not cached. Damage is fatal.
  Fault fetch(std::uint32_t number, PageRef* out, Access access = Access::kRandom);
  // The page when it is cached (no read, no change to its place in the order).
  bool fetch_if_cached(std::uint32_t number, PageRef* out);
  // A page of zeros that is not read from the file (a page just allocated), dirty.
  Fault create(std::uint32_t number, PageRef* out);
  // Writes every changed page back.
  Fault flush();
  std::size_t capacity() const { return capacity_; }
  void set_capacity(std::size_t capacity);
  std::uint32_t page_size() const { return page_size_; }
  const std::string& path() const { return path_; }

 private:
  friend class PageRef;
  void unpin(CachedPage* page);
  void touch(CachedPage* page);
  void unlink(CachedPage* page);
  Fault make_room();
  Fault evict(CachedPage* victim);
  CachedPage* oldest_passing();
  Fault write_back(CachedPage* page);
  Fault obtain(std::uint32_t number, CachedPage** out);
  bool trusted(std::uint32_t number) const { return number < trusted_.size() && trusted_[number]; }
  void trust(std::uint32_t number);

  FileHandle* file_;
  std::string path_;
  std::uint32_t page_size_;
  std::size_t capacity_;
  Validator validate_;
  std::function<Fault()> before_write_;
  bool written_ = false;
  // Pages read and checked, or written, in this session: read again, their checksum
  // need not be worked out again (they come back from the system's cache as written).
  std::vector<bool> trusted_;
  // Which frame holds page n, by page number: the numbers are those of pages in the
  // file (checked before they are followed), so a table is small and its look-up, made
  // at every step down a tree, costs no hashing.
  class Index {
   public:
    CachedPage* find(std::uint32_t n) const { return n < frames_.size() ? frames_[n] : nullptr; }
    void set(std::uint32_t n, CachedPage* page) {
      if (n >= frames_.size()) frames_.resize(std::max<std::size_t>(n + 1, 2 * frames_.size()));
      if (frames_[n] == nullptr) ++count_;
      frames_[n] = page;
    }
    void erase(std::uint32_t n) {
      if (n < frames_.size() && frames_[n] != nullptr) {
        frames_[n] = nullptr;
        --count_;
      }
    }
    std::size_t size() const { return count_; }
    const std::vector<CachedPage*>& frames() const { return frames_; }  // null: not held

   private:
    std::vector<CachedPage*> frames_;
    std::size_t count_ = 0;
  };
  Index index_;
  std::vector<std::unique_ptr<CachedPage>> pool_;  // every page frame owned here
  std::vector<CachedPage*> spare_;                 // frames not holding a page
  CachedPage* oldest_ = nullptr;
  CachedPage* newest_ = nullptr;
  std::deque<std::uint32_t> passing_order_;  // pages read by scans, oldest first
  std::size_t passing_count_ = 0;
};

}  // namespace zentory::files::btree
