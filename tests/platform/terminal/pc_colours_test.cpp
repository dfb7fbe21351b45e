/*
 * Checks how the 256 PC text attributes become colour pairs, bold, blink and reverse video on
 * terminals of differing ability. A mapping is built from the numbers of colours and pairs on
 * offer; style_of() turns an attribute into a style with a pair number, and pair_colours() turns
 * that number back into two colours, which is how the tests see what would be shown. One
 * parameterised test walks every attribute for each offer with enough colour, and the others pin
 * down single rules.
 */
#include "platform/terminal/pc_colours.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <utility>

namespace zentory::terminal {
namespace {

// What a terminal claims to support, and what the mapping should make of it.
struct Offer {
  const char* name;
  int colours, pairs;
  int expected_pairs;  // pairs the mapping needs; 0 without colour
  bool bright;         // bright foregrounds of their own
};

class PcColoursOn : public testing::TestWithParam<Offer> {};

TEST_P(PcColoursOn, EveryVisibleCombinationHasItsOwnPairWithinWhatTheTerminalOffers) {
  const Offer& o = GetParam();
  const PcColours colours(o.colours, o.pairs);
  EXPECT_EQ(colours.pairs_needed(), o.expected_pairs);
  EXPECT_EQ(colours.bright_colours(), o.bright);
  // Without colour there are no pairs to look up, so the walk below would have nothing to check.
  if (o.expected_pairs == 0) return;
  EXPECT_LT(colours.pairs_needed(), o.pairs);  // pair 0 stays the terminal's own
  std::map<std::pair<int, int>, int> pair_of_colours;
  for (int attr = 0; attr < 256; ++attr) {
    const TerminalStyle s = colours.style_of(static_cast<std::uint8_t>(attr));
    // Holds for black on black too. That combination is not counted among the pairs, so it has to
    // borrow another's.
    ASSERT_GE(s.pair, 1) << attr;
    ASSERT_LE(s.pair, colours.pairs_needed()) << attr;
    const PairColours pc = colours.pair_colours(s.pair);
    EXPECT_LT(pc.foreground, o.colours >= 256 ? 256 : o.bright ? 16 : 8) << attr;
    // Bit 7 of an attribute is blink, which leaves three bits, and so eight colours, for the
    // background.
    EXPECT_LT(pc.background, o.colours >= 256 ? 256 : 8) << attr;
    // emplace() leaves an existing entry alone, so the map keeps the first pair seen for these
    // colours and a later, different one fails the check.
    const auto [it, fresh] =
        pair_of_colours.emplace(std::pair{pc.foreground, pc.background}, s.pair);
    EXPECT_EQ(it->second, s.pair) << "two pairs for one colour combination, attr " << attr;
    EXPECT_EQ(s.blink, (attr & 0x80) != 0) << attr;
  }
}

// 16 foregrounds on 8 backgrounds, less black on black, make 127 pairs; 8 on 8 make 63. Since pair
// 0 is not used, 64 pairs are just enough for the smaller set, so sixteen colours with 64 pairs
// are treated like eight. With 32 pairs colour is given up.
INSTANTIATE_TEST_SUITE_P(Terminals, PcColoursOn,
                         testing::Values(Offer{"xterm_256color", 256, 65536, 127, true},
                                         Offer{"sixteen", 16, 256, 127, true},
                                         Offer{"xterm_8", 8, 64, 63, false},
                                         Offer{"sixteen_but_64_pairs", 16, 64, 63, false},
                                         Offer{"too_few_pairs", 8, 32, 0, false},
                                         Offer{"monochrome", 0, 0, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The colours of the 256-colour palette as xterm defines them: 16-231 a 6 x 6 x 6 cube,
// 232-255 a grey ramp.
std::uint32_t palette_rgb(int index) {
  // Only for indices from 16 up: the first sixteen have no fixed shade to return.
  if (index >= 232) {
    const std::uint32_t g = 8 + 10 * static_cast<std::uint32_t>(index - 232);
    return g << 16 | g << 8 | g;
  }
  constexpr std::uint32_t kLevels[] = {0, 95, 135, 175, 215, 255};
  // Index 130 gives 114, which splits into 3, 1 and 0: levels 175, 95 and 0, or #AF5F00.
  const int i = index - 16;
  return kLevels[i / 36] << 16 | kLevels[i / 6 % 6] << 8 | kLevels[i % 6];
}

// The largest difference in any one channel: #AF5F00 against #AA5500 differs by 5, 10 and 0, so
// 10.
int channel_distance(std::uint32_t a, std::uint32_t b) {
  int worst = 0;
  for (int shift : {16, 8, 0}) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    worst = std::max(worst, std::abs(d));
  }
  return worst;
}

// Bit 0 is blue, bit 1 green and bit 2 red, each 0xAA, and bit 3 adds 0x55 to every channel. The
// one exception is 6, whose green is halved to make brown.
TEST(PcColours, ThePaletteIsThePcsOwn) {
  const std::uint32_t kPc[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                 0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  for (int c = 0; c < 16; ++c) EXPECT_EQ(pc_rgb(c), kPc[c]) << c;
}

TEST(PcColours, With256ColoursEveryPcColourIsItsOwnShadeNotTheTerminals) {
  const PcColours palette(256, 65536);
  EXPECT_EQ(palette.names(), ColourNames::kPalette256);
  for (int fg = 0; fg < 16; ++fg) {
    for (int bg = 0; bg < 8; ++bg) {
      if (fg == 0 && bg == 0) continue;  // a blank, drawn light grey on black
      const TerminalStyle s = palette.style_of(colours::colour(fg, bg));
      const PairColours pc = palette.pair_colours(s.pair);
      ASSERT_GE(pc.foreground, 16) << "an ANSI colour, whose shade the terminal picks";
      ASSERT_GE(pc.background, 16);
      // The palette's nearest level to 0x55 is 95, ten away; any other entry is further.
      EXPECT_LE(channel_distance(palette_rgb(pc.foreground), pc_rgb(fg)), 10) << fg;
      EXPECT_LE(channel_distance(palette_rgb(pc.background), pc_rgb(bg)), 10) << bg;
      // The bright shade is already in the palette entry, so bold must not be added.
      EXPECT_FALSE(s.bold);
    }
  }
  // Brown is brown (#AF5F00), not the dark yellow a terminal makes of ANSI colour 3.
  EXPECT_EQ(palette.pair_colours(palette.style_of(colours::kBlackOnBrown).pair).background, 130);
}

// With direct colour a colour number is the RGB value itself. It takes both the request, the third
// argument, and a terminal with enough colours.
TEST(PcColours, WithDirectColourTheNumbersAreThePcsShades) {
  const PcColours direct(0x1000000, 0x10000, true);
  EXPECT_EQ(direct.names(), ColourNames::kDirect);
  const PairColours pc = direct.pair_colours(direct.style_of(colours::kYellowOnBrown).pair);
  EXPECT_EQ(pc.foreground, 0xFFFF55);
  EXPECT_EQ(pc.background, 0xAA5500);
  // Direct colour asked of a terminal with only a palette is the palette.
  EXPECT_EQ(PcColours(256, 65536, true).names(), ColourNames::kPalette256);
  EXPECT_EQ(PcColours(8, 64).names(), ColourNames::kAnsi);
  EXPECT_EQ(PcColours(16, 256).names(), ColourNames::kAnsi);
}

// 0x1E and 0x16 are foregrounds 14 and 6 on background 1. They differ only in the bright bit, so
// they share a pair and bold alone tells them apart.
TEST(PcColours, WithEightColoursBrightIsBold) {
  const PcColours eight(8, 64);
  const TerminalStyle yellow = eight.style_of(0x1E);
  const TerminalStyle brown = eight.style_of(0x16);
  EXPECT_TRUE(yellow.bold);
  EXPECT_FALSE(brown.bold);
  EXPECT_EQ(yellow.pair, brown.pair);
}

TEST(PcColours, WithSixteenColoursBrightIsAColourNotBold) {
  const PcColours sixteen(256, 65536);
  const TerminalStyle yellow = sixteen.style_of(0x1E);
  EXPECT_FALSE(yellow.bold);
  EXPECT_NE(yellow.pair, sixteen.style_of(0x16).pair);
}

// The blink bit makes no difference to a blank, nor does the lack of colour.
TEST(PcColours, BlackOnBlackIsABlankAndNeverPairZero) {
  for (const PcColours& c : {PcColours(256, 65536), PcColours(8, 64), PcColours(0, 0)}) {
    EXPECT_TRUE(c.style_of(0x00).blank);
    EXPECT_TRUE(c.style_of(0x80).blank);
    EXPECT_FALSE(c.style_of(0x08).blank);  // dark grey on black is visible
  }
}

TEST(PcColours, WithoutColoursABackgroundIsReverseVideo) {
  const PcColours mono(0, 0);
  EXPECT_TRUE(mono.style_of(0x70).reverse);
  EXPECT_TRUE(mono.style_of(0x1F).bold);
  EXPECT_FALSE(mono.style_of(0x07).reverse);
  // No pairs exist here, so the style must stay on the terminal's own.
  EXPECT_EQ(mono.style_of(0x1F).pair, 0);
}

}  // namespace
}  // namespace zentory::terminal
