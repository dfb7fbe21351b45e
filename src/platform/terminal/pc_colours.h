// PC colour attributes in terms of a terminal's colours: which colour pair and which
// video attributes show a cell. Pure, so the mapping is testable without a terminal.
//
// Attribute byte: bits 0-3 foreground (8-15 the bright colours), bits 4-6 background,
// bit 7 blink. Terminal colours are numbered the ANSI way (0 black, 1 red, 2 green,
// 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white; 8-15 bright).
#pragma once

#include <cstdint>

namespace zentory::terminal {

// The attribute byte and the colours by name, for every layer that draws: the screens
// bring them in with `using namespace terminal::colours`.
namespace colours {

using Attr = std::uint8_t;

inline constexpr int kBlack = 0, kBlue = 1, kGreen = 2, kCyan = 3, kRed = 4, kMagenta = 5,
                     kBrown = 6, kLightGrey = 7, kDarkGrey = 8, kLightBlue = 9, kLightGreen = 10,
                     kLightCyan = 11, kLightRed = 12, kLightMagenta = 13, kYellow = 14, kWhite = 15;
inline constexpr Attr kBlink = 0x80;

constexpr Attr colour(int fg, int bg) {
  return static_cast<Attr>((fg & 0x0F) | ((bg & 0x07) << 4));
}
constexpr int foreground_of(Attr a) {
  return a & 0x0F;
}
constexpr int background_of(Attr a) {
  return (a >> 4) & 0x07;
}
constexpr bool blinks(Attr a) {
  return (a & kBlink) != 0;
}
// Foreground and background exchanged (bright and blink kept out of the exchange).
constexpr Attr swapped(Attr a) {
  return static_cast<Attr>(((a & 0x07) << 4) | ((a >> 4) & 0x07) | (a & kBlink));
}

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
inline constexpr Attr kWhiteOnCyan = 0x3F;
inline constexpr Attr kYellowOnCyan = 0x3E;
inline constexpr Attr kBlackOnBrown = 0x60;
inline constexpr Attr kWhiteOnBrown = 0x6F;
inline constexpr Attr kYellowOnBrown = 0x6E;
inline constexpr Attr kLightGreyOnBrown = 0x67;
inline constexpr Attr kLightGreyOnRed = 0x47;
inline constexpr Attr kWhiteOnRed = 0x4F;
inline constexpr Attr kYellowOnRed = 0x4E;
inline constexpr Attr kLightCyanOnRed = 0x4B;

}  // namespace colours

struct TerminalStyle {
  int pair = 0;       // colour pair, 1..pairs_needed(); 0 when there are no colours
  bool bold = false;  // bright foreground on a terminal with only 8 colours
  bool blink = false;
  bool reverse = false;  // a background on a terminal without colours
  bool blank = false;    // the glyph cannot be seen (black on black): show a blank
};

struct PairColours {
  int foreground, background;
};

// The sixteen PC colours as 0xRRGGBB, in PC order (brown is #AA5500, not dark yellow).
std::uint32_t pc_rgb(int pc_colour);

// How a terminal names colours: the 8 or 16 ANSI ones (their shades are the terminal's),
// the 256-colour palette (the PC's shades, as near as the palette has them), or direct
// colour (colour numbers are 0xRRGGBB).
enum class ColourNames { kAnsi, kPalette256, kDirect };

class PcColours {
 public:
  // `colours` and `pairs`: what the terminal offers (0 colours: monochrome); `direct`:
  // the terminal takes colour numbers as 0xRRGGBB.
  PcColours(int colours, int pairs, bool direct = false);

  TerminalStyle style_of(std::uint8_t attr) const;
  // Pairs 1..pairs_needed() must be set up with pair_colours(n).
  int pairs_needed() const;
  PairColours pair_colours(int pair) const;
  bool bright_colours() const { return bright_; }
  ColourNames names() const { return names_; }

 private:
  bool colour_;
  bool bright_;  // 16 foregrounds of its own, else bright is bold
  ColourNames names_;
};

}  // namespace zentory::terminal
