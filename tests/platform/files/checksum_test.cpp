// The files' checksums are zlib's CRC-32, whichever library computes them: files written
// before carry zlib's values and must keep reading, and files written now must read with
// a build that computes them with zlib.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/files/bytes.h"

namespace zentory::files::testing {
namespace {

std::uint32_t zlib_crc(const std::uint8_t* bytes, std::size_t n, std::uint32_t crc = 0) {
  return static_cast<std::uint32_t>(crc32(crc, bytes, static_cast<uInt>(n)));
}

TEST(Checksum, KnownValues) {
  // The check value of the CRC-32 (over "123456789"), and no bytes, which leave the
  // running value as it is.
  const std::uint8_t digits[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  EXPECT_EQ(crc_of(digits), 0xCBF43926u);
  EXPECT_EQ(crc_of({digits, 0}), 0u);
  EXPECT_EQ(crc_of({digits, 0}, 0x12345678u), 0x12345678u);
}

// Lengths around the widths a folding routine works in (8, 16, 64 bytes and more), the
// slot, state and page lengths of the files, at every alignment, whole and continued.
TEST(Checksum, MatchesZlibOnRandomBuffers) {
  std::mt19937 random(7);
  std::vector<std::uint8_t> buffer(8192 + 64);
  for (auto& byte : buffer) byte = static_cast<std::uint8_t>(random());
  const std::size_t lengths[] = {1,   2,   3,   7,   8,   15,  16,   17,   31,
                                 32,  33,  44,  60,  63,  64,  65,   127,  128,
                                 129, 255, 256, 257, 341, 508, 4092, 4096, 8192};
  for (const std::size_t n : lengths) {
    for (std::size_t offset = 0; offset < 16; ++offset) {
      const std::uint8_t* at = buffer.data() + offset;
      SCOPED_TRACE(::testing::Message() << "length " << n << " at " << offset);
      ASSERT_EQ(crc_of({at, n}), zlib_crc(at, n));
      // Continued in two pieces, as the page and memo checksums are (around a stored
      // checksum), and continuing from a value of the other library.
      const std::size_t half = n / 2;
      ASSERT_EQ(crc_of({at + half, n - half}, crc_of({at, half})), zlib_crc(at, n));
      ASSERT_EQ(crc_of({at + half, n - half}, zlib_crc(at, half)), zlib_crc(at, n));
    }
  }
}

}  // namespace
}  // namespace zentory::files::testing
