// A pop-up drawn cell by cell over a patterned screen: a small fixture of its own (a
// double frame of 4 x 11 at row 3, column 5, light grey on red, a one-column drop
// shadow whose two corner cells show the screen beneath, a colour strip under a text
// that takes its colour from it, and a prompt between two markers), so that every
// cell's expected character and colour can be read off the definition.
#include <gtest/gtest.h>

#include <string>

#include "platform/runtime/run_control.h"
#include "screen_engine/screen.h"
#include "support/screen_test.h"

namespace zentory::screen_engine {
namespace {

using namespace std::string_literals;
using namespace terminal;
using testing::blank_area;
using testing::coloured;
using testing::shows;
namespace g = glyphs;

constexpr Attr kBase = kLightGreyOnRed;
constexpr Attr kBeneath = kLightGreyOnBlue;
constexpr Attr kShadow = kBlackOnBlack;
constexpr Attr kStrip = kYellowOnRed;
constexpr Attr kPromptColour = kRedOnLightGrey;

ScreenDefinition patterned_screen() {
  ScreenDefinition s = fixed_window(1, 1, 25, 80, kBeneath);
  for (int row = 1; row <= 25; ++row) s.elements.push_back(text(row, 1, std::string(80, 'x')));
  return s;
}

// The window: rows 3-7, columns 5-16 (the frame and its shadow).
ScreenDefinition small_popup() {
  ScreenDefinition s;
  s.rows = 5;
  s.cols = 12;
  s.top = 3;
  s.left = 5;
  s.base = kBase;
  s.popup = true;
  auto& e = s.elements;
  e.push_back(hline(3, 5, 11, g::kDoubleTopLeft, g::kDoubleHorizontal, g::kDoubleTopRight));
  append(e, sides(4, 5, 5, 15, Line::kDouble));
  e.push_back(hline(6, 5, 11, g::kDoubleBottomLeft, g::kDoubleHorizontal, g::kDoubleBottomRight));
  e.push_back(area(4, 16, 3, 1, kShadow));
  e.push_back(area(7, 6, 1, 11, kShadow));
  e.push_back(transparent_area(3, 16, 1, 1));
  e.push_back(transparent_area(7, 5, 1, 1));
  e.push_back(area(4, 7, 1, 5, kStrip));
  e.push_back(text(4, 7, "NOTE"));  // colour from beneath: the strip's
  e.push_back(text(4, 12, "!", kWhiteOnRed));
  e.push_back(marker(5, 6));
  e.push_back(pause(5, 7, " Go? ", kPromptColour));
  e.push_back(marker(5, 14));
  return s;
}

class PopUpLayout : public testing::ScreenTest {};

TEST_F(PopUpLayout, DrawsEveryCellAndRestoresTheScreenBeneath) {
  const ScreenDefinition beneath = patterned_screen();
  const ScreenDefinition prompt = small_popup();
  script().key(kEsc);
  int completed = 0, key = 0;
  CellScreen after_close;
  run([&] {
    Screen under = OPEN_SCREEN(beneath);
    {
      Screen pop = OPEN_SCREEN(prompt);
      ACCEPT();
      ACCEPT();
      completed = COMPLETED_FIELD();
      key = LAST_KEY();
    }
    after_close = runtime::display();
  });
  const CellScreen& d = shown();

  // The frame.
  EXPECT_TRUE(shows(d, 3, 5, "\xC9"s + std::string(9, '\xCD') + "\xBB"));
  EXPECT_TRUE(shows(d, 6, 5, "\xC8"s + std::string(9, '\xCD') + "\xBC"));
  for (const int row : {4, 5}) {
    EXPECT_TRUE(shows(d, row, 5, "\xBA")) << row;
    EXPECT_TRUE(shows(d, row, 15, "\xBA")) << row;
  }
  for (const int row : {3, 6}) EXPECT_TRUE(coloured(d, row, 5, 11, kBase)) << row;
  EXPECT_TRUE(coloured(d, 4, 5, 2, kBase));
  EXPECT_TRUE(coloured(d, 4, 13, 3, kBase));
  EXPECT_TRUE(blank_area(d, 5, 12, 1, 3, kBase));

  // The shadow, and the corner cells beside it showing the screen beneath.
  EXPECT_TRUE(blank_area(d, 4, 16, 3, 1, kShadow));
  EXPECT_TRUE(blank_area(d, 7, 6, 1, 11, kShadow));
  EXPECT_TRUE(shows(d, 3, 16, "x"));
  EXPECT_TRUE(coloured(d, 3, 16, 1, kBeneath));
  EXPECT_TRUE(shows(d, 7, 5, "x"));
  EXPECT_TRUE(coloured(d, 7, 5, 1, kBeneath));
  // Outside the window nothing changed.
  EXPECT_TRUE(shows(d, 2, 1, std::string(80, 'x')));
  EXPECT_TRUE(shows(d, 4, 1, "xxxx"));
  EXPECT_TRUE(shows(d, 5, 17, std::string(64, 'x')));
  EXPECT_TRUE(shows(d, 8, 1, std::string(80, 'x')));
  EXPECT_TRUE(coloured(d, 8, 1, 80, kBeneath));

  // The texts and their colours: the strip's colour under "NOTE", its own beside it.
  EXPECT_TRUE(shows(d, 4, 6, " NOTE !  "));
  EXPECT_TRUE(coloured(d, 4, 7, 5, kStrip));
  EXPECT_TRUE(coloured(d, 4, 12, 1, kWhiteOnRed));
  // The prompt while the pause field waits; the markers paint nothing.
  EXPECT_TRUE(shows(d, 5, 7, " Go? "));
  EXPECT_TRUE(coloured(d, 5, 7, 5, kPromptColour));
  EXPECT_TRUE(blank_area(d, 5, 6, 1, 1, kBase));
  EXPECT_TRUE(blank_area(d, 5, 14, 1, 1, kBase));

  // Esc on the prompt backs out to the first marker; closing brings the pattern back.
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(key, kEsc);
  for (int row = 1; row <= 25; ++row) {
    EXPECT_TRUE(shows(after_close, row, 1, std::string(80, 'x'))) << row;
    EXPECT_TRUE(coloured(after_close, row, 1, 80, kBeneath)) << row;
  }
}

}  // namespace
}  // namespace zentory::screen_engine
