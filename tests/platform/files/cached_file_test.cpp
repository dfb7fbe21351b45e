// The cached file handle against the file itself: whatever mix of reads and writes (in
// any order, across windows, growing the file, room taken at its end, cut by a truncation), every
// read returns exactly the file's bytes, with no more windows kept than allowed.

#include "platform/files/cached_file.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "sim_file_system.h"

namespace zentory::files::testing {
namespace {

TEST(CachedFileTest, ReadsAlwaysAgreeWithTheFile) {
  SimFileSystem fs;
  std::unique_ptr<FileHandle> plain;
  ASSERT_EQ(fs.open("SIDE", OpenMode::kCreate, &plain), 0);
  std::unique_ptr<FileHandle> raw;
  ASSERT_EQ(fs.open("SIDE", OpenMode::kReadWrite, &raw), 0);
  CachedFile cached(std::move(raw), 3);  // fewer windows than the file has
  std::mt19937_64 rng(7);
  constexpr std::uint64_t kSpan = 5 * 64 * 1024;
  for (int step = 0; step < 4000; ++step) {
    const std::uint64_t at = rng() % kSpan;
    const std::size_t length = 1 + rng() % (rng() % 8 == 0 ? 150000 : 40);
    switch (rng() % 10) {
      case 0:
      case 1:
      case 2: {
        std::vector<std::uint8_t> bytes(length);
        for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
        ASSERT_EQ(cached.write_at(at, bytes), 0);
        break;
      }
      case 3:
        if (rng() % 20 == 0) {
          ASSERT_EQ(cached.truncate(at), 0);
        } else if (rng() % 4 == 0) {
          // Room taken at the end reads as zeros, through the windows as in the file.
          std::uint64_t size = 0;
          ASSERT_EQ(cached.size(&size), 0);
          ASSERT_EQ(cached.allocate(size, length), 0);
        }
        break;
      default: {
        std::vector<std::uint8_t> got(length, 0xAA), expected(length, 0xAA);
        std::size_t got_n = 0, expected_n = 0;
        ASSERT_EQ(cached.read_at(at, got, &got_n), 0);
        ASSERT_EQ(plain->read_at(at, expected, &expected_n), 0);
        ASSERT_EQ(got_n, expected_n) << "step " << step << " at " << at;
        got.resize(got_n);
        expected.resize(expected_n);
        ASSERT_EQ(got, expected) << "step " << step << " at " << at;
      }
    }
  }
}

}  // namespace
}  // namespace zentory::files::testing
