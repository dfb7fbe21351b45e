/*
 * Checks how a PC text attribute is turned into what a terminal can show: a colour pair plus bold,
 * blink, reverse and blank flags. The number of colours and pairs offered picks one of three
 * mappings: sixteen foregrounds, eight foregrounds with bold for bright, or no colour at all. The
 * table test runs all 256 attributes through each offer, and the later tests pin single attributes
 * under each mapping.
 */
#include "platform/terminal/pc_colours.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

namespace zentory::terminal {
namespace {

struct Offer {
  const char* name;
  int colours, pairs;
  // 16 foregrounds times 8 backgrounds less black on black is 127; with 8 foregrounds it is 63.
  // Sixteen colours with 64 pairs cannot hold 127, so that offer drops to the 63.
  int expected_pairs;  // pairs the mapping needs; 0 without colour
  bool bright;         // bright foregrounds of their own
};

class PcColoursOn : public testing::TestWithParam<Offer> {};

TEST_P(PcColoursOn, EveryVisibleCombinationHasItsOwnPairWithinWhatTheTerminalOffers) {
  const Offer& o = GetParam();
  const PcColours colours(o.colours, o.pairs);
  EXPECT_EQ(colours.pairs_needed(), o.expected_pairs);
  EXPECT_EQ(colours.bright_colours(), o.bright);
  // Without colour there are no pairs to look up.
  if (o.expected_pairs == 0) return;
  EXPECT_LT(colours.pairs_needed(), o.pairs);  // pair 0 stays the terminal's own
  std::map<std::pair<int, int>, int> pair_of_colours;
  for (int attr = 0; attr < 256; ++attr) {
    const TerminalStyle s = colours.style_of(static_cast<std::uint8_t>(attr));
    ASSERT_GE(s.pair, 1) << attr;
    ASSERT_LE(s.pair, colours.pairs_needed()) << attr;
    const PairColours pc = colours.pair_colours(s.pair);
    EXPECT_LT(pc.foreground, o.bright ? 16 : 8) << attr;
    EXPECT_LT(pc.background, 8) << attr;
    // emplace keeps an existing entry, so the iterator holds the pair first seen for this
    // combination.
    const auto [it, fresh] =
        pair_of_colours.emplace(std::pair{pc.foreground, pc.background}, s.pair);
    EXPECT_EQ(it->second, s.pair) << "two pairs for one colour combination, attr " << attr;
    // The top bit is blink, which leaves three bits, 0 to 7, for the background.
    EXPECT_EQ(s.blink, (attr & 0x80) != 0) << attr;
  }
}

INSTANTIATE_TEST_SUITE_P(Terminals, PcColoursOn,
                         testing::Values(Offer{"xterm_256color", 256, 65536, 127, true},
                                         Offer{"sixteen", 16, 256, 127, true},
                                         Offer{"xterm_8", 8, 64, 63, false},
                                         Offer{"sixteen_but_64_pairs", 16, 64, 63, false},
                                         Offer{"too_few_pairs", 8, 32, 0, false},
                                         Offer{"monochrome", 0, 0, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PcColours, WithEightColoursBrightIsBold) {
  const PcColours eight(8, 64);
  // 0x1E is foreground 14 on blue and 0x16 is foreground 6 on blue; they differ by the bright bit,
  // 8, which becomes bold here.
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

TEST(PcColours, BlackOnBlackIsABlankAndNeverPairZero) {
  // One object for each mapping, so the blank rule is checked with and without colour.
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
  // With no pairs allotted, the style stays on the terminal's own pair 0.
  EXPECT_EQ(mono.style_of(0x1F).pair, 0);
}

}  // namespace
}  // namespace zentory::terminal
