// PC colour attributes in terms of a terminal's colours: which colour pair and which
// video attributes show a cell. Pure, so the mapping is testable without a terminal.
//
// Attribute byte: bits 0-3 foreground (8-15 the bright colours), bits 4-6 background,
// bit 7 blink. Terminal colours are numbered the ANSI way (0 black, 1 red, 2 green,
// 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white; 8-15 bright).
#pragma once

#include <cstdint>

namespace zentory::terminal {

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

class PcColours {
 public:
  // `colours` and `pairs`: what the terminal offers (0 colours: monochrome).
  PcColours(int colours, int pairs);

  TerminalStyle style_of(std::uint8_t attr) const;
  // Pairs 1..pairs_needed() must be set up with pair_colours(n).
  int pairs_needed() const;
  PairColours pair_colours(int pair) const;
  bool bright_colours() const { return bright_; }

 private:
  bool colour_;
  bool bright_;  // 16 foregrounds of its own, else bright is bold
};

}  // namespace zentory::terminal
