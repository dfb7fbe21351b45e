// The sorter behind a key rebuild: every entry comes out once, in byte order, whatever
// the entry's length (the short ones are sorted as words, the long ones as bytes) and
// whether the runs stay in memory or are merged from the scratch file.

#include "platform/files/btree/entry_sorter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "sim_file_system.h"

namespace zentory::files {
namespace {

using testing::SimFileSystem;
using Entry = std::vector<std::uint8_t>;

std::vector<Entry> sorted_by(SimFileSystem& fs, std::uint32_t length, std::size_t budget,
                             const std::vector<Entry>& in) {
  btree::EntrySorter sorter(fs, "/sort.tmp", length, budget);
  for (const Entry& e : in) EXPECT_FALSE(sorter.add(e.data()).failed());
  std::vector<Entry> out;
  EXPECT_FALSE(sorter
                   .finish([&](const std::uint8_t* e) {
                     out.emplace_back(e, e + length);
                     return Fault{};
                   })
                   .failed());
  return out;
}

TEST(EntrySorterTest, HandsEveryEntryBackInByteOrder) {
  // Lengths on both sides of each word boundary and of the longest word-sorted entry;
  // few distinct bytes, so that long shared beginnings and repeats are common, with
  // bytes above 0x7F, which must not sort as negative numbers.
  for (const std::uint32_t length : {1u, 4u, 6u, 7u, 8u, 9u, 16u, 17u, 34u, 48u, 49u, 64u}) {
    for (const std::size_t budget : {std::size_t{0}, std::size_t{64} << 20}) {
      SCOPED_TRACE("length " + std::to_string(length) + " budget " + std::to_string(budget));
      std::mt19937 rng(length);
      std::vector<Entry> in(5000, Entry(length));
      for (Entry& e : in)
        for (std::uint8_t& b : e) b = static_cast<std::uint8_t>(rng() % 3 == 0 ? 0xFE : rng() % 4);
      SimFileSystem fs;
      std::vector<Entry> out = sorted_by(fs, length, budget, in);
      std::sort(in.begin(), in.end());
      EXPECT_EQ(out, in);
    }
  }
}

// Key entries as a rebuild makes them: a value, then the record number, rising as the
// data file is read. Few values are grouped rather than compared; many are compared.
TEST(EntrySorterTest, EntriesEndingInRisingNumbersSortByValueThenNumber) {
  for (const std::uint32_t length : {5u, 8u, 12u, 34u, 48u}) {
    for (const std::uint32_t values : {1u, 40u, 5000u}) {
      for (const std::size_t budget : {std::size_t{0}, std::size_t{64} << 20}) {
        SCOPED_TRACE("length " + std::to_string(length) + " values " + std::to_string(values) +
                     " budget " + std::to_string(budget));
        std::mt19937 rng(length + values);
        std::vector<Entry> in(5000, Entry(length));
        for (std::uint32_t n = 0; n < in.size(); ++n) {
          const std::uint32_t value = rng() % values;
          for (std::uint32_t b = 0; b + 4 < length; ++b)
            in[n][b] = static_cast<std::uint8_t>(b + 1 == length - 4 ? value : value >> 8 | 0x80);
          const std::uint32_t number = 3 * n + 0x7FFFFF00u;  // bytes above 0x7F too
          for (int b = 0; b < 4; ++b)
            in[n][length - 4 + b] = static_cast<std::uint8_t>(number >> (24 - 8 * b));
        }
        SimFileSystem fs;
        std::vector<Entry> out = sorted_by(fs, length, budget, in);
        std::sort(in.begin(), in.end());
        EXPECT_EQ(out, in);
      }
    }
  }
}

}  // namespace
}  // namespace zentory::files
