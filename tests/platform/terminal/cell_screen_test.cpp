/*
 * Checks the grid of character cells behind the display, above all at its edges. Rows and columns
 * count from 1, up to 25 and 80; writes are clipped to that area and reads outside it give blanks.
 * Tests compare single cells, text or whole screens, and a whole comparison includes attributes
 * and the cursor.
 */
#include "platform/terminal/cell_screen.h"

#include <gtest/gtest.h>

namespace zentory::terminal {
namespace {

constexpr std::uint8_t kWhiteOnBlue = 0x1F;
constexpr std::uint8_t kYellowOnRed = 0x4E;
// Both the starting content of a screen and what a read outside it returns.
const Cell kBlank{' ', 0x07};

TEST(CellScreen, StartsBlankLightGreyOnBlackWithHiddenCursor) {
  CellScreen s;
  for (int r = 1; r <= kRows; ++r) {
    for (int c = 1; c <= kCols; ++c) ASSERT_EQ(s.at(r, c), kBlank) << r << "," << c;
  }
  EXPECT_FALSE(s.cursor.visible);
}

TEST(CellScreen, OffScreenWritesAreIgnoredAndReadsAreBlank) {
  CellScreen s;
  const CellScreen before = s;
  struct Pos {
    int row, col;
  };
  // The first four positions lie one step beyond the top, left, bottom and right edges; the last
  // two are far outside.
  for (Pos p : {Pos{0, 1}, Pos{1, 0}, Pos{26, 1}, Pos{1, 81}, Pos{-5, -5}, Pos{100, 100}}) {
    s.set(p.row, p.col, Cell{'X', kWhiteOnBlue});
    EXPECT_EQ(s.at(p.row, p.col), kBlank);
  }
  EXPECT_EQ(s, before);
}

TEST(CellScreen, PutTextIsCutAtTheRightEdgeNotWrapped) {
  CellScreen s;
  // Columns 77 to 80 take "ABCD"; "EF" is lost and does not continue in row 4.
  s.put_text(3, 77, "ABCDEF", kWhiteOnBlue);
  EXPECT_EQ(s.text(3, 77, 4), "ABCD");
  EXPECT_EQ(s.at(4, 1), kBlank);
  EXPECT_EQ(s.at(3, 80), (Cell{'D', kWhiteOnBlue}));
}

TEST(CellScreen, PutTextWritesEveryByteIncludingZero) {
  CellScreen s;
  // The length is given explicitly, because a view made from the bare literal would end at the
  // zero byte.
  s.put_text(1, 1, std::string_view("A\0B", 3), kYellowOnRed);
  EXPECT_EQ(s.at(1, 2), (Cell{0, kYellowOnRed}));
  EXPECT_EQ(s.at(1, 3).ch, 'B');
}

TEST(CellScreen, PutTextStartingLeftOfTheScreenKeepsTheVisiblePart) {
  CellScreen s;
  // 'A' falls on column -1 and 'B' on column 0, so 'C' is the first character to land on the
  // screen, in column 1.
  s.put_text(2, -1, "ABCD", kWhiteOnBlue);
  EXPECT_EQ(s.text(2, 1, 3), "CD ");
}

TEST(CellScreen, FillIsClippedToTheScreen) {
  CellScreen s;
  // Of the 5 by 5 area only rows 24 and 25 with columns 79 and 80 are on the screen.
  s.fill(24, 79, 5, 5, Cell{'#', kYellowOnRed});
  EXPECT_EQ(s.text(24, 78, 3), " ##");
  EXPECT_EQ(s.text(25, 78, 3), " ##");
  EXPECT_EQ(s.at(23, 79), kBlank);
  // Starting at row 0 and column 0, a 2 by 2 area reaches just the cell at 1, 1.
  s.fill(0, 0, 2, 2, Cell{'*', kWhiteOnBlue});
  EXPECT_EQ(s.text(1, 1, 2), "* ");
  EXPECT_EQ(s.at(2, 1), kBlank);
}

TEST(CellScreen, FillOfEmptyOrNegativeSizeChangesNothing) {
  CellScreen s;
  const CellScreen before = s;
  s.fill(5, 5, 0, 10, Cell{'#', kWhiteOnBlue});
  s.fill(5, 5, 10, -1, Cell{'#', kWhiteOnBlue});
  EXPECT_EQ(s, before);
}

TEST(CellScreen, TextReadsPastTheEdgeAsBlanks) {
  CellScreen s;
  s.put_text(25, 79, "XY", kWhiteOnBlue);
  EXPECT_EQ(s.text(25, 79, 4), "XY  ");
  EXPECT_EQ(s.text(25, 1, 0), "");
  EXPECT_EQ(s.text(25).size(), static_cast<std::size_t>(kCols));
}

TEST(CellScreen, EqualityCoversCellsAndCursor) {
  CellScreen a, b;
  b.cursor.visible = true;
  EXPECT_NE(a, b);
  // Made equal again first, so the next difference rests on the cell alone, which differs only in
  // its attribute.
  b.cursor.visible = false;
  b.set(25, 80, Cell{' ', 0x70});
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace zentory::terminal
