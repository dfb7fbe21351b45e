// The key files' page cache: least recently used out, scans passing through a ring of
// their own, changed pages written back with their checksums, damage found on reading.

#include "platform/files/btree/page_cache.h"

#include <gtest/gtest.h>

#include <cstring>

#include "data/error_codes.h"
#include "sim_file_system.h"

namespace zentory::files::testing {
namespace {

constexpr std::uint32_t kPage = 4096;

class PageCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(fs_.open("K.K01", OpenMode::kCreate, &file_), 0);
    // Pages 1..200, each filled with its own number, written through a cache.
    btree::PageCache writer(file_.get(), "K.K01", kPage, 8);
    for (std::uint32_t n = 1; n <= 200; ++n) {
      btree::PageRef page;
      ASSERT_FALSE(writer.create(n, &page).failed());
      std::memset(page.data() + 16, static_cast<int>(n), kPage - 16);
    }
    ASSERT_FALSE(writer.flush().failed());
  }

  bool cached(btree::PageCache& cache, std::uint32_t n) {
    btree::PageRef page;
    return cache.fetch_if_cached(n, &page);
  }
  void fetch(btree::PageCache& cache, std::uint32_t n,
             btree::PageCache::Access access = btree::PageCache::Access::kRandom) {
    btree::PageRef page;
    ASSERT_FALSE(cache.fetch(n, &page, access).failed()) << "page " << n;
    EXPECT_EQ(page.data()[100], static_cast<std::uint8_t>(n));
  }

  SimFileSystem fs_;
  std::unique_ptr<FileHandle> file_;
};

TEST_F(PageCacheTest, LeastRecentlyUsedGoesFirst) {
  btree::PageCache cache(file_.get(), "K.K01", kPage, 8);
  for (std::uint32_t n = 1; n <= 8; ++n) fetch(cache, n);
  fetch(cache, 1);  // used again: now the newest
  fetch(cache, 9);  // room for it: page 2 goes
  EXPECT_TRUE(cached(cache, 1));
  EXPECT_FALSE(cached(cache, 2));
  for (std::uint32_t n = 3; n <= 9; ++n) EXPECT_TRUE(cached(cache, n)) << n;
}

TEST_F(PageCacheTest, ScansPassThroughARingAndLeaveHotPagesAlone) {
  btree::PageCache cache(file_.get(), "K.K01", kPage, 64);
  for (std::uint32_t n = 1; n <= 4; ++n) fetch(cache, n);
  for (std::uint32_t n = 10; n <= 200; ++n) fetch(cache, n, btree::PageCache::Access::kPassing);
  for (std::uint32_t n = 1; n <= 4; ++n) EXPECT_TRUE(cached(cache, n)) << n;
  int scanned_still_held = 0;
  for (std::uint32_t n = 10; n <= 200; ++n) scanned_still_held += cached(cache, n) ? 1 : 0;
  EXPECT_LE(scanned_still_held, 16);
  EXPECT_TRUE(cached(cache, 200));  // the newest of the scan
  // A page the scan passed that random access then wants becomes an ordinary page.
  fetch(cache, 199);
  for (std::uint32_t n = 20; n <= 60; ++n) fetch(cache, n, btree::PageCache::Access::kPassing);
  EXPECT_TRUE(cached(cache, 199));
}

TEST_F(PageCacheTest, ChangedPagesAreWrittenBackWhenEvicted) {
  {
    btree::PageCache cache(file_.get(), "K.K01", kPage, 8);
    btree::PageRef page;
    ASSERT_FALSE(cache.fetch(5, &page).failed());
    page.data()[100] = 0xEE;
    page.mark_dirty();
    page.reset();
    for (std::uint32_t n = 20; n < 40; ++n) fetch(cache, n);  // page 5 goes out
    EXPECT_FALSE(cached(cache, 5));
  }
  btree::PageCache fresh(file_.get(), "K.K01", kPage, 8);
  btree::PageRef page;
  ASSERT_FALSE(fresh.fetch(5, &page).failed()) << "its checksum was written with it";
  EXPECT_EQ(page.data()[100], 0xEE);
}

TEST_F(PageCacheTest, DamageIsFoundOnReading) {
  auto bytes = fs_.bytes("K.K01");
  bytes[7 * kPage + 2000] ^= 0x04;
  fs_.set_bytes("K.K01", bytes);
  ASSERT_EQ(fs_.open("K.K01", OpenMode::kReadOnly, &file_), 0);
  btree::PageCache cache(file_.get(), "K.K01", kPage, 8);
  btree::PageRef page;
  const Fault f = cache.fetch(7, &page);
  EXPECT_TRUE(f.is_fatal());
  EXPECT_EQ(f.code(), data::kKeyFileMustBeRebuilt);
  EXPECT_NE(f.where().find("page 7"), std::string::npos) << f.where();
  EXPECT_FALSE(cached(cache, 7));
  EXPECT_TRUE(cache.fetch(300, &page).is_fatal()) << "a page beyond the file";
  fetch(cache, 8);
}

}  // namespace
}  // namespace zentory::files::testing
