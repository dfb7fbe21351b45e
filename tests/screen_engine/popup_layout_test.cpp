// A real screen drawn cell by cell: the print confirmation pop-up (12 x 56 at row 7,
// column 13, light grey on red, framed, with a drop shadow whose two corner cells show
// the screen beneath), opened over a patterned screen.
#include <gtest/gtest.h>

#include <string>

#include "platform/run/run_control.h"
#include "screen_engine/screen.h"
#include "support/screen_test.h"

namespace zentory::screens {
namespace {

using namespace std::string_literals;
using namespace terminal;
using testing::blank_area;
using testing::coloured;
using testing::shows;
namespace g = glyphs;

constexpr Attr kBase = kLightGreyOnRed;
constexpr Attr kBeneath = kLightGreyOnBlue;

ScreenDefinition patterned_screen() {
  ScreenDefinition s = fixed_window(1, 1, 25, 80, kBeneath);
  for (int row = 1; row <= 25; ++row) s.elements.push_back(text(row, 1, std::string(80, 'x')));
  return s;
}

ScreenDefinition confirmation() {
  ScreenDefinition s;
  s.rows = 12;
  s.cols = 56;
  s.top = 7;
  s.left = 13;
  s.base = kBase;
  s.popup = true;
  auto& e = s.elements;
  e.push_back(hline(7, 13, 55, g::kDoubleTopLeft, g::kDoubleHorizontal, g::kDoubleTopRight));
  append(e, sides(8, 8, 13, 67, Line::kDouble));
  e.push_back(hline(9, 13, 55, g::kDoubleTeeRight, g::kDoubleHorizontal, g::kDoubleTeeLeft));
  append(e, sides(10, 14, 13, 67, Line::kDouble));
  e.push_back(hline(15, 13, 55, g::kDoubleTeeRight, g::kDoubleHorizontal, g::kDoubleTeeLeft));
  append(e, sides(16, 16, 13, 67, Line::kDouble));
  e.push_back(hline(17, 13, 55, g::kDoubleBottomLeft, g::kDoubleHorizontal, g::kDoubleBottomRight));
  e.push_back(area(8, 68, 10, 1, kBlackOnBlack));
  e.push_back(area(18, 14, 1, 55, kBlackOnBlack));
  e.push_back(transparent_area(7, 68, 1, 1));
  e.push_back(transparent_area(18, 13, 1, 1));
  e.push_back(text(8, 24, "* * * *", kWhiteOnRed));
  e.push_back(area(8, 32, 1, 18, kYellowOnRed));
  e.push_back(text(8, 32, "A T T E N T I O N"));
  e.push_back(text(8, 50, "* * * *", kWhiteOnRed));
  e.push_back(text(10, 25, "A Report Is About To be Printed"));
  e.push_back(text(12, 20, "Check the Power And Paper On Your Printer"));
  e.push_back(text(14, 27, "And Press Enter"));
  e.push_back(text(14, 43, "\x11\xD9", kWhiteOnRed));
  e.push_back(text(14, 46, "To Print"));
  e.push_back(marker(14, 54));
  e.push_back(
      pause(16, 15, " Press [ENTER] to Print  -  ESCAPE [Esc] To Cancel ", kRedOnLightGrey));
  e.push_back(marker(16, 66));
  return s;
}

class ConfirmationLayout : public testing::ScreenTest {};

TEST_F(ConfirmationLayout, DrawsEveryCellAndRestoresTheScreenBeneath) {
  const ScreenDefinition beneath = patterned_screen();
  const ScreenDefinition prompt = confirmation();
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
  EXPECT_TRUE(shows(d, 7, 13, "\xC9"s + std::string(53, '\xCD') + "\xBB"));
  EXPECT_TRUE(shows(d, 9, 13, "\xCC"s + std::string(53, '\xCD') + "\xB9"));
  EXPECT_TRUE(shows(d, 15, 13, "\xCC"s + std::string(53, '\xCD') + "\xB9"));
  EXPECT_TRUE(shows(d, 17, 13, "\xC8"s + std::string(53, '\xCD') + "\xBC"));
  for (const int row : {8, 10, 11, 12, 13, 14, 16}) {
    EXPECT_TRUE(shows(d, row, 13, "\xBA")) << row;
    EXPECT_TRUE(shows(d, row, 67, "\xBA")) << row;
    EXPECT_TRUE(coloured(d, row, 13, 1, kBase)) << row;
    EXPECT_TRUE(coloured(d, row, 67, 1, kBase)) << row;
  }
  for (const int row : {10, 11, 12, 13}) EXPECT_TRUE(coloured(d, row, 13, 55, kBase)) << row;
  for (const int row : {7, 9, 15, 17}) EXPECT_TRUE(coloured(d, row, 13, 55, kBase)) << row;

  // The shadow, and the corner cells beside it showing the screen beneath.
  EXPECT_TRUE(blank_area(d, 8, 68, 10, 1, kBlackOnBlack));
  EXPECT_TRUE(blank_area(d, 18, 14, 1, 55, kBlackOnBlack));
  EXPECT_TRUE(shows(d, 7, 68, "x"));
  EXPECT_TRUE(coloured(d, 7, 68, 1, kBeneath));
  EXPECT_TRUE(shows(d, 18, 13, "x"));
  EXPECT_TRUE(coloured(d, 18, 13, 1, kBeneath));
  // Outside the window nothing changed.
  EXPECT_TRUE(shows(d, 6, 1, std::string(80, 'x')));
  EXPECT_TRUE(shows(d, 12, 69, std::string(12, 'x')));
  EXPECT_TRUE(shows(d, 19, 1, std::string(80, 'x')));

  // The texts and their colours.
  EXPECT_TRUE(shows(d, 8, 14, "          * * * * A T T E N T I O N * * * *"));
  EXPECT_TRUE(coloured(d, 8, 24, 7, kWhiteOnRed));
  EXPECT_TRUE(coloured(d, 8, 32, 18, kYellowOnRed));
  EXPECT_TRUE(coloured(d, 8, 50, 7, kWhiteOnRed));
  EXPECT_TRUE(coloured(d, 8, 57, 10, kBase));
  EXPECT_TRUE(shows(d, 10, 25, "A Report Is About To be Printed"));
  EXPECT_TRUE(shows(d, 12, 20, "Check the Power And Paper On Your Printer"));
  EXPECT_TRUE(shows(d, 14, 27, "And Press Enter \x11\xD9 To Print"));
  EXPECT_TRUE(coloured(d, 14, 27, 16, kBase));
  EXPECT_TRUE(coloured(d, 14, 43, 2, kWhiteOnRed));
  EXPECT_TRUE(coloured(d, 14, 45, 9, kBase));
  // The prompt while the pause field waits.
  EXPECT_TRUE(shows(d, 16, 15, " Press [ENTER] to Print  -  ESCAPE [Esc] To Cancel "));
  EXPECT_TRUE(coloured(d, 16, 15, 51, kRedOnLightGrey));
  EXPECT_TRUE(blank_area(d, 16, 14, 1, 1, kBase));
  EXPECT_TRUE(blank_area(d, 16, 66, 1, 1, kBase));

  // Esc on the prompt backs out to the first marker; closing brings the pattern back.
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(key, kEsc);
  for (int row = 1; row <= 25; ++row) {
    EXPECT_TRUE(shows(after_close, row, 1, std::string(80, 'x'))) << row;
    EXPECT_TRUE(coloured(after_close, row, 1, 80, kBeneath)) << row;
  }
}

}  // namespace
}  // namespace zentory::screens
