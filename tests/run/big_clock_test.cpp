// The big clock: its glyphs, its place and colours with their defaults and clamps, and
// the storage it keeps between calls.
#include "run/big_clock.h"

#include <optional>
#include <string>
#include <vector>

#include "big_clock_glyphs.h"
#include "data/calendar.h"
#include "platform/runtime/run_control.h"
#include "startup_fixture.h"

namespace zentory::startup_test {
namespace {

// An empty value stands for a parameter left out, so {30} passes a row and nothing else.
struct ClockCall {
  std::optional<int> row = std::nullopt, col = std::nullopt, fg = std::nullopt, bg = std::nullopt;
};
// run() is handed draw_clock, which takes no arguments, so the parameters travel through this
// variable. It must be set before each run, as it keeps the values of the previous one.
ClockCall call;  // what the start procedure passes

void draw_clock() {
  run::SHOWBIGCLOCK(call.row, call.col, call.fg, call.bg);
  ASSERT_FALSE(runtime::colour_override().has_value()) << "the override is dropped";
}

struct ClockCase {
  ClockCall call;
  data::ClockTime time;
  std::string digits;
  int row, col;
  std::uint8_t attr;
};

class BigClockTest : public StartupTest, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(BigClockTest, DrawsTheDigitsAtTheirPlaceInTheirColours) {
  const ClockCase& c = GetParam();
  call = c.call;
  // The clock has to be set before run(), since the time is read while the procedure draws.
  keys.set_clock(data::day_number({1993, 3, 5}), data::time_value(c.time));

  EXPECT_EQ(run(draw_clock), runtime::kExitNormal);

  const auto& d = runtime::display();
  const auto lines = clock_lines(c.digits);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(d.text(c.row + i, c.col, 24), lines[static_cast<std::size_t>(i)]) << "line " << i + 1;
    // The block is 24 columns wide: six digits and two separators of three cells each. The
    // separators and the blank cells inside the digits carry the colour too.
    for (int col = c.col; col < c.col + 24; ++col) {
      ASSERT_EQ(d.at(c.row + i, col).attr, c.attr) << "row " << c.row + i << " col " << col;
    }
    // Nothing beside the block.
    if (c.col > 1) {
      EXPECT_EQ(d.at(c.row + i, c.col - 1), terminal::Cell{});
    }
    // In column 57 the block ends at column 80, so there is no cell to its right to look at. Row
    // 23 likewise has nothing below it.
    if (c.col + 24 <= terminal::kCols) {
      EXPECT_EQ(d.at(c.row + i, c.col + 24), terminal::Cell{});
    }
  }
  if (c.row > 1) {
    EXPECT_EQ(d.text(c.row - 1), std::string(80, ' '));
  }
  if (c.row + 3 <= terminal::kRows) {
    EXPECT_EQ(d.text(c.row + 3), std::string(80, ' '));
  }
  for (int line = 1; line <= 3; ++line) {
    EXPECT_EQ(run::big_clock_storage().CLOCK_LINE(line), lines[static_cast<std::size_t>(line - 1)]);
  }
}

// The attribute is background * 16 + foreground, and a foreground above 15 loses 16 and sets the
// blink bit: 20 on 1 gives 0x10 + 4 + 0x80 = 0x94. Colours out of range fall back to 7 on 0,
// whereas places are clamped: row 30 becomes 23, the last row with room for three lines, and
// column 60 becomes 57.
INSTANTIATE_TEST_SUITE_P(Calls, BigClockTest,
                         ::testing::Values(
                             // As the opening screen calls it; a blank tens of the hour shows as 0.
                             ClockCase{{12, 29, 14, 4}, {9, 5, 7, 0}, "090507", 12, 29, 0x4E},
                             ClockCase{{12, 29, 14, 4}, {23, 59, 59, 99}, "235959", 12, 29, 0x4E},
                             // The first second after midnight is shown as 24:00:00.
                             ClockCase{{12, 29, 14, 4}, {0, 0, 0, 50}, "240000", 12, 29, 0x4E},
                             ClockCase{{12, 29, 14, 4}, {0, 0, 1, 0}, "000001", 12, 29, 0x4E},
                             // No parameters: light grey on black in the bottom right corner.
                             ClockCase{{}, {9, 5, 7, 0}, "090507", 23, 57, 0x07},
                             ClockCase{{30}, {13, 45, 0, 0}, "134500", 23, 57, 0x07},
                             ClockCase{{23, 57, 40, 9}, {13, 45, 0, 0}, "134500", 23, 57, 0x07},
                             ClockCase{{24, 58, 31, 7}, {13, 45, 0, 0}, "134500", 23, 57, 0xFF},
                             ClockCase{{5, 60, -1, -1}, {13, 45, 0, 0}, "134500", 5, 57, 0x07},
                             // 16..31 blink.
                             ClockCase{{3, 10, 20, 1}, {10, 20, 30, 0}, "102030", 3, 10, 0x94},
                             ClockCase{{1, 1, 0, 7}, {10, 20, 30, 0}, "102030", 1, 1, 0x70},
                             // Row and column 0 would leave the display; the block stays on it.
                             ClockCase{{0, 0, 15, 0}, {10, 20, 30, 0}, "102030", 1, 1, 0x0F}));

// The object is built directly, without a run, so it shows the starting values whatever earlier
// clocks have left in the shared storage.
TEST(BigClockStorageTest, StartsAtSixZerosWithTheSeparatorsInPlace) {
  const run::BigClockStorage fresh;
  const auto lines = clock_lines("000000");
  for (int line = 1; line <= 3; ++line) {
    EXPECT_EQ(fresh.CLOCK_LINE(line), lines[static_cast<std::size_t>(line - 1)]);
  }
}

class BigClockStorageRunTest : public StartupTest {};

TEST_F(BigClockStorageRunTest, KeepsTheLastDigitsAndThePlaceBetweenCalls) {
  call = {4, 40, 14, 4};
  keys.set_clock(data::day_number({1993, 3, 5}), data::time_value({23, 59, 59, 0}));
  EXPECT_EQ(run(draw_clock), runtime::kExitNormal);

  // Read after run() has returned, so the values have outlived the procedure that set them. The
  // time is kept as text with colons, while the clock lines hold the glyph rows.
  const auto& kept = run::big_clock_storage();
  EXPECT_EQ(kept.CLOCK_ROW, 4);
  EXPECT_EQ(kept.CLOCK_COL, 40);
  EXPECT_EQ(kept.CLOCK_FG, 14);
  EXPECT_EQ(kept.CLOCK_BG, 4);
  EXPECT_EQ(kept.TIME_TEXT.str(), "23:59:59");
  const auto lines = clock_lines("235959");
  for (int line = 1; line <= 3; ++line) EXPECT_EQ(kept.CLOCK_LINE(line), lines[line - 1u]);
}

}  // namespace
}  // namespace zentory::startup_test
