// The printer warning: its pop-up (frame, texts, colours, the shadow whose two corner
// cells show the display beneath), the prompt shown while it waits, the keys that
// confirm or cancel, ACTION, and the Esc mapping it takes away.
#include "reports/confirm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/run_control.h"
#include "records/globals.h"
#include "screen_engine/screen.h"
#include "support/screen_test.h"

namespace zentory::reports {
namespace {

using namespace screen_engine;
using namespace terminal;
using testing::blank_area;
using testing::coloured;
using testing::shows;

// Nonzero, so an ACTION set to 0 by a confirmed prompt differs from one that was left alone.
constexpr std::int16_t kActionBefore = 2;
const std::string kPrompt = " Press [ENTER] to Print  -  ESCAPE [Esc] To Cancel ";

class ConfirmTest : public testing::ScreenTest {
 protected:
  // ACTION is a global that outlives a test, while googletest builds a new fixture for each one,
  // so setting it here stops a confirmed case from leaking its 0 into the next.
  ConfirmTest() { records::ACTION = kActionBefore; }

  // A caller's screen: light grey on blue with a mark in each of the two cells beside
  // the pop-up's shadow, so that what shows through them can be told apart.
  static ScreenDefinition beneath() {
    ScreenDefinition s = fixed_window(1, 1, 25, 80, kLightGreyOnBlue);
    // The pop-up covers rows 7 to 17 and columns 13 to 67, and its shadow falls one row down and
    // one column right. That leaves (7, 68) and (18, 13) uncovered, so the marks go exactly there.
    s.elements = {text(7, 68, "A", kYellowOnBlue), text(18, 13, "B", kWhiteOnBlue),
                  text(12, 5, "caller", kLightCyanOnBlue)};
    return s;
  }

