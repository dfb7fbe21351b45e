// The read-ahead handle against the file itself: whatever mix of reads going forward or
// back, writes across the kept head and the read-ahead window, writes that fail, room
// taken at the end and truncations, every read returns exactly the file's bytes.

#include "platform/files/read_ahead_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <random>
#include <vector>

#include "sim_file_system.h"

namespace zentory::files::testing {
namespace {

TEST(ReadAheadFileTest, ReadsAlwaysAgreeWithTheFile) {
  SimFileSystem fs;
  std::unique_ptr<FileHandle> plain;
  ASSERT_EQ(fs.open("DATA", OpenMode::kCreate, &plain), 0);
  std::unique_ptr<FileHandle> raw;
  ASSERT_EQ(fs.open("DATA", OpenMode::kReadWrite, &raw), 0);
  ReadAheadFile ahead(std::move(raw));
  std::mt19937_64 rng(11);
  std::uint64_t forward = 0;  // where a scan going forward reads next
  for (int step = 0; step < 6000; ++step) {
    // Mostly in and around the head (the first 512 bytes), sometimes further.
    const std::uint64_t at = rng() % 4 == 0 ? rng() % (200 * 1024) : rng() % 1024;
    const std::size_t length = 1 + rng() % (rng() % 8 == 0 ? 6000 : 64);
    switch (rng() % 12) {
      case 0:
      case 1:
      case 2: {
        std::vector<std::uint8_t> bytes(length);
        for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
        const bool fails = rng() % 6 == 0;
        if (fails) fs.fail_write(1, EIO);
        ASSERT_EQ(ahead.write_at(at, bytes), fails ? EIO : 0) << "step " << step;
        break;
      }
      case 3:
        if (rng() % 15 == 0) {
          ASSERT_EQ(ahead.truncate(rng() % 2 == 0 ? at % 600 : at), 0);
        } else if (rng() % 4 == 0) {
          std::uint64_t size = 0;
          ASSERT_EQ(ahead.size(&size), 0);
          ASSERT_EQ(ahead.allocate(size, length), 0);
        }
        break;
      default: {
        // Half the reads walk forward through the file, as a scan does.
        const bool scan = rng() % 2 == 0;
        const std::uint64_t from = scan ? forward : at;
        std::vector<std::uint8_t> got(length, 0xAA), expected(length, 0xAA);
        std::size_t got_n = 0, expected_n = 0;
        ASSERT_EQ(ahead.read_at(from, got, &got_n), 0);
        ASSERT_EQ(plain->read_at(from, expected, &expected_n), 0);
        ASSERT_EQ(got_n, expected_n) << "step " << step << " at " << from;
        got.resize(got_n);
        expected.resize(expected_n);
        ASSERT_EQ(got, expected) << "step " << step << " at " << from;
        forward = scan && got_n > 0 ? from + got_n : rng() % 2048;
      }
    }
  }
}

}  // namespace
}  // namespace zentory::files::testing
