// The file handles that keep some of a file in memory (the side file's cached windows;
// the read-ahead window and the head of the data, notes and history files) against the
// file itself: whatever mix of reads going forward or back, writes across what they
// keep, writes that fail, room taken at the end and truncations, every read returns
// exactly the file's bytes.

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <ostream>
#include <random>
#include <vector>

#include "platform/files/cached_file.h"
#include "platform/files/read_ahead_file.h"
#include "sim_file_system.h"

namespace zentory::files::testing {
namespace {

struct Keeper {
  const char* name;
  std::unique_ptr<FileHandle> (*wrap)(std::unique_ptr<FileHandle>);
  std::uint64_t span;       // where the mix reads and writes
  std::uint64_t near;       // where most of it goes: around what the handle keeps
  std::size_t long_length;  // now and then a read or write this long
};
void PrintTo(const Keeper& keeper, std::ostream* out) {
  *out << keeper.name;
}

const Keeper kKeepers[] = {
    // Fewer windows than the file has.
    {"CachedWindows",
     [](std::unique_ptr<FileHandle> raw) -> std::unique_ptr<FileHandle> {
       return std::make_unique<CachedFile>(std::move(raw), 3);
     },
     5 * 64 * 1024, 5 * 64 * 1024, 150000},
    // Mostly in and around the head (the first 512 bytes).
    {"ReadAheadAndHead",
     [](std::unique_ptr<FileHandle> raw) -> std::unique_ptr<FileHandle> {
       return std::make_unique<ReadAheadFile>(std::move(raw));
     },
     200 * 1024, 1024, 6000},
};

class KeptBytesTest : public ::testing::TestWithParam<Keeper> {};

TEST_P(KeptBytesTest, ReadsAlwaysAgreeWithTheFile) {
  const Keeper& keeper = GetParam();
  SimFileSystem fs;
  std::unique_ptr<FileHandle> plain;
  ASSERT_EQ(fs.open("FILE", OpenMode::kCreate, &plain), 0);
  std::unique_ptr<FileHandle> raw;
  ASSERT_EQ(fs.open("FILE", OpenMode::kReadWrite, &raw), 0);
  const std::unique_ptr<FileHandle> kept = keeper.wrap(std::move(raw));
  std::mt19937_64 rng(11);
  std::uint64_t forward = 0;  // where a scan going forward reads next
  for (int step = 0; step < 6000; ++step) {
    const std::uint64_t at = rng() % 4 == 0 ? rng() % keeper.span : rng() % keeper.near;
    const std::size_t length = 1 + rng() % (rng() % 8 == 0 ? keeper.long_length : 64);
    switch (rng() % 12) {
      case 0:
      case 1:
      case 2: {
        std::vector<std::uint8_t> bytes(length);
        for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
        const bool fails = rng() % 6 == 0;
        if (fails) fs.fail_write(1, EIO);
        ASSERT_EQ(kept->write_at(at, bytes), fails ? EIO : 0) << "step " << step;
        break;
      }
      case 3:
        if (rng() % 15 == 0) {
          ASSERT_EQ(kept->truncate(rng() % 2 == 0 ? at % 600 : at), 0);
        } else if (rng() % 4 == 0) {
          // Room taken at the end reads as zeros, through what is kept as in the file.
          std::uint64_t size = 0;
          ASSERT_EQ(kept->size(&size), 0);
          ASSERT_EQ(kept->allocate(size, length), 0);
        }
        break;
      default: {
        // Half the reads walk forward through the file, as a scan does.
        const bool scan = rng() % 2 == 0;
        const std::uint64_t from = scan ? forward : at;
        std::vector<std::uint8_t> got(length, 0xAA), expected(length, 0xAA);
        std::size_t got_n = 0, expected_n = 0;
        ASSERT_EQ(kept->read_at(from, got, &got_n), 0);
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

INSTANTIATE_TEST_SUITE_P(Handles, KeptBytesTest, ::testing::ValuesIn(kKeepers),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zentory::files::testing
