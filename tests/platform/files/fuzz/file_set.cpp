/*
 * Packs the test file system's files into one byte string and fills a file system from such a
 * string. pack_file_set runs pack over each file present and puts number and length in front;
 * unpack_file_set walks those headers and hands each body to unpack. The reading side must accept
 * arbitrary bytes, so it clamps lengths and never rejects input.
 */
#include "file_set.h"

#include <algorithm>

namespace zentory::files::testing {
namespace {

constexpr std::size_t kZeroUnit = 16;
constexpr std::size_t kMaxLiteral = 0x80;

std::vector<std::uint8_t> pack(const std::vector<std::uint8_t>& bytes) {
  std::vector<std::uint8_t> out;
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t zeros = 0;
    while (at + zeros < bytes.size() && bytes[at + zeros] == 0 && zeros < 128 * kZeroUnit) ++zeros;
    if (zeros >= kZeroUnit) {
      // Only whole units are packed: 40 zeros give 2 units, tag 0x81, and the 8 left over go out
      // as literals.
      const std::size_t units = zeros / kZeroUnit;
      out.push_back(static_cast<std::uint8_t>(0x7F + units));
      at += units * kZeroUnit;
      continue;
    }
    // Literal bytes up to the next run of zeros worth packing.
    std::size_t n = 0;
    while (at + n < bytes.size() && n < kMaxLiteral) {
      std::size_t z = 0;
      while (at + n + z < bytes.size() && bytes[at + n + z] == 0 && z < kZeroUnit) ++z;
      if (z >= kZeroUnit) break;
      // Zero runs under 16 stay in the literal and are stepped over whole, which can carry n past
      // 128; the clamp below keeps the tag under 0x80.
      n += std::max<std::size_t>(z, 1);
    }
    n = std::min(n, kMaxLiteral);
    out.push_back(static_cast<std::uint8_t>(n - 1));
    out.insert(out.end(), bytes.begin() + static_cast<long>(at),
               bytes.begin() + static_cast<long>(at + n));
    at += n;
  }
  return out;
}

std::vector<std::uint8_t> unpack(std::span<const std::uint8_t> in) {
  std::vector<std::uint8_t> out;
  for (std::size_t at = 0; at < in.size();) {
    const std::uint8_t tag = in[at++];
    if (tag >= 0x80) {
      out.resize(out.size() + (tag - 0x7F) * kZeroUnit, 0);
      continue;
    }
    // A literal cut off by the end of the input yields the bytes that remain.
    const std::size_t n = std::min<std::size_t>(tag + 1u, in.size() - at);
    out.insert(out.end(), in.begin() + static_cast<long>(at),
               in.begin() + static_cast<long>(at + n));
    at += n;
  }
  return out;
}

}  // namespace

std::vector<std::uint8_t> pack_file_set(const SimFileSystem& fs) {
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i < kFuzzFileCount; ++i) {
    if (!fs.has(kFuzzFiles[i])) continue;
    const std::vector<std::uint8_t> packed = pack(fs.bytes(kFuzzFiles[i]));
    // The length field has 16 bits, so a file packing to more is left out and will be missing
    // after unpacking.
    if (packed.size() > 0xFFFF) continue;
    out.push_back(static_cast<std::uint8_t>(i));
    out.push_back(static_cast<std::uint8_t>(packed.size()));
    out.push_back(static_cast<std::uint8_t>(packed.size() >> 8));
    out.insert(out.end(), packed.begin(), packed.end());
  }
  return out;
}

void unpack_file_set(std::span<const std::uint8_t> input, SimFileSystem* fs) {
  for (std::size_t at = 0; at + 3 <= input.size();) {
    const std::size_t file = input[at] % kFuzzFileCount;
    const std::size_t length =
        std::min<std::size_t>(input[at + 1] | (input[at + 2] << 8), input.size() - at - 3);
    fs->set_bytes(kFuzzFiles[file], unpack(input.subspan(at + 3, length)));
    at += 3 + length;
  }
}

}  // namespace zentory::files::testing
