// Packed decimal: a sign half-byte (0 positive, 8 negative), then the integer digits and
// the decimals, one per half-byte, most significant first; a trailing 0 half-byte when
// 1 + digits + decimals is odd. Cost, 7.2 digits, takes 5 bytes: 1234.50 = 00 00 12 34 50.
#pragma once

#include <cstdint>
#include <span>

namespace zentory::data {

constexpr int packed_size(int digits, int decimals) {
  return (digits + decimals + 2) / 2;
}

// Rounded to `decimals` places, halves away from zero. A value too large for the digits
// (infinities included) is stored as the largest value of its sign that fits, never as
// its low digits, which would be a different, plausible-looking amount; NaN is stored
// as 0. REQUIRES: out.size() >= packed_size(digits, decimals).
void encode_packed(double value, int digits, int decimals, std::span<std::uint8_t> out);
// Half-bytes above 9 in a damaged field count as 9; a sign half-byte with its 8 bit
// set is negative. Bytes missing from a short span count as 0.
double decode_packed(std::span<const std::uint8_t> in, int digits, int decimals);

}  // namespace zentory::data
