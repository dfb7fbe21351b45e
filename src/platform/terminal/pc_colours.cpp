#include "platform/terminal/pc_colours.h"

#include <array>

namespace zentory::terminal {

namespace {

using namespace colours;

// PC order: black, blue, green, cyan, red, magenta, brown, light grey.
constexpr std::array<int, 8> kAnsiOfPc = {0, 4, 2, 6, 1, 5, 3, 7};

// Pair numbers: foreground * 8 + background, foregrounds 0-15 (or 0-7). Black on black
// would be pair 0, which terminals reserve for their own default colours; those cells
// show a blank in light grey on black instead, which looks the same.
int pair_of(int fg, int bg) {
  return fg * 8 + bg;
}

}  // namespace

PcColours::PcColours(int colours, int pairs)
    : colour_(colours >= 8 && pairs >= 64), bright_(colours >= 16 && pairs >= 128) {}

int PcColours::pairs_needed() const {
  if (!colour_) return 0;
  return bright_ ? 127 : 63;
}

PairColours PcColours::pair_colours(int pair) const {
  const int fg = pair / 8;
  const int bg = pair % 8;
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
