// The frame builders: a double box with dividers across it, the drop shadow cast down and
// to the right, and a pop-up's shadowed frame whose two corner cells show the display
// beneath.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/run_control.h"
#include "screen_engine/screen.h"
#include "support/screen_test.h"

namespace zentory::screen_engine {
namespace {

using namespace std::string_literals;
using terminal::CellScreen;

constexpr Attr kBeneath = kLightGreyOnBlue, kFrame = kLightGreyOnRed, kShadow = kBlackOnBlack;

class FrameBuilders : public testing::ScreenTest {
 protected:
  // What the screens drew, as the display stood with all of them open.
  CellScreen drawn(std::vector<ScreenDefinition> screens) {
    CellScreen result;
    run([&] {
      std::vector<Screen> open;
      for (const ScreenDefinition& s : screens) open.push_back(OPEN_SCREEN(s));
      result = runtime::display();
    });
    return result;
  }
};

ScreenDefinition window(int top, int left, int rows, int cols, Attr base, bool popup,
                        std::vector<Element> elements) {
  ScreenDefinition s = fixed_window(top, left, rows, cols, base);
  s.popup = popup;
  s.elements = std::move(elements);
  return s;
}

// The whole display in the colour beneath, with a mark in every cell so that cells
// showing through a pop-up can be told from cells it painted.
ScreenDefinition marked_display() {
  std::vector<Element> marks;
  for (int row = 1; row <= 25; ++row) marks.push_back(text(row, 1, std::string(80, '+')));
  return window(1, 1, 25, 80, kBeneath, false, std::move(marks));
}

// Rows of the display from (row, col) as colour letters: f frame, s shadow, '.' a cell
// that shows the display beneath (its mark and colour), '?' anything else.
std::vector<std::string> colour_map(const CellScreen& d, int row, int col, int rows, int cols) {
  std::vector<std::string> map;
  for (int r = row; r < row + rows; ++r) {
    std::string line;
    for (int c = col; c < col + cols; ++c) {
      const terminal::Cell cell = d.at(r, c);
      line += cell.ch == '+' && cell.attr == kBeneath ? '.'
              : cell.attr == kFrame                   ? 'f'
              : cell.attr == kShadow                  ? 's'
                                                      : '?';
    }
    map.push_back(line);
  }
  return map;
}

TEST_F(FrameBuilders, AShadowedBoxCastsItsShadowAndLetsTheCornersShowThrough) {
  // A 4 x 6 box at (3, 5).
  const CellScreen d = drawn({marked_display(), shadowed_popup(3, 5, 4, 6, kFrame, kShadow)});
  EXPECT_EQ(colour_map(d, 2, 4, 7, 9), (std::vector<std::string>{
                                           ".........",
                                           ".ffffff..",
                                           ".ffffffs.",
                                           ".ffffffs.",
                                           ".ffffffs.",
                                           "..ssssss.",
                                           ".........",
                                       }));
  EXPECT_TRUE(testing::shows(d, 3, 5, "\xC9\xCD\xCD\xCD\xCD\xBB"));
  EXPECT_TRUE(testing::shows(d, 6, 5, "\xC8\xCD\xCD\xCD\xCD\xBC"));
}

TEST_F(FrameBuilders, APlacedShadowedPopupHasItsFrameAtItsCorner) {
  ScreenDefinition caller = marked_display();
  caller.elements.push_back(marker(8, 30));
  const CellScreen d = drawn({caller, shadowed_popup(4, 6, kFrame, kShadow)});
  // The box's top-left corner is the window's.
  int top = 0, left = 0;
  for (int row = 1; row <= 25 && top == 0; ++row) {
    for (int col = 1; col <= 80; ++col) {
      if (d.at(row, col).ch == 0xC9) {
        top = row;
        left = col;
        break;
      }
    }
  }
  ASSERT_NE(top, 0) << "no frame drawn";
  // Placed next to the caller's current field: just below it, from its column.
  EXPECT_EQ(top, 9);
  EXPECT_EQ(left, 30);
  EXPECT_EQ(colour_map(d, top, left, 5, 7), (std::vector<std::string>{
                                                "ffffff.",
                                                "ffffffs",
                                                "ffffffs",
                                                "ffffffs",
                                                ".ssssss",
                                            }));
}

TEST_F(FrameBuilders, AWiderShadowIsCastAsFarToTheRight) {
  const CellScreen d = [&] {
    std::vector<Element> e;
    append(e, drop_shadow(3, 5, 3, 4, kShadow, 2));
    append(e, shadow_corners(3, 5, 3, 4, 2));
    return drawn({marked_display(), window(3, 5, 4, 6, kFrame, true, std::move(e))});
  }();
  EXPECT_EQ(colour_map(d, 3, 5, 4, 6), (std::vector<std::string>{
                                           "ffff..",
                                           "ffffss",
                                           "ffffss",
                                           "..ssss",
                                       }));
}

TEST_F(FrameBuilders, AOneRowBoxCastsOnlyTheRowBelow) {
  std::vector<Element> e;
  e.push_back(area(3, 5, 1, 4, kFrame));
  append(e, drop_shadow(3, 5, 1, 4, kShadow));
  const CellScreen d = drawn({window(1, 1, 25, 80, kBeneath, false, std::move(e))});
  for (int col = 6; col <= 9; ++col) EXPECT_EQ(d.at(4, col).attr, kShadow) << col;
  EXPECT_EQ(d.at(3, 9).attr, kBeneath);
  EXPECT_EQ(d.at(4, 5).attr, kBeneath);
}

// A 10-wide double box over rows 2 to 9 with dividers on the given rows.
struct Divided {
  const char* name;
  std::vector<int> dividers;
};

class DividedBox : public FrameBuilders, public ::testing::WithParamInterface<Divided> {};

TEST_P(DividedBox, DividersReplaceTheSidesOnTheirRows) {
  const std::vector<int>& dividers = GetParam().dividers;
  const CellScreen d =
      drawn({window(1, 1, 25, 80, kBeneath, false, divided_box(2, 3, 8, 10, dividers, kFrame))});
  const auto is_divider = [&](int row) {
    for (const int r : dividers) {
      if (r == row) return true;
    }
    return false;
  };
  EXPECT_TRUE(testing::shows(d, 2, 3, "\xC9"s + std::string(8, '\xCD') + "\xBB"));
  EXPECT_TRUE(testing::shows(d, 9, 3, "\xC8"s + std::string(8, '\xCD') + "\xBC"));
  for (int row = 3; row <= 8; ++row) {
    const std::string expected = is_divider(row) ? "\xCC"s + std::string(8, '\xCD') + "\xB9"
                                                 : "\xBA"s + std::string(8, ' ') + "\xBA";
    EXPECT_TRUE(testing::shows(d, row, 3, expected)) << "row " << row;
    EXPECT_TRUE(testing::coloured(d, row, 3, 1, kFrame)) << "row " << row;
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, DividedBox,
                         ::testing::Values(Divided{"None", {}}, Divided{"One", {5}},
                                           Divided{"NextToBothEdges", {3, 8}},
                                           Divided{"SideBySide", {5, 6}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zentory::screen_engine