  struct Outcome {
    bool confirmed = false;
    // Differs from the key zero that Ctrl-Enter reports, so a run that ends before LAST_KEY is
    // read does not pass for that case.
    int last_key = -1;
  };
  // CONFIRM over the caller's screen.
  Outcome confirm_over_caller() {
    Outcome outcome;
    const ScreenDefinition caller = beneath();
    run([&] {
      // The screen stays open until the lambda ends, so CONFIRM draws over it and LAST_KEY is read
      // before it closes.
      Screen screen = OPEN_SCREEN(caller);
      outcome.confirmed = CONFIRM();
      outcome.last_key = LAST_KEY();
    });
    return outcome;
  }
};

TEST_F(ConfirmTest, PopUpStandsWhereItsLayoutPutsIt) {
  script().key(kEsc);
  confirm_over_caller();
  // Read after the run, yet it still holds the pop-up and its prompt as they stood during the
  // wait.
  const CellScreen& s = shown();

  // Two corners and 53 line cells make 55, which is columns 13 to 67.
  EXPECT_TRUE(shows(s, 7, 13, "\xC9" + std::string(53, '\xCD') + "\xBB"));
  for (const int row : {8, 10, 11, 12, 13, 14, 16}) {
    EXPECT_TRUE(shows(s, row, 13, "\xBA")) << "row " << row;
    EXPECT_TRUE(shows(s, row, 67, "\xBA")) << "row " << row;
  }
  for (const int row : {9, 15}) {
    EXPECT_TRUE(shows(s, row, 13, "\xCC" + std::string(53, '\xCD') + "\xB9")) << "row " << row;
  }
  EXPECT_TRUE(shows(s, 17, 13, "\xC8" + std::string(53, '\xCD') + "\xBC"));
  for (const int row : {7, 9, 15, 17}) {
    EXPECT_TRUE(coloured(s, row, 13, 55, kLightGreyOnRed)) << "row " << row;
  }
  // Only the two border columns are checked here, because the texts between them have colours of
  // their own.
  for (int row = 8; row <= 16; ++row) {
    EXPECT_TRUE(coloured(s, row, 13, 1, kLightGreyOnRed)) << "row " << row;
    EXPECT_TRUE(coloured(s, row, 67, 1, kLightGreyOnRed)) << "row " << row;
  }

  EXPECT_TRUE(shows(s, 8, 24, "* * * * A T T E N T I O N * * * *"));
  EXPECT_TRUE(coloured(s, 8, 24, 7, kWhiteOnRed));
  // Covers the 17 characters of the spaced word from column 32 and the blank after it, up to
  // column 49. The blank at column 31 is in neither colour check.
  EXPECT_TRUE(coloured(s, 8, 32, 18, kYellowOnRed));
  EXPECT_TRUE(coloured(s, 8, 50, 7, kWhiteOnRed));
  EXPECT_TRUE(shows(s, 10, 25, "A Report Is About To be Printed"));
  EXPECT_TRUE(shows(s, 12, 20, "Check the Power And Paper On Your Printer"));
  EXPECT_TRUE(shows(s, 14, 27, "And Press Enter \x11\xD9 To Print"));
  EXPECT_TRUE(coloured(s, 14, 27, 16, kLightGreyOnRed));
  // The 16 characters before the symbol fill columns 27 to 42, so its two cells are 43 and 44 and
  // the rest starts at 45.
  EXPECT_TRUE(coloured(s, 14, 43, 2, kWhiteOnRed));
  EXPECT_TRUE(coloured(s, 14, 45, 9, kLightGreyOnRed));
}

TEST_F(ConfirmTest, ShadowIsBlackAndItsCornerCellsShowTheCallersScreen) {
  script().key(kEsc);
  confirm_over_caller();
  const CellScreen& s = shown();
  EXPECT_TRUE(blank_area(s, 8, 68, 10, 1, kBlackOnBlack));
  // As wide as the frame but shifted one column: 14 to 68, meeting the right-hand strip below row
  // 17.
  EXPECT_TRUE(blank_area(s, 18, 14, 1, 55, kBlackOnBlack));
  EXPECT_TRUE(shows(s, 7, 68, "A"));
  EXPECT_TRUE(coloured(s, 7, 68, 1, kYellowOnBlue));
  EXPECT_TRUE(shows(s, 18, 13, "B"));
  EXPECT_TRUE(coloured(s, 18, 13, 1, kWhiteOnBlue));
  // Around the window the caller's screen is untouched.
  EXPECT_TRUE(coloured(s, 6, 13, 56, kLightGreyOnBlue));
  EXPECT_TRUE(coloured(s, 7, 69, 1, kLightGreyOnBlue));
  EXPECT_TRUE(shows(s, 12, 5, "caller"));
}

TEST_F(ConfirmTest, PromptShowsWhileItWaitsInRedOnLightGrey) {
  // The colour check below spans 51 cells, so a changed prompt text must stop the test here first.
  ASSERT_EQ(kPrompt.size(), 51u);
  script().key(kEsc);
  confirm_over_caller();
  EXPECT_TRUE(shows(shown(), 16, 15, kPrompt));
  EXPECT_TRUE(coloured(shown(), 16, 15, 51, kRedOnLightGrey));
  EXPECT_FALSE(shown().cursor.visible);
}

TEST_F(ConfirmTest, CallersScreenComesBackWhole) {
  script().key(kEnter);
  const ScreenDefinition caller = beneath();
  CellScreen before, after;
  run([&] {
    Screen screen = OPEN_SCREEN(caller);
    before = runtime::display();
    (void)CONFIRM();
    // Taken while the caller's screen is still open; after the lambda the comparison would no
    // longer be about what CONFIRM put back.
    after = runtime::display();
  });
  for (int row = 1; row <= kRows; ++row) {
    for (int col = 1; col <= kCols; ++col) {
      ASSERT_EQ(after.at(row, col), before.at(row, col)) << "(" << row << ", " << col << ")";
    }
  }
}

struct KeysCase {
  const char* name;
  std::vector<int> keys;
  bool confirmed;
  int last_key;
  long beeps;
};

class ConfirmKeys : public ConfirmTest, public ::testing::WithParamInterface<KeysCase> {};

TEST_P(ConfirmKeys, AnswerLastKeyActionAndBeeps) {
  for (const int key : GetParam().keys) script().key(key);
  const Outcome outcome = confirm_over_caller();
  EXPECT_EQ(outcome.confirmed, GetParam().confirmed);
  EXPECT_EQ(outcome.last_key, GetParam().last_key);
  EXPECT_EQ(records::ACTION, GetParam().confirmed ? 0 : kActionBefore);
  EXPECT_EQ(beeps(), GetParam().beeps);
  // Every scripted key must be used up, which proves that keys before the last did not end the
  // prompt. With Down, F9, space and Enter, the first three beep and only Enter answers.
  EXPECT_EQ(script().keys_left(), 0u) << "the prompt stopped reading too early";
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ConfirmKeys,
    ::testing::Values(KeysCase{"EnterPrints", {kEnter}, true, kEnter, 0},
                      KeysCase{"CtrlEnterPrintsWithKeyZero", {kCtrlEnter}, true, kNoKey, 0},
                      KeysCase{"EscCancels", {kEsc}, false, kEsc, 0},
                      KeysCase{"CtrlEscCancelsToo", {kCtrlEsc}, false, kCtrlEsc, 0},
                      KeysCase{"LetterBeepsAndThePromptWaitsAgain", {'p', kEsc}, false, kEsc, 1},
                      KeysCase{"EveryOtherKeyBeeps", {kDown, kF9, ' ', kEnter}, true, kEnter, 3},
                      KeysCase{"UpBacksOutButDoesNotCancel", {kUp, kEnter}, true, kEnter, 0},
                      KeysCase{"CtrlEscAfterABeep", {'x', kCtrlEsc}, false, kCtrlEsc, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConfirmTest, EscMappedToEnterStillCancelsAndTheMappingStaysRemoved) {
  // The first Esc answers CONFIRM and the second is left for READ_KEY, which would return Enter if
  // the mapping had come back.
  script().keys({kEsc, kEsc});
  // Starts as true so that the expected false can only come from CONFIRM.
  bool confirmed = true;
  int key_after = 0;
  run([&] {
    MAP_KEY(kEsc, kEnter);  // as the closing pages leave it
    confirmed = CONFIRM();
    key_after = READ_KEY();
  });
  EXPECT_FALSE(confirmed);
  EXPECT_EQ(key_after, kEsc);
  EXPECT_EQ(records::ACTION, kActionBefore);
}

TEST_F(ConfirmTest, OtherMappingsAreLeftAlone) {
  // Enter answers the prompt, leaving 'a' to show that its mapping to 'b' still works afterwards.
  script().keys({kEnter, 'a'});
  int key_after = 0;
  run([&] {
    MAP_KEY('a', 'b');
    (void)CONFIRM();
    key_after = READ_KEY();
  });
  EXPECT_EQ(key_after, 'b');
}

}  // namespace
}  // namespace zentory::reports
