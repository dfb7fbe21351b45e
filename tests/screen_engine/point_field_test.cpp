// Point fields over a list of slots, as the locate screens use them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/run_control.h"
#include "screen_engine/screen.h"
#include "support/screen_test.h"

namespace zentory::screen_engine {
namespace {

using namespace terminal;
using testing::coloured;
using testing::shows;

// Drives a point field, a bar moved over numbered slots, with scripted keys, and checks where the
// bar ends and how the field completes. The fixture builds the screen, then fills slots, places
// the bar, runs one accept and hands back four numbers for the tests to compare. Everything goes
// through the shared slot variable, which tells the repeat group which copy of the field and its
// text is meant, so it has to be set before a text is drawn or the accept starts.
constexpr int kSlotGroup = 1;
constexpr int kSlotText = 10;
constexpr Attr kPanel = kBlackOnLightGrey;

// Two markers, then a point field over `down` x `across` slots of 3 rows by 30 columns.
class PointField : public testing::ScreenTest {
 protected:
  ScreenDefinition list(int down, int across, FieldOptions options = {}) {
    ScreenDefinition s = fixed_window(1, 1, 25, 80, kLightGreyOnBlue);
    // Copies sit 3 rows and 40 columns apart, numbered down one column before the next: in a 3 x 2
    // list entry 5 is at row 9, column 43. The group holds the address of slot, so the definition
    // must not be used after the fixture is gone.
    s.groups.push_back(RepeatGroup{kSlotGroup, down, across, 3, 40, &slot});
    // The area does not count as a field, so the markers are fields 1 and 2 and the point field is
    // 3. The 2 given to point() is the field Esc leads to.
    s.elements = {marker(3, 57), marker(3, 57), area(6, 3, 3 * down, 76, kPanel),
                  point(6, 3, 3, 30, kSlotGroup, swapped(kPanel), 2, options),
                  in_group(kSlotGroup, screen_string(kSlotText, 7, 5, 20))};
    return s;
  }
  // Fills the slots named (others stay blank), starts the bar on `start`, runs the
  // point field with `keys` and returns (completed field, last key, entry chosen).
  std::vector<int> point_with(const ScreenDefinition& s, std::vector<int> filled, int start,
                              std::initializer_list<int> keys) {
    script().keys(keys);
    std::vector<int> out;
    run([&] {
      Screen screen = OPEN_SCREEN(s);
      for (const int n : filled) {
        slot = n;
        SET_DISPLAY_TEXT(kSlotText, "entry " + std::to_string(n));
      }
      slot = start;
      // Going straight to field 3 passes over the markers, so the single accept below runs the
      // point field.
      GO_TO_FIELD(3);
      ACCEPT();
      out = {COMPLETED_FIELD(), LAST_KEY(), CHOSEN_ENTRY(), slot};
      // Copied while the screen is still open, because it goes out of scope when the lambda ends.
      after_ = runtime::display();
    });
    return out;
  }
  int slot = 1;
  CellScreen after_;
};

TEST_F(PointField, EnterChoosesTheEntryUnderTheBar) {
  const auto s = list(5, 1);
  EXPECT_EQ(point_with(s, {1, 2, 3, 4, 5}, 2, {kDown, kEnter}),
            (std::vector<int>{3, kEnter, 3, 3}));
}

TEST_F(PointField, UpOnTheTopAndDownOnTheBottomCompleteForward) {
  const auto s = list(5, 1);
  EXPECT_EQ(point_with(s, {1, 2, 3, 4, 5}, 1, {kUp}), (std::vector<int>{3, kUp, 1, 1}));
  // The first Down moves the bar from 4 to 5; only the second finds nothing below and completes
  // the field.
  EXPECT_EQ(point_with(s, {1, 2, 3, 4, 5}, 4, {kDown, kDown}), (std::vector<int>{3, kDown, 5, 5}));
}

TEST_F(PointField, WrapGoesRoundTheColumnInstead) {
  const auto s = list(5, 1, FieldOptions{.wrap = true});
  EXPECT_EQ(point_with(s, {1, 2, 3, 4, 5}, 1, {kUp, kEnter})[2], 5);
  EXPECT_EQ(point_with(s, {1, 2, 3, 4, 5}, 5, {kDown, kEnter})[2], 1);
}

TEST_F(PointField, BlankEntriesAreSkippedAndCannotBeStartedOn) {
  const auto s = list(5, 1);
  EXPECT_EQ(point_with(s, {1, 2, 4}, 2, {kDown, kEnter})[2], 4);
  // Entry 3 is blank and its neighbours 2 and 4 are equally near; the bar starts on the lower one.
  EXPECT_EQ(point_with(s, {2, 4}, 3, {kEnter})[2], 2);
  EXPECT_EQ(point_with(s, {1, 2, 4}, 2, {kEnd, kEnter})[2], 4);
  EXPECT_EQ(point_with(s, {2, 4}, 4, {kHome, kEnter})[2], 2);
  // Down from the last filled entry: nothing below can be reached.
  EXPECT_EQ(point_with(s, {1, 2}, 2, {kDown}), (std::vector<int>{3, kDown, 2, 2}));
}

TEST_F(PointField, AllBlankCompletesAtOnceWithTheKeyUnchanged) {
  const auto s = list(5, 1);
  script().key('q');
  std::vector<int> out;
  run([&] {
    Screen screen = OPEN_SCREEN(s);
    // Takes the 'q', making it the last key. With no slot filled the accept then completes without
    // reading another key, so 'q' is still reported.
    READ_KEY();
    GO_TO_FIELD(3);
    ACCEPT();
    out = {COMPLETED_FIELD(), LAST_KEY()};
  });
  EXPECT_EQ(out, (std::vector<int>{3, 'q'}));
}

TEST_F(PointField, KeysThatCompleteForwardAtOnce) {
  const auto s = list(5, 1);
  // The casts keep the whole list int; a braced list mixing char and int gives the loop no single
  // type to deduce.
  for (const int key : {kEnter, kBackspace, kPgUp, kPgDn, kIns, kDel, kCtrlPgUp, kCtrlPgDn,
                        static_cast<int>(' '), static_cast<int>('7'), 254, 255}) {
    EXPECT_EQ(point_with(s, {1, 2, 3}, 2, {key}), (std::vector<int>{3, key, 2, 2})) << key;
  }
}

TEST_F(PointField, OtherKeysBeepAndTheBarStays) {
  const auto s = list(5, 1);
  const long before = beeps();
  EXPECT_EQ(point_with(s, {1, 2, 3}, 2, {kF10, kEnter})[2], 2);
  EXPECT_EQ(beeps(), before + 1);
}

TEST_F(PointField, EscGoesToTheNamedWayBack) {
  const auto s = list(5, 1);
  // The bar had reached 3 when Esc came, yet slot is back at 2 and the chosen entry is 0.
  EXPECT_EQ(point_with(s, {1, 2, 3}, 2, {kDown, kEsc}), (std::vector<int>{2, kEsc, 0, 2}));
}

TEST_F(PointField, TabAndShiftTabFollowTheEntryNumbers) {
  const auto s = list(3, 2);
  EXPECT_EQ(point_with(s, {1, 2, 3, 4, 5, 6}, 3, {kTab, kEnter})[2], 4);
  EXPECT_EQ(point_with(s, {1, 2, 3, 4, 5, 6}, 4, {kShiftTab, kShiftTab, kEnter})[2], 2);
  EXPECT_EQ(point_with(s, {1, 2, 3, 4, 5, 6}, 6, {kTab, kEnter})[2], 6);
}

TEST_F(PointField, LeftAndRightMoveAColumnAndWrap) {
  const auto s = list(3, 2);
  EXPECT_EQ(point_with(s, {1, 2, 3, 4, 5, 6}, 2, {kRight, kEnter})[2], 5);
  EXPECT_EQ(point_with(s, {1, 2, 3, 4, 5, 6}, 5, {kRight, kEnter})[2], 2);
  EXPECT_EQ(point_with(s, {1, 2, 3, 4, 5, 6}, 2, {kLeft, kEnter})[2], 5);
  // The entry beside is blank: the nearest filled one in that column.
  EXPECT_EQ(point_with(s, {1, 2, 3, 4}, 3, {kRight, kEnter})[2], 4);
}

TEST_F(PointField, BarShowsInTheSelectedColourAndStaysAfterCompletion) {
  const auto s = list(5, 1);
  point_with(s, {1, 2, 3}, 2, {kEnter});
  // The last frame is the display as the field waited for Enter. Entry 2 covers rows 9 to 11, so
  // row 12 already belongs to entry 3 and keeps the panel's colour.
  const CellScreen& waiting = script().frames().back();
  EXPECT_TRUE(coloured(waiting, 9, 3, 30, swapped(kPanel)));
  EXPECT_TRUE(coloured(waiting, 11, 3, 30, swapped(kPanel)));
  EXPECT_TRUE(coloured(waiting, 12, 3, 30, kPanel));
  EXPECT_TRUE(shows(waiting, 10, 5, "entry 2"));
  EXPECT_TRUE(coloured(after_, 10, 3, 30, swapped(kPanel)));
}

TEST_F(PointField, DrawingOverTheBarTakesItOffFirst) {
  const auto s = list(5, 1);
  script().keys({kEnter});
  CellScreen scrolled;
  run([&] {
    Screen screen = OPEN_SCREEN(s);
    for (const int n : {1, 2, 3}) {
      slot = n;
      SET_DISPLAY_TEXT(kSlotText, "entry " + std::to_string(n));
    }
    slot = 1;
    GO_TO_FIELD(3);
    ACCEPT();
    SET_DISPLAY_TEXT(kSlotText, "changed");  // over the bar
    // Rows 6 to 20 move up by 3: "entry 2" goes from row 10 to row 7, and row 18 is the first of
    // the three rows left empty.
    SCROLL_AREA(6, 3, 15, 76, 3);
    scrolled = runtime::display();
  });
  EXPECT_TRUE(coloured(scrolled, 6, 3, 76, kPanel));
  EXPECT_TRUE(shows(scrolled, 7, 5, "entry 2"));
  EXPECT_TRUE(coloured(scrolled, 18, 3, 76, kPanel));
}

TEST_F(PointField, FieldPositionIsTheIndexedCopy) {
  const auto s = list(5, 1);
  std::vector<int> at;
  run([&] {
    Screen screen = OPEN_SCREEN(s);
    slot = 4;
    // No accept is needed: slot 4 alone puts the field at row 6 + 3 * 3 = 15.
    at = {FIELD_ROW(3), FIELD_COL(3), FIELD_HEIGHT(3), FIELD_WIDTH(3)};
  });
  EXPECT_EQ(at, (std::vector<int>{15, 3, 3, 30}));
}

}  // namespace
}  // namespace zentory::screen_engine
