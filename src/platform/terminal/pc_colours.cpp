#include "platform/terminal/pc_colours.h"

#include <array>

namespace zentory::terminal {

namespace {

using namespace colours;

// PC order: black, blue, green, cyan, red, magenta, brown, light grey.
constexpr std::array<int, 8> kAnsiOfPc = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr std::array<std::uint32_t, 16> kPcRgb = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// The nearest entries of the 256-colour palette (its 6 x 6 x 6 cube has the levels
// 0, 95, 135, 175, 215, 255 and its grey ramp 8, 18, ... 238): 0xAA is nearest 175,
// 0x55 nearest 95; the two greys are nearer on the ramp than in the cube.
constexpr std::array<int, 16> kPalette256OfPc = {
    16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231,
};

// Pair numbers: foreground * 8 + background, foregrounds 0-15 (or 0-7). Black on black
// would be pair 0, which terminals reserve for their own default colours; those cells
// show a blank in light grey on black instead, which looks the same.
int pair_of(int fg, int bg) {
  return fg * 8 + bg;
}

}  // namespace

std::uint32_t pc_rgb(int pc_colour) {
  return kPcRgb[static_cast<std::size_t>(pc_colour & 0x0F)];
}

PcColours::PcColours(int colours, int pairs, bool direct)
    : colour_(colours >= 8 && pairs >= 64),
      bright_(colours >= 16 && pairs >= 128),
      names_(!bright_                         ? ColourNames::kAnsi
             : direct && colours >= 0x1000000 ? ColourNames::kDirect
             : colours >= 256                 ? ColourNames::kPalette256
                                              : ColourNames::kAnsi) {}

int PcColours::pairs_needed() const {
  if (!colour_) return 0;
  return bright_ ? 127 : 63;
}

PairColours PcColours::pair_colours(int pair) const {
  const int fg = pair / 8;
  const int bg = pair % 8;
  if (names_ == ColourNames::kPalette256) {
    return PairColours{kPalette256OfPc[static_cast<std::size_t>(fg)],
                       kPalette256OfPc[static_cast<std::size_t>(bg)]};
  }
  if (names_ == ColourNames::kDirect) {
    return PairColours{static_cast<int>(pc_rgb(fg)), static_cast<int>(pc_rgb(bg))};
  }
  const int ansi_fg = kAnsiOfPc[static_cast<std::size_t>(fg & 7)] + (fg & 8);
  return PairColours{ansi_fg, kAnsiOfPc[static_cast<std::size_t>(bg)]};
}

TerminalStyle PcColours::style_of(std::uint8_t attr) const {
  int fg = foreground_of(attr);
  const int bg = background_of(attr);
  TerminalStyle style;
  style.blink = blinks(attr);
  if (fg == kBlack && bg == kBlack) {
    style.blank = true;
    fg = kLightGrey;
  }
  if (!colour_) {
    style.bold = fg >= 8;
    style.reverse = bg != 0;
    return style;
  }
  if (!bright_) {
    style.bold = fg >= 8;
    fg &= 7;
    if (fg == kBlack && bg == kBlack) {
      fg = kLightGrey;  // dark grey on black has no pair of its own: light grey
      style.bold = false;
      style.blank = false;
    }
  }
  style.pair = pair_of(fg, bg);
  return style;
}

}  // namespace zentory::terminal
