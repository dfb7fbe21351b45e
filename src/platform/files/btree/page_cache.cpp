/*
 * Keeps pages of a file in reusable frames, found by page number and ordered by last use. fetch
 * answers from the index, or takes a frame through obtain, which evicts the oldest unpinned pages
 * when the cache is full, then reads, checks and pins the page. Changed pages reach the file
 * through write_back, on eviction or flush. A PageRef holds the pin that keeps its frame from
 * being reused, so it must not outlive the cache.
 */
#include "platform/files/btree/page_cache.h"

#include <algorithm>
#include <cstring>

#include "data/error_codes.h"
#include "platform/files/bytes.h"

namespace zentory::files::btree {

PageRef::PageRef(PageCache* cache, CachedPage* page) : cache_(cache), page_(page) {
  ++page_->pins;
}
// The pin passes over with the pointers; emptying the source keeps its destructor from dropping
// that pin a second time.
PageRef::PageRef(PageRef&& other) noexcept : cache_(other.cache_), page_(other.page_) {
  other.cache_ = nullptr;
  other.page_ = nullptr;
}
PageRef& PageRef::operator=(PageRef&& other) noexcept {
  if (this != &other) {
    reset();
    cache_ = other.cache_;
    page_ = other.page_;
    other.cache_ = nullptr;
    other.page_ = nullptr;
  }
  return *this;
}
PageRef::~PageRef() {
  reset();
}
void PageRef::reset() {
  if (page_ != nullptr) cache_->unpin(page_);
  cache_ = nullptr;
  page_ = nullptr;
}

std::uint32_t page_checksum(const std::uint8_t* page, std::uint32_t page_size) {
  const std::uint32_t crc = crc_of({page, kPageChecksumOffset});
  return crc_of({page + kPageChecksumOffset + 4, page_size - kPageChecksumOffset - 4}, crc);
}

PageCache::PageCache(FileHandle* file, std::string path, std::uint32_t page_size,
                     std::size_t capacity)
    : file_(file),
      path_(std::move(path)),
      page_size_(page_size),
      capacity_(std::max<std::size_t>(capacity, 8)) {}

PageCache::~PageCache() = default;

void PageCache::unpin(CachedPage* page) {
  --page->pins;
}

void PageCache::unlink(CachedPage* page) {
  // A page outside the list has null neighbours; going on would set oldest_ and newest_ to null
  // and lose the whole list.
  if (!page->listed) return;
  page->listed = false;
  if (page->older != nullptr)
    page->older->newer = page->newer;
  else
    oldest_ = page->newer;
  if (page->newer != nullptr)
    page->newer->older = page->older;
  else
    newest_ = page->older;
  page->older = page->newer = nullptr;
}

void PageCache::touch(CachedPage* page) {
  if (newest_ == page) return;
  unlink(page);
  page->older = newest_;
  page->newer = nullptr;
  if (newest_ != nullptr) newest_->newer = page;
  newest_ = page;
  if (oldest_ == nullptr) oldest_ = page;
  page->listed = true;
}

void PageCache::trust(std::uint32_t number) {
  if (number >= trusted_.size())
    trusted_.resize(std::max<std::size_t>(number + 1, trusted_.size() * 2), false);
  trusted_[number] = true;
}

Fault PageCache::write_back(CachedPage* page) {
  // written_ is set only once the hook has succeeded, so a failed hook stops this write and runs
  // again at the next one.
  if (!written_ && before_write_) {
    if (Fault f = before_write_(); f.failed()) return f;
  }
  written_ = true;
  std::uint8_t* bytes = page->bytes.get();
  store_u32(bytes + kPageChecksumOffset, page_checksum(bytes, page_size_));
  if (const int e = file_->write_at(static_cast<std::uint64_t>(page->number) * page_size_,
                                    {bytes, page_size_});
      e != 0)
    return Fault::fatal_errno(e, path_ + " page " + std::to_string(page->number));
  page->dirty = false;
  trust(page->number);
  return {};
}

Fault PageCache::evict(CachedPage* victim) {
  // The write comes first: if it fails, the victim stays indexed, listed and dirty, so its changes
  // are not lost.
  if (victim->dirty) {
    if (Fault f = write_back(victim); f.failed()) return f;
  }
  unlink(victim);
  index_.erase(victim->number);
  if (victim->passing) {
    victim->passing = false;
    --passing_count_;
  }
  // Frames beyond the capacity (left from a larger cache) give their memory back.
  if (index_.size() + spare_.size() >= capacity_) victim->bytes.reset();
  // With capacity 8, no spares and 8 pages held, the erase leaves 7 and the buffer stays for
  // reuse; with 10 held, 9 remain and the buffer is freed.
  spare_.push_back(victim);
  return {};
}

Fault PageCache::make_room() {
  while (index_.size() >= capacity_) {
    CachedPage* victim = oldest_;
    while (victim != nullptr && victim->pins > 0) victim = victim->newer;
    if (victim == nullptr) return {};  // all pinned: grow for now
    if (Fault f = evict(victim); f.failed()) return f;
  }
  return {};
}

// The oldest page still held for a scan and free to go, or null.
CachedPage* PageCache::oldest_passing() {
  // The number of tries is fixed before the loop, so pinned pages put back at the end do not keep
  // it going for ever. Numbers of pages since evicted or wanted by random access are dropped on
  // the way.
  for (std::size_t tries = passing_order_.size(); tries > 0; --tries) {
    const std::uint32_t number = passing_order_.front();
    passing_order_.pop_front();
    CachedPage* page = index_.find(number);
    if (page == nullptr || !page->passing) continue;
    if (page->pins == 0) return page;
    passing_order_.push_back(number);
  }
  return nullptr;
}

Fault PageCache::obtain(std::uint32_t number, CachedPage** out) {
  if (Fault f = make_room(); f.failed()) return f;
  CachedPage* page;
  if (!spare_.empty()) {
    page = spare_.back();
    spare_.pop_back();
    if (!page->bytes) page->bytes = std::make_unique<std::uint8_t[]>(page_size_);
  } else {
    pool_.push_back(std::make_unique<CachedPage>());
    page = pool_.back().get();
    page->bytes = std::make_unique<std::uint8_t[]>(page_size_);
  }
  page->number = number;
  page->dirty = false;
  page->pins = 0;
  page->passing = false;
  index_.set(number, page);
  touch(page);
  *out = page;
  return {};
}

Fault PageCache::fetch(std::uint32_t number, PageRef* out, Access access) {
  constexpr std::size_t kPassingRing = 16;
  if (CachedPage* hit = index_.find(number); hit != nullptr) {
    if (access == Access::kRandom && hit->passing) {
      hit->passing = false;  // wanted again: an ordinary page now
      --passing_count_;
    }
    touch(hit);
    *out = PageRef(this, hit);
    return {};
  }
  // From 16 passing pages on, the scan gives up its own oldest unpinned page, whose frame goes to
  // spare_ for obtain to take. If all of them are pinned, the ring grows for now.
  if (access == Access::kPassing && passing_count_ >= kPassingRing) {
    if (CachedPage* victim = oldest_passing(); victim != nullptr) {
      if (Fault f = evict(victim); f.failed()) return f;
    }
  }
  CachedPage* page = nullptr;
  if (Fault f = obtain(number, &page); f.failed()) return f;
  if (access == Access::kPassing) {
    page->passing = true;
    ++passing_count_;
    passing_order_.push_back(number);
    // Numbers of pages that make_room evicted or that became ordinary linger in the queue; with 16
    // pages passing, it is swept once it exceeds 80 numbers.
    if (passing_order_.size() > 4 * kPassingRing + passing_count_) {
      // Drop the numbers of pages no longer held for a scan.
      std::deque<std::uint32_t> still;
      for (const std::uint32_t n : passing_order_) {
        const CachedPage* held = index_.find(n);
        if (held != nullptr && held->passing) still.push_back(n);
      }
      passing_order_.swap(still);
    }
  }
  const std::string where = path_ + " page " + std::to_string(number);
  std::size_t got = 0;
  const int e = file_->read_at(static_cast<std::uint64_t>(number) * page_size_,
                               {page->bytes.get(), page_size_}, &got);
  std::string problem;
  // A short read counts as a page past the end. A trusted page skips the checksum, but the
  // validator, when set, still runs at each read from the file.
  if (e != 0) {
    problem = "unreadable";
  } else if (got < page_size_) {
    problem = "beyond the end of the file";
  } else if (!trusted(number) && load_u32(page->bytes.get() + kPageChecksumOffset) !=
                                     page_checksum(page->bytes.get(), page_size_)) {
    problem = "checksum does not match";
  } else if (validate_) {
    problem = validate_(page->bytes.get(), number);
  }
  if (!problem.empty()) {
    if (page->passing) {
      page->passing = false;
      --passing_count_;
    }
    // The frame must leave both the list and the index, or a later fetch would find the rejected
    // page there and return it unchecked.
    unlink(page);
    index_.erase(number);
    spare_.push_back(page);
    if (e != 0) return Fault::fatal_errno(e, where);
    return Fault::fatal(data::kKeyFileMustBeRebuilt, where + ": " + problem);
  }
  trust(number);
  *out = PageRef(this, page);
  return {};
}

bool PageCache::fetch_if_cached(std::uint32_t number, PageRef* out) {
  CachedPage* page = index_.find(number);
  if (page == nullptr) return false;
  // A hit counts as a use and moves to the newest end, but unlike in fetch a passing page keeps
  // its mark.
  touch(page);
  *out = PageRef(this, page);
  return true;
}

Fault PageCache::create(std::uint32_t number, PageRef* out) {
  CachedPage* page = nullptr;
  // Reusing a held frame keeps one frame per page number; references already pointing at it see
  // the zeros too.
  if (CachedPage* held = index_.find(number); held != nullptr) {
    page = held;
    touch(page);
  } else if (Fault f = obtain(number, &page); f.failed()) {
    return f;
  }
  std::memset(page->bytes.get(), 0, page_size_);
  page->dirty = true;
  *out = PageRef(this, page);
  return {};
}

// Pinned pages are written as well, and pages stay cached afterwards. The first failure ends the
// pass: pages already written are clean, the rest stay dirty. No sync is asked for after the
// writes.
Fault PageCache::flush() {
  std::vector<CachedPage*> dirty;
  for (CachedPage* page : index_.frames())
    if (page != nullptr && page->dirty) dirty.push_back(page);
  std::sort(dirty.begin(), dirty.end(),
            [](const CachedPage* a, const CachedPage* b) { return a->number < b->number; });
  for (CachedPage* page : dirty) {
    if (Fault f = write_back(page); f.failed()) return f;
  }
  return {};
}

// Evicts nothing itself: a smaller limit takes effect when obtain next makes room. A request below
// 8 becomes 8.
void PageCache::set_capacity(std::size_t capacity) {
  capacity_ = std::max<std::size_t>(capacity, 8);
}

}  // namespace zentory::files::btree
