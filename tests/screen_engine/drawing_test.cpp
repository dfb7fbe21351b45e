// Drawing and nesting screens: placement, the three drawing passes, display fields,
// repeat groups, saving and restoring what windows cover, and the area operations.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "data/picture.h"
#include "platform/runtime/run_control.h"
#include "screen_engine/open_screens/placement.h"
#include "screen_engine/screen.h"
#include "support/screen_test.h"

namespace zentory::screen_engine {
namespace {

using namespace std::string_literals;
using testing::blank_area;
using testing::coloured;
using testing::shows;
namespace g = glyphs;

// A typical test builds a ScreenDefinition, opens it inside run() and inspects runtime::display()
// while the Screen is still in scope. The checks have to come before the end of that scope,
// because closing a window puts back what it covered. The definitions are declared outside the
// lambda, so they outlive the screens opened from them.
class Drawing : public testing::ScreenTest {};

TEST_F(Drawing, FrameWithTransparentMiddleLeavesThePanelDrawnBeforeIt) {
  ScreenDefinition s = fixed_window(1, 1, 25, 80, kLightGreyOnBlue);
  s.elements.push_back(area(6, 3, 16, 76, kBlackOnLightGrey));
  // The box follows the panel in the element list, so a box that filled its interior would wipe
  // the panel out. The check at 6,3 holds only if the box draws its border alone.
  append(s.elements, box(1, 1, 25, 80, Line::kDouble));
  run([&] {
    Screen screen = OPEN_SCREEN(s);
    const terminal::CellScreen& d = runtime::display();
    EXPECT_TRUE(blank_area(d, 6, 3, 16, 76, kBlackOnLightGrey));
    EXPECT_TRUE(shows(d, 10, 1, "\xBA"));
    EXPECT_TRUE(shows(d, 10, 80, "\xBA"));
    // One corner, 78 horizontal pieces and one corner make up the full 80 columns.
    EXPECT_TRUE(shows(d, 1, 1, "\xC9"s + std::string(78, '\xCD') + "\xBB"));
    EXPECT_TRUE(shows(d, 25, 1, "\xC8"s + std::string(78, '\xCD') + "\xBC"));
    // The frame takes its colour from beneath: the base colour at column 1.
    EXPECT_TRUE(coloured(d, 10, 1, 1, kLightGreyOnBlue));
    // Column 2 lies between the frame in column 1 and the panel, which starts at column 3, so
    // neither may touch it.
    EXPECT_TRUE(blank_area(d, 10, 2, 1, 1, kLightGreyOnBlue));
  });
}

TEST_F(Drawing, ColourFromBeneathComesFromTheFirstCellForTheWholeText) {
  ScreenDefinition s = fixed_window(1, 1, 25, 80, kLightGreyOnBlue);
  s.elements.push_back(area(3, 24, 1, 21, kYellowOnBlue));
  // The text is 40 characters long but the area under it is only 21 wide. Columns 45 to 63 lie
  // over the blue base and still come out yellow, because the colour is looked up once, at column
  // 24, and not cell by cell.
  s.elements.push_back(text(3, 24, "Locate By Item Number, and past the area"));
  // Columns 10 to 15 end before the area starts at column 24, so this text finds the base colour
  // beneath it.
  s.elements.push_back(text(3, 10, "before", kFromBeneath));
  s.elements.push_back(text(4, 30, "own colour", kWhiteOnRed));
  run([&] {
    Screen screen = OPEN_SCREEN(s);
    EXPECT_TRUE(coloured(runtime::display(), 3, 24, 40, kYellowOnBlue));
    EXPECT_TRUE(coloured(runtime::display(), 3, 10, 6, kLightGreyOnBlue));
    EXPECT_TRUE(coloured(runtime::display(), 4, 30, 10, kWhiteOnRed));
  });
}

// Modifiers act after the colour has been settled. The bright text has no colour of its own: it
// first takes light grey on blue from the base and then becomes white on blue. Blinking only adds
// bit 0x80 to the attribute and leaves the yellow on red as it was.
TEST_F(Drawing, ModifiersApplyToTheResolvedColour) {
  ScreenDefinition s = fixed_window(1, 1, 25, 80, kLightGreyOnBlue);
  Element swapped_text = text(2, 2, "swap");
  swapped_text.swap = true;
  Element blinking = text(3, 2, "blink", kYellowOnRed);
  blinking.blink = true;
  Element bright = text(4, 2, "bright");
  bright.bright = true;
  s.elements = {swapped_text, blinking, bright};
  run([&] {
    Screen screen = OPEN_SCREEN(s);
    EXPECT_TRUE(coloured(runtime::display(), 2, 2, 4, swapped(kLightGreyOnBlue)));
    EXPECT_TRUE(coloured(runtime::display(), 3, 2, 5, kYellowOnRed | 0x80));
    EXPECT_TRUE(coloured(runtime::display(), 4, 2, 6, kWhiteOnBlue));
  });
}

// One window size with what is known about its position, and the corner it must get. Zero rows
// stand for the full height of the display, an empty top and left leave the choice to
// place_window, and an empty near means there is no current field to stay close to. The name
// becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
struct PlacementCase {
  const char* name;
  int rows, cols;
  std::optional<int> top, left;
  std::optional<open_screens::Rect> near;
  int want_row, want_col;
};

// These cases call place_window directly and need no screen, key script or run(), so the class
// does not build on ScreenTest.
class Placement : public ::testing::TestWithParam<PlacementCase> {};

// Going down, the row just below the field is tried first: a field at row 5, 3 high, gives 5 + 3 =
// 8. If the window would pass row 25, it goes above: at row 22, five rows from 23 would end at 27,
// so it starts at 22 - 5 = 17. With 15 rows around row 12 neither fits, and it is centred at (25 -
// 15) / 2 + 1 = 6.
TEST_P(Placement, LandsWhereTheRulesSay) {
  const PlacementCase& c = GetParam();
  const open_screens::Rect r = open_screens::place_window(c.rows, c.cols, c.top, c.left, c.near);
  EXPECT_EQ(r.row, c.want_row);
  EXPECT_EQ(r.col, c.want_col);
  EXPECT_EQ(r.height, c.rows == 0 ? 25 : c.rows);
}

// Going across, the column after the field comes first: 10 + 10 = 20. For a field at column 70, 20
// columns from 80 do not fit, so the window ends at the field's first column and starts at 70 - 20
// + 1 = 51. When that fails too, it is centred: (80 - 30) / 2 + 1 = 26. A fixed position is kept
// unless the window would leave the display; 10 by 30 at 20,60 moves to 16,51.
INSTANTIATE_TEST_SUITE_P(
    Windows, Placement,
    ::testing::Values(PlacementCase{"fixed", 12, 56, 7, 13, std::nullopt, 7, 13},
                      PlacementCase{"whole_display", 0, 80, std::nullopt, std::nullopt,
                                    open_screens::Rect{5, 5, 1, 4}, 1, 1},
                      PlacementCase{"full_size_window", 25, 80, std::nullopt, std::nullopt,
                                    open_screens::Rect{5, 5, 1, 4}, 1, 1},
                      PlacementCase{"below_and_right", 5, 20, std::nullopt, std::nullopt,
                                    open_screens::Rect{5, 10, 1, 10}, 6, 20},
                      PlacementCase{"below_a_tall_field", 5, 20, std::nullopt, std::nullopt,
                                    open_screens::Rect{5, 10, 3, 10}, 8, 20},
                      PlacementCase{"above_when_below_does_not_fit", 5, 20, std::nullopt,
                                    std::nullopt, open_screens::Rect{22, 10, 1, 10}, 17, 20},
                      PlacementCase{"centred_when_neither_fits", 15, 20, std::nullopt, std::nullopt,
                                    open_screens::Rect{12, 10, 1, 10}, 6, 20},
                      PlacementCase{"ending_at_the_field_column", 5, 20, std::nullopt, std::nullopt,
                                    open_screens::Rect{5, 70, 1, 10}, 6, 51},
                      PlacementCase{"centred_across", 5, 30, std::nullopt, std::nullopt,
                                    open_screens::Rect{5, 5, 1, 70}, 6, 26},
                      PlacementCase{"no_field_centres", 15, 51, std::nullopt, std::nullopt,
                                    std::nullopt, 6, 15},
                      PlacementCase{"fixed_position_pulled_onto_the_display", 10, 30, 20, 60,
                                    std::nullopt, 16, 51}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Drawing, PlacedWindowUsesRelativePositionsNextToTheCurrentField) {
  ScreenDefinition outer = fixed_window(1, 1, 25, 80, kLightGreyOnBlue);
  int variable = 0;
  outer.elements.push_back(
      entry(5, 10, data::pictures::item_number(), &variable, kBlackOnLightGrey));
  // No top or left is set, so the window is placed by the outer screen's current field, and its
  // element positions count from its own corner: 1,1 lands on 6,14. Windows with a fixed place,
  // such as the popup further down, give their elements display positions instead.
  ScreenDefinition inner;
  inner.rows = 5;
  inner.cols = 20;
  inner.base = kWhiteOnRed;
  inner.elements.push_back(text(1, 1, "corner"));
  run([&] {
    Screen a = OPEN_SCREEN(outer);
    Screen b = OPEN_SCREEN(inner);
    // The entry field ends at column 13: the window starts below it, right of its end.
    EXPECT_TRUE(shows(runtime::display(), 6, 14, "corner"));
    // The five rows run from 6 to 10, so row 10 is the last one in the window's colour and row 11
    // belongs to the outer screen again.
    EXPECT_TRUE(blank_area(runtime::display(), 10, 14, 1, 20, kWhiteOnRed));
    EXPECT_TRUE(blank_area(runtime::display(), 11, 14, 1, 20, kLightGreyOnBlue));
  });
}

TEST_F(Drawing, ClosingAWindowRestoresWhatItCoveredAndTheCursor) {
  ScreenDefinition outer = fixed_window(1, 1, 25, 80, kLightGreyOnBlue);
  outer.elements.push_back(text(8, 20, "underneath the window"));
  ScreenDefinition inner = fixed_window(1, 1, 25, 80, kWhiteOnRed);
  inner.rows = 5;
  inner.cols = 30;
  inner.top = 7;
  inner.left = 15;
  run([&] {
    Screen a = OPEN_SCREEN(outer);
    PLACE_CURSOR(3, 4);
    // This has to be a copy. A reference to the live display would change along with it and make
    // the later comparisons meaningless.
    const terminal::CellScreen before = runtime::display();
    {
      Screen b = OPEN_SCREEN(inner);
      // The cursor is changed while the window is open, so that closing it has a cursor state to
      // bring back as well as cells.
      HIDE_CURSOR();
      EXPECT_TRUE(blank_area(runtime::display(), 8, 20, 1, 21, kWhiteOnRed));
    }
    EXPECT_TRUE(runtime::display().text(8) == before.text(8));
    EXPECT_TRUE(coloured(runtime::display(), 8, 15, 30, kLightGreyOnBlue));
    EXPECT_EQ(runtime::display().cursor, before.cursor);
  });
}

TEST_F(Drawing, PopupTransparentAreaShowsTheDisplayBeneath) {
  ScreenDefinition outer = fixed_window(1, 1, 25, 80, kLightGreyOnBlue);
  outer.elements.push_back(text(7, 66, "XYZ", kYellowOnBlue));
  ScreenDefinition popup = fixed_window(1, 1, 25, 80, kLightGreyOnRed);
  popup.rows = 3;
  popup.cols = 10;
  popup.top = 7;
  popup.left = 59;
  popup.popup = true;
  // Column 68 is the popup's last one (59 + 10 - 1) and lies over the Z of the outer text.
  popup.elements.push_back(transparent_area(7, 68, 1, 1));
  // The s suffix keeps the byte 0 as a second character; a string made from the plain literal
  // would end after the a. The text therefore spans columns 66 and 67, and the Y beneath stays
  // hidden by the popup's blank.
  popup.elements.push_back(text(7, 66, "a\0"s));
  run([&] {
    Screen a = OPEN_SCREEN(outer);
    Screen b = OPEN_SCREEN(popup);
    const terminal::CellScreen& d = runtime::display();
    EXPECT_TRUE(shows(d, 7, 66, "a Z"));
    EXPECT_TRUE(coloured(d, 7, 66, 2, kLightGreyOnRed));
    // The transparent area shows the outer text's last cell in its colour; the text's
    // byte 0 keeps the base colour's blank drawn in pass 1.
    EXPECT_TRUE(coloured(d, 7, 68, 1, kYellowOnBlue));
  });
}

TEST_F(Drawing, DisplayFieldsShowThroughPicturesAndTextsAsGiven) {
  ScreenDefinition s = fixed_window(1, 1, 25, 80, kLightGreyOnBlue);
  s.elements.push_back(display(1, 2, 10, data::pictures::money(), kYellowOnBlue));
  s.elements.push_back(display(2, 3, 10, data::pictures::record_count()));
  s.elements.push_back(screen_string(3, 4, 10, 8, kBlackOnLightGrey));
  s.elements.push_back(display(4, 5, 10, data::pictures::item_number()));
  run([&] {
    Screen screen = OPEN_SCREEN(s);
    // Before any assignment: the picture's zero, a blank string.
    EXPECT_TRUE(shows(runtime::display(), 3, 10, "    0"));
    EXPECT_TRUE(blank_area(runtime::display(), 4, 10, 1, 8, kBlackOnLightGrey));
    SET_DISPLAY(1, 1234.5);
    SET_DISPLAY(2, 1234);
    // A string field cuts text to its width, here the first 8 characters, and DISPLAY_TEXT returns
    // the cut text.
    SET_DISPLAY_TEXT(3, "a text that is too long");
    // Text given to a field with a picture is not formatted by it: it stays at the left and is
    // filled up with blanks.
    SET_DISPLAY_TEXT(4, "12");
    EXPECT_TRUE(shows(runtime::display(), 2, 10, "  1,234.50"));
    EXPECT_TRUE(coloured(runtime::display(), 2, 10, 10, kYellowOnBlue));
    EXPECT_TRUE(shows(runtime::display(), 3, 10, "1,234"));
    EXPECT_TRUE(shows(runtime::display(), 4, 10, "a text t"));
    EXPECT_TRUE(shows(runtime::display(), 5, 10, "12  "));
    EXPECT_EQ(DISPLAY_TEXT(3), "a text t");
    EXPECT_EQ(DISPLAY_TEXT(1), "  1,234.50");
    // Without a picture the number is written as plain digits from the left and padded to the
    // field's 8 columns.
    SET_DISPLAY(3, -42);
    EXPECT_EQ(DISPLAY_TEXT(3), "-42     ");
    EXPECT_EQ(FIELD_ROW(ElementId{3}), 4);
    EXPECT_EQ(FIELD_COL(ElementId{3}), 10);
    EXPECT_EQ(FIELD_WIDTH(ElementId{3}), 8);
    // An id that no element has gives an empty text.
    EXPECT_EQ(DISPLAY_TEXT(99), "");
  });
}

TEST_F(Drawing, RepeatGroupsDrawEveryCopyAndAssignTheIndexedOne) {
  int slot = 1;
  ScreenDefinition s = fixed_window(1, 1, 25, 80, kLightGreyOnBlue);
  // The group makes six copies: three down, two rows apart, and two across, 40 columns apart. The
  // area and the text appear in each copy as soon as the screen opens, while slot only selects the
  // copy that the display calls work on.
  s.groups.push_back(RepeatGroup{7, 3, 2, 2, 40, &slot});
  s.elements.push_back(in_group(7, area(5, 3, 1, 10, kBlackOnCyan)));
  s.elements.push_back(in_group(7, text(5, 3, ">")));
  s.elements.push_back(in_group(7, screen_string(1, 5, 5, 6)));
  run([&] {
    Screen screen = OPEN_SCREEN(s);
    for (int n = 1; n <= 6; ++n) {
      // The index is read through the pointer when SET_DISPLAY runs, so slot must be set before
      // each call.
      slot = n;
      SET_DISPLAY(1, n);
    }
    // Copies run down the first column (entries 1-3), then the second (4-6).
    const int rows[] = {5, 7, 9};
    for (int j = 0; j < 2; ++j) {
      for (int i = 0; i < 3; ++i) {
        const int entry = j * 3 + i + 1;
        EXPECT_TRUE(shows(runtime::display(), rows[i], 3 + 40 * j, ">"));
        EXPECT_TRUE(shows(runtime::display(), rows[i], 5 + 40 * j, std::to_string(entry)));
        EXPECT_TRUE(coloured(runtime::display(), rows[i], 3 + 40 * j, 10, kBlackOnCyan));
      }
    }
    // Entry 5 is the second copy in the second column: row 5 + 2 = 7 and column 5 + 40 = 45. The
    // text, row and column queries all follow slot.
    slot = 5;
    EXPECT_EQ(DISPLAY_TEXT(1), "5     ");
    EXPECT_EQ(FIELD_ROW(ElementId{1}), 7);
    EXPECT_EQ(FIELD_COL(ElementId{1}), 45);
    slot = 9;  // no such copy: nothing is assigned
    SET_DISPLAY(1, 77);
    EXPECT_EQ(DISPLAY_TEXT(1), "");
  });
}

TEST_F(Drawing, FullScreenDropsOpenWindowsAndRestoresNothing) {
  ScreenDefinition outer = fixed_window(1, 1, 25, 80, kLightGreyOnBlue);
  ScreenDefinition window = fixed_window(1, 1, 25, 80, kWhiteOnRed);
  window.rows = 5;
  window.cols = 10;
  window.top = 3;
  window.left = 3;
  // With zero rows this definition covers the whole display. Opening it drops both screens below,
  // and closing it leaves the cleared display in place.
  ScreenDefinition cleared;
  cleared.rows = 0;
  cleared.base = kLightGreyOnBlack;
  run([&] {
    Screen a = OPEN_SCREEN(outer);
    Screen b = OPEN_SCREEN(window);
    { Screen cls = OPEN_SCREEN(cleared); }
    EXPECT_EQ(NEXT_FIELD(), 0);  // no screen open any more
    EXPECT_TRUE(blank_area(runtime::display(), 1, 1, 25, 80, kLightGreyOnBlack));
    // Both handles outlive their screens. Closing them now must not paint back the areas they had
    // saved, or parts of the old screens would return to the cleared display.
    b.close();
    a.close();
    EXPECT_TRUE(blank_area(runtime::display(), 1, 1, 25, 80, kLightGreyOnBlack));
  });
}

TEST_F(Drawing, ReopeningADefinitionClosesTheScreenItHad) {
  ScreenDefinition outer = fixed_window(1, 1, 25, 80, kLightGreyOnBlue);
  ScreenDefinition window = fixed_window(1, 1, 25, 80, kWhiteOnRed);
  window.rows = 3;
  window.cols = 10;
  window.top = 3;
  window.left = 3;
  window.elements.push_back(display(1, 3, 3, data::pictures::small_count()));
  run([&] {
    Screen a = OPEN_SCREEN(outer);
    Screen first = OPEN_SCREEN(window);
    SET_DISPLAY(1, 5);
    // The first handle is still in scope, so it is this call that closes its screen. The 5 goes
    // with it, and the new screen starts from the picture's zero.
    Screen second = OPEN_SCREEN(window);
    EXPECT_EQ(DISPLAY_TEXT(1), "  0");
    second.close();
    // Both are gone: the outer screen shows again.
    EXPECT_TRUE(blank_area(runtime::display(), 3, 3, 3, 10, kLightGreyOnBlue));
  });
}

TEST_F(Drawing, RestartDropsScreensWithoutRestoring) {
  // The lambda passed to restart_at captures nothing, so whatever it uses or reports has to be
  // static.
  static const ScreenDefinition* window_definition = nullptr;
  ScreenDefinition outer = fixed_window(1, 1, 25, 80, kLightGreyOnBlue);
  ScreenDefinition window = fixed_window(1, 1, 25, 80, kWhiteOnRed);
  window.rows = 3;
  window.cols = 10;
  window.top = 3;
  window.left = 3;
  window_definition = &window;
  static int restarts = 0;
  // A static is initialised once per process, so the count is set back here in case the test is
  // repeated in the same process.
  restarts = 0;
  static bool screens_left = true;
  static terminal::Cell cell_after;
  run([&] {
    Screen a = OPEN_SCREEN(outer);
    Screen b = OPEN_SCREEN(*window_definition);
    runtime::restart_at([] {
      ++restarts;
      screens_left = NEXT_FIELD() != 0;
      // Cell 4,4 is inside the window (rows 3 to 5, columns 3 to 12). Its red background after the
      // restart shows that dropping the screens did not restore the outer one.
      cell_after = runtime::display().at(4, 4);
    });
  });
  EXPECT_EQ(restarts, 1);
  EXPECT_FALSE(screens_left);
  EXPECT_EQ(cell_after.attr, kWhiteOnRed);
}

TEST_F(Drawing, BlankAreaTakesTheColourOfThePanelBeneathOrTheOverride) {
  ScreenDefinition s = fixed_window(1, 1, 25, 80, kLightGreyOnBlue);
  s.elements.push_back(area(6, 3, 5, 20, kBlackOnLightGrey));
  s.elements.push_back(text(7, 4, "slot text"));
  run([&] {
    Screen screen = OPEN_SCREEN(s);
    // The 30 columns cross from the base into the panel at column 3 and out again after column 22.
    // Each part keeps its own background, unlike a text, which takes one colour from its first
    // cell.
    BLANK_AREA(7, 1, 1, 30);
    EXPECT_TRUE(blank_area(runtime::display(), 7, 3, 1, 20, kBlackOnLightGrey));
    EXPECT_TRUE(blank_area(runtime::display(), 7, 1, 1, 2, kLightGreyOnBlue));
    // The override takes the foreground first and then the background. It applies to SHOW until it
    // is dropped, after which the text at row 24 gets the screen's colour again.
    runtime::set_colour_override(kBlack, kLightGrey);
    SHOW(25, 1, "progress");
    runtime::drop_colour_override();
    EXPECT_TRUE(coloured(runtime::display(), 25, 1, 8, kBlackOnLightGrey));
    SHOW(24, 1, "plain");
    EXPECT_TRUE(coloured(runtime::display(), 24, 1, 5, kLightGreyOnBlue));
  });
}

TEST_F(Drawing, BlankAreaWithoutAScreenIsLightGreyOnBlack) {
  run([] {
    // The display is filled with something visibly different first, so that the check can only
    // pass if BLANK_AREA, called without arguments, has cleared all of it.
    runtime::display().fill(1, 1, 25, 80, terminal::Cell{'x', kWhiteOnRed});
    BLANK_AREA();
    EXPECT_TRUE(blank_area(runtime::display(), 1, 1, 25, 80, kLightGreyOnBlack));
  });
}

TEST_F(Drawing, ScrollAreaMovesLinesAndBlanksTheFreedOnes) {
  ScreenDefinition s = fixed_window(1, 1, 25, 80, kLightGreyOnBlue);
  s.elements.push_back(area(5, 1, 6, 80, kBlackOnLightGrey));
  for (int r = 5; r <= 10; ++r) s.elements.push_back(text(r, 2, "line " + std::to_string(r)));
  run([&] {
    Screen screen = OPEN_SCREEN(s);
    SCROLL_AREA(5, 1, 6, 80, 2);
    EXPECT_TRUE(shows(runtime::display(), 5, 2, "line 7"));
    EXPECT_TRUE(shows(runtime::display(), 8, 2, "line 10"));
    EXPECT_TRUE(blank_area(runtime::display(), 9, 1, 2, 80, kBlackOnLightGrey));
    SCROLL_AREA(5, 1, 6, 80, -3);
    EXPECT_TRUE(blank_area(runtime::display(), 5, 1, 3, 80, kBlackOnLightGrey));
    EXPECT_TRUE(shows(runtime::display(), 8, 2, "line 7"));
    EXPECT_TRUE(shows(runtime::display(), 10, 2, "line 9"));
    // A count larger than the area's six rows leaves no line to keep and simply blanks it.
    SCROLL_AREA(5, 1, 6, 80, 25);
    EXPECT_TRUE(blank_area(runtime::display(), 5, 1, 6, 80, kBlackOnLightGrey));
  });
}

TEST_F(Drawing, OpeningSetsLastKeyToZeroAndTheHelpTopic) {
  ScreenDefinition s = fixed_window(1, 1, 25, 80, kLightGreyOnBlue);
  s.elements.push_back(marker(1, 1));
  script().keys({terminal::kEnter});
  run([&] {
    // A key is read before the screen opens so that LAST_KEY is not already zero; otherwise the
    // check after OPEN_SCREEN would prove nothing.
    READ_KEY();
    EXPECT_EQ(LAST_KEY(), terminal::kEnter);
    Screen screen = OPEN_SCREEN(s);
    EXPECT_EQ(LAST_KEY(), 0);
    EXPECT_EQ(NEXT_FIELD(), 1);
    EXPECT_EQ(COMPLETED_FIELD(), 0);
  });
}

}  // namespace
}  // namespace zentory::screen_engine
