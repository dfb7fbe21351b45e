// The PC colour attributes the screens use: bits 0-3 foreground, 4-6 background, 7 blink.
#pragma once

#include <cstdint>

namespace zentory::screens {

using Attr = std::uint8_t;

constexpr Attr colour(int fg, int bg) { return static_cast<Attr>((fg & 0x0F) | ((bg & 0x07) << 4)); }
constexpr Attr swapped(Attr a) {
  return static_cast<Attr>(((a & 0x07) << 4) | ((a >> 4) & 0x07) | (a & 0x80));
}

inline constexpr int kBlack = 0, kBlue = 1, kGreen = 2, kCyan = 3, kRed = 4, kMagenta = 5,
                     kBrown = 6, kLightGrey = 7, kDarkGrey = 8, kLightBlue = 9,
                     kLightGreen = 10, kLightCyan = 11, kLightRed = 12, kLightMagenta = 13,
                     kYellow = 14, kWhite = 15;

inline constexpr Attr kLightGreyOnBlue = 0x17;
inline constexpr Attr kYellowOnBlue = 0x1E;
inline constexpr Attr kWhiteOnBlue = 0x1F;
inline constexpr Attr kLightCyanOnBlue = 0x1B;
inline constexpr Attr kCyanOnBlue = 0x13;
inline constexpr Attr kLightBlueOnBlue = 0x19;
inline constexpr Attr kBlackOnLightGrey = 0x70;
inline constexpr Attr kBlueOnLightGrey = 0x71;
inline constexpr Attr kRedOnLightGrey = 0x74;
inline constexpr Attr kYellowOnBlack = 0x0E;
inline constexpr Attr kLightGreyOnBlack = 0x07;
inline constexpr Attr kBlackOnBlack = 0x00;
inline constexpr Attr kBlackOnCyan = 0x30;
inline constexpr Attr kYellowOnCyan = 0x3E;
inline constexpr Attr kBlackOnBrown = 0x60;
inline constexpr Attr kWhiteOnBrown = 0x6F;
inline constexpr Attr kYellowOnBrown = 0x6E;
inline constexpr Attr kLightGreyOnBrown = 0x67;
inline constexpr Attr kLightGreyOnRed = 0x47;
inline constexpr Attr kWhiteOnRed = 0x4F;
inline constexpr Attr kYellowOnRed = 0x4E;
inline constexpr Attr kLightCyanOnRed = 0x4B;

}  // namespace zentory::screens
