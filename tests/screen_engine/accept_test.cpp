// The accept loop with marker, pause and menu fields: completion forward and backward,
// terminator keys, finishing mode, key translation, help and Ctrl-Break.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/calendar.h"
#include "data/fixed_text.h"
#include "data/picture.h"
#include "platform/runtime/run_control.h"
#include "screen_engine/screen.h"
#include "support/screen_test.h"

namespace zentory::screen_engine {
namespace {

using namespace terminal;
using testing::coloured;
using testing::shows;
using testing::text_picture;

class Accept : public testing::ScreenTest {
 protected:
  static ScreenDefinition window(std::vector<Element> elements) {
    ScreenDefinition s = fixed_window(1, 1, 25, 80, kLightGreyOnBlue);
    s.elements = std::move(elements);
    return s;
  }
  // What each ACCEPT of a run ended with.
 public:
  struct Step {
    int field;
    int key;
    friend bool operator==(const Step&, const Step&) = default;
  };
  static Step accept_once() {
    ACCEPT();
    return Step{COMPLETED_FIELD(), LAST_KEY()};
  }
  // Opens a form whose first field is a marker, shows its values, makes Ctrl-Enter the
  // terminator and lets the marker complete: the next ACCEPT runs the first entry.
  [[nodiscard]] static Screen open_form(const ScreenDefinition& s) {
    Screen screen = OPEN_SCREEN(s);
    SHOW_VALUES();
    TERMINATOR_KEYS();
    TERMINATOR_KEYS(kCtrlEnter);
    ACCEPT();
    return screen;
  }
};

void PrintTo(const Accept::Step& s, std::ostream* os);

TEST_F(Accept, MarkersCompleteAtOnceWithTheLastKeyUnchanged) {
  const ScreenDefinition s = window({marker(1, 1), marker(1, 1)});
  script().key('q');
  std::vector<int> fields, keys;
  run([&] {
    Screen screen = OPEN_SCREEN(s);
    READ_KEY();
    for (int i = 0; i < 3; ++i) {
      ACCEPT();
      fields.push_back(COMPLETED_FIELD());
      keys.push_back(LAST_KEY());
    }
  });
  EXPECT_EQ(fields, (std::vector<int>{1, 2, 1}));
  EXPECT_EQ(keys, (std::vector<int>{'q', 'q', 'q'}));
}

TEST_F(Accept, NoOpenScreenStopsWithItsMessage) {
  script().key(kEnter);
  int completed = -1;
  const int code = run([&] {
    ACCEPT();
    completed = COMPLETED_FIELD();
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(completed, 0);
  bool prompt_seen = false;
  for (const auto& frame : script().frames()) {
    if (frame.text(13).find("'NO OPEN SCREEN'") != std::string::npos) prompt_seen = true;
  }
  EXPECT_TRUE(prompt_seen);
}

// The pause-field pattern of the notices and the print confirmation.
class PauseField : public Accept {
 protected:
  const ScreenDefinition s =
      window({marker(14, 54), pause(16, 15, " Press [ENTER] ", kRedOnLightGrey), marker(16, 66)});
};

TEST_F(PauseField, AnyKeyCompletesForwardAndTheNextAcceptGoesOn) {
  script().keys({'x', kEnter});
  std::vector<Step> steps;
  run([&] {
    Screen screen = OPEN_SCREEN(s);
    steps.push_back(accept_once());  // marker 1 at once
    steps.push_back(accept_once());  // the pause reads 'x'
    GO_TO_FIELD(2);
    steps.push_back(accept_once());  // Enter
    steps.push_back(accept_once());  // marker 3
  });
  EXPECT_EQ(steps, (std::vector<Step>{{1, 0}, {2, 'x'}, {2, kEnter}, {3, kEnter}}));
}

TEST_F(PauseField, EscAndUpGoBackToTheFirstMarker) {
  for (const int key : {kEsc, kUp}) {
    script().key(key);
    Step step{};
    run([&] {
      Screen screen = OPEN_SCREEN(s);
      GO_TO_FIELD(2);
      step = accept_once();
    });
    EXPECT_EQ(step, (Step{1, key}));
  }
}

TEST_F(PauseField, PromptShowsOnlyWhileWaiting) {
  script().key(kEnter);
  std::string row_after;
  run([&] {
    Screen screen = OPEN_SCREEN(s);
    GO_TO_FIELD(2);
    ACCEPT();
    row_after = runtime::display().text(16, 15, 15);
  });
  ASSERT_FALSE(script().frames().empty());
  EXPECT_TRUE(shows(script().frames().back(), 16, 15, " Press [ENTER] "));
  EXPECT_TRUE(coloured(script().frames().back(), 16, 15, 15, kRedOnLightGrey));
  EXPECT_EQ(row_after, std::string(15, ' '));
}

TEST_F(PauseField, CtrlBreakShowsTheStopPromptAndTheWaitGoesOn) {
  script().keys({kCtrlBreak, kEnter, 'k'});
  Step step{};
  run([&] {
    Screen screen = OPEN_SCREEN(s);
    GO_TO_FIELD(2);
    step = accept_once();
  });
  // Enter answered the prompt; 'k' then completed the pause.
  EXPECT_EQ(step, (Step{2, 'k'}));
  bool prompt_seen = false;
  for (const auto& frame : script().frames()) {
    if (frame.text(13).find("Ctrl-Break") != std::string::npos &&
        frame.text(13).find('\'') == std::string::npos) {
      prompt_seen = true;
    }
  }
  EXPECT_TRUE(prompt_seen);
}

TEST_F(PauseField, HelpKeyShowsHelpAndReturnsToTheField) {
  script().keys({kF1, kEsc, kShiftF1, kEsc, 'k'});
  Step step{};
  run([&] {
    Screen screen = OPEN_SCREEN(s);
    GO_TO_FIELD(2);
    step = accept_once();
  });
  EXPECT_EQ(step, (Step{2, 'k'}));
  EXPECT_EQ(script().keys_left(), 0u);
}

TEST_F(PauseField, TerminatorCompletesForwardAndTheSetOutlivesTheScreen) {
  script().keys({kEsc, kCtrlEnter});
  std::vector<Step> steps;
  run([&] {
    {
      Screen screen = OPEN_SCREEN(s);
      TERMINATOR_KEYS();
      TERMINATOR_KEYS(kCtrlEsc);
      TERMINATOR_KEYS(kShiftEsc, kCtrlEnter);
      GO_TO_FIELD(2);
      steps.push_back(accept_once());  // Esc: in the range 273..280
    }
    Screen again = OPEN_SCREEN(s);
    GO_TO_FIELD(2);
    steps.push_back(accept_once());
  });
  EXPECT_EQ(steps, (std::vector<Step>{{1, kEsc}, {2, kCtrlEnter}}));
}

TEST_F(PauseField, KeyTranslationDeliversTheMappedKey) {
  script().keys({kEsc, kEsc, kEsc});
  std::vector<Step> steps;
  run([&] {
    Screen screen = OPEN_SCREEN(s);
    MAP_KEY(kEsc, kEnter);
    GO_TO_FIELD(2);
    steps.push_back(accept_once());
    EXPECT_EQ(KEY_WAITING(), kEnter);
    MAP_KEY(kEsc, kEsc);
    GO_TO_FIELD(2);
    steps.push_back(accept_once());
    MAP_KEY(kEsc, kEnter);
    MAP_KEY();
    EXPECT_EQ(READ_KEY(), kEsc);
  });
  EXPECT_EQ(steps, (std::vector<Step>{{2, kEnter}, {1, kEsc}}));
}

TEST_F(PauseField, SixteenTerminatorRangesAtMost) {
  script().keys({'q', 'a'});
  Step step{};
  run([&] {
    Screen screen = OPEN_SCREEN(s);
    for (int k = 'a'; k < 'a' + 16; ++k) TERMINATOR_KEYS(k);
    TERMINATOR_KEYS('q');  // the seventeenth: not taken
    GO_TO_FIELD(2);
    step = accept_once();
    EXPECT_EQ(step, (Step{2, 'q'}));  // an ordinary key for the pause field
    GO_TO_FIELD(2);
    step = accept_once();
  });
  EXPECT_EQ(step, (Step{2, 'a'}));
}

TEST_F(Accept, LastKeyOutlivesTheProcedure) {
  const ScreenDefinition s = window({pause(1, 1, "")});
  script().key(kEnter);
  int after = 0;
  run([&] {
    {
      Screen screen = OPEN_SCREEN(s);
      ACCEPT();
    }
    after = LAST_KEY();
  });
  EXPECT_EQ(after, kEnter);
}

TEST_F(Accept, GoToFieldAbsoluteAndRelative) {
  const ScreenDefinition s = window({marker(1, 1), marker(1, 1), marker(1, 1), marker(1, 1)});
  std::vector<int> next;
  run([&] {
    Screen screen = OPEN_SCREEN(s);
    GO_TO_FIELD(3);
    next.push_back(NEXT_FIELD());
    ACCEPT();  // field 3
    GO_TO_FIELD(kPreviousField);
    next.push_back(NEXT_FIELD());
    GO_TO_FIELD(kNextField);
    next.push_back(NEXT_FIELD());
    GO_TO_FIELD(kThisField);
    next.push_back(NEXT_FIELD());
    GO_TO_FIELD(-1);  // a plain -1 is the same step back
    next.push_back(NEXT_FIELD());
    GO_TO_FIELD(9);
    next.push_back(NEXT_FIELD());
  });
  EXPECT_EQ(next, (std::vector<int>{3, 2, 4, 3, 2, 4}));
}

// The menu pattern of the main menu: two markers, then the menu.
class MenuField : public Accept {
 protected:
  data::FixedText<32> selection;
  const ScreenDefinition s = window({
      marker(22, 69),
      marker(22, 69),
      menu(selection, FieldOptions{.wrap = true}),
      menu_item(9, 24, " 1) Track By Item Number", kBlackOnCyan, kSwapColours, 35),
      menu_item(10, 24, " 2) Track by Product Name", kBlackOnCyan, kSwapColours, 35),
      text(12, 24, "a text between the items"),
      menu_item(15, 24, " 6) Print Reports", kBlackOnCyan, kSwapColours, 35),
      menu_item(19, 33, " X) Exit Program", kFromBeneath, kYellowOnRed, 17),
  });

  // Runs the menu once with `keys` and returns (completed field, key, chosen entry).
  std::vector<int> choose(std::initializer_list<int> keys) {
    script().keys(keys);
    std::vector<int> out;
    run([&] {
      Screen screen = OPEN_SCREEN(s);
      ACCEPT();
      ACCEPT();
      ACCEPT();
      out = {COMPLETED_FIELD(), LAST_KEY(), CHOSEN_ENTRY()};
    });
    return out;
  }
};

TEST_F(MenuField, EnterChoosesTheHighlightedItem) {
  EXPECT_EQ(choose({kDown, kEnter}), (std::vector<int>{3, kEnter, 2}));
  EXPECT_EQ(selection.trimmed(), " 2) Track by Product Name");
}

TEST_F(MenuField, BarStartsOnTheItemNamedByTheVariable) {
  selection = " 6) Print Reports";
  EXPECT_EQ(choose({kEnter}), (std::vector<int>{3, kEnter, 3}));
  // The bar: the item in its selected colour across its whole width.
  EXPECT_TRUE(shows(shown(), 15, 24, " 6) Print Reports"));
}

TEST_F(MenuField, MovesWrapAtTheEnds) {
  EXPECT_EQ(choose({kUp, kEnter})[2], 4);
  EXPECT_EQ(choose({kEnd, kDown, kEnter})[2], 1);
  EXPECT_EQ(choose({kHome, kShiftTab, kEnter})[2], 4);
  EXPECT_EQ(choose({kEnd, kTab, kTab, kEnter})[2], 2);
}

TEST_F(MenuField, HotKeysMoveTheBarOnlyAndSearchOnward) {
  EXPECT_EQ(choose({'x', kEnter})[2], 4);
  EXPECT_EQ(choose({'6', '1', kEnter})[2], 1);
  const long before = beeps();
  EXPECT_EQ(choose({'z', kEnter})[2], 1);
  EXPECT_EQ(beeps(), before + 1);
}

TEST_F(MenuField, BarColoursFollowEachItem) {
  script().keys({kEnd});
  run([&] {
    Screen screen = OPEN_SCREEN(s);
    GO_TO_FIELD(3);
    ACCEPT();
  });
  const CellScreen& f = shown();
  EXPECT_TRUE(coloured(f, 19, 33, 17, kYellowOnRed));
  EXPECT_TRUE(coloured(f, 9, 24, 35, kBlackOnCyan));
  ASSERT_GE(script().frames().size(), 2u);
  const CellScreen& first = script().frames()[script().frames().size() - 2];
  EXPECT_TRUE(coloured(first, 9, 24, 35, swapped(kBlackOnCyan)));
  EXPECT_TRUE(coloured(first, 19, 33, 17, kLightGreyOnBlue));
}

TEST_F(MenuField, EscBacksOutThroughTheMarkers) {
  EXPECT_EQ(choose({kDown, kEsc}), (std::vector<int>{1, kEsc, 0}));
}

TEST_F(MenuField, CtrlEnterInFinishingModeChoosesTheHighlightedItem) {
  script().keys({kDown, kDown, kCtrlEnter});
  std::vector<Step> steps;
  int chosen = 0;
  run([&] {
    Screen screen = OPEN_SCREEN(s);
    TERMINATOR_KEYS();
    TERMINATOR_KEYS(kCtrlEnter);
    GO_TO_FIELD(3);
    steps.push_back(accept_once());
    TAKE_VALUES();
    GO_TO_FIELD(kThisField);
    FINISH_FIELDS();
    steps.push_back(accept_once());
    chosen = CHOSEN_ENTRY();
  });
  EXPECT_EQ(steps, (std::vector<Step>{{3, kCtrlEnter}, {3, 0}}));
  EXPECT_EQ(chosen, 3);
  EXPECT_EQ(selection.trimmed(), " 6) Print Reports");
}

TEST_F(Accept, MenuWithoutItemsCompletesAtOnce) {
  data::FixedText<10> v;
  const ScreenDefinition s = window({menu(v)});
  Step step{};
  run([&] {
    Screen screen = OPEN_SCREEN(s);
    step = accept_once();
  });
  EXPECT_EQ(step, (Step{1, 0}));
}

TEST_F(Accept, MenuWithoutWrapLeavesAtItsEnds) {
  data::FixedText<10> v;
  const ScreenDefinition s =
      window({marker(1, 1), menu(v), menu_item(5, 5, "one"), menu_item(6, 5, "two")});
  std::vector<int> got;
  for (const int key : {kUp, kDown, kShiftTab}) {
    script().keys({key == kDown ? kEnd : kHome, key});
    run([&] {
      Screen screen = OPEN_SCREEN(s);
      GO_TO_FIELD(2);
      ACCEPT();
      got.push_back(COMPLETED_FIELD());
    });
  }
  // Up from the top and Shift-Tab from the first item: backward to the marker; Down
  // from the bottom: forward, with no choice.
  EXPECT_EQ(got, (std::vector<int>{1, 2, 1}));
}

TEST_F(Accept, MenuArrowsPreferOverlappingColumnsThenNearest) {
  data::FixedText<10> v;
  // Two columns of items:   A(5,10)   B(5,40)
  //                         C(8,12)
  //                                   D(12,40)
  const ScreenDefinition s = window({menu(v), menu_item(5, 10, "A", kFromBeneath, kSwapColours, 10),
                                     menu_item(5, 40, "B", kFromBeneath, kSwapColours, 10),
                                     menu_item(8, 12, "C", kFromBeneath, kSwapColours, 10),
                                     menu_item(12, 40, "D", kFromBeneath, kSwapColours, 10)});
  const auto chosen_after = [&](std::initializer_list<int> keys) {
    v = "";
    script().keys(keys);
    script().key(kEnter);
    int chosen = 0;
    run([&] {
      Screen screen = OPEN_SCREEN(s);
      ACCEPT();
      chosen = CHOSEN_ENTRY();
    });
    return chosen;
  };
  EXPECT_EQ(chosen_after({kDown}), 3);          // C overlaps A's columns
  EXPECT_EQ(chosen_after({kRight}), 2);         // B on the same row
  EXPECT_EQ(chosen_after({kDown, kDown}), 4);   // from C nothing overlaps: nearest is D
  EXPECT_EQ(chosen_after({kRight, kDown}), 4);  // D under B
  EXPECT_EQ(chosen_after({kDown, kRight}), 2);  // from C: B (3 rows up) is nearer than D (4 down)
}

// A small form: a marker, two entries, a marker that saves.
class SmallForm : public Accept {
 protected:
  data::FixedText<10> name{"old"};
  data::FixedText<6> town{"here"};
  const ScreenDefinition s = window({
      marker(3, 56),
      entry(5, 10, text_picture<10>(), name, kBlackOnLightGrey, kYellowOnBlack,
            FieldOptions{.required = true}),
      entry(6, 10, text_picture<6>(), town, kBlackOnLightGrey, kYellowOnBlack),
      marker(20, 76),
  });
};

TEST_F(SmallForm, CtrlEnterFinishesEveryRemainingFieldWithLastKeyZero) {
  script().keys({'N', kCtrlEnter});
  std::vector<Step> steps;
  run([&] {
    Screen screen = OPEN_SCREEN(s);
    SHOW_VALUES();
    TERMINATOR_KEYS();
    TERMINATOR_KEYS(kCtrlEnter);
    for (;;) {
      const Step step = accept_once();
      steps.push_back(step);
      if (step.key == kCtrlEnter) {
        TAKE_VALUES();
        GO_TO_FIELD(kThisField);
        FINISH_FIELDS();
        continue;
      }
      if (step.field == 4) break;
    }
  });
  EXPECT_EQ(steps, (std::vector<Step>{{1, 0}, {2, kCtrlEnter}, {2, 0}, {3, 0}, {4, 0}}));
  EXPECT_EQ(name.trimmed(), "Nld");
  EXPECT_EQ(town.trimmed(), "here");
  EXPECT_EQ(script().keys_left(), 0u);
}

TEST_F(SmallForm, FinishingStopsAtABlankRequiredField) {
  script().keys({kCtrlHome, kCtrlEnter, 'Z', kEnter});
  std::vector<Step> steps;
  run([&] {
    Screen screen = open_form(s);
    steps.push_back(accept_once());  // Ctrl-Enter on the emptied name
    TAKE_VALUES();
    GO_TO_FIELD(kThisField);
    FINISH_FIELDS();
    steps.push_back(accept_once());  // refuses, takes 'Z' and Enter
    steps.push_back(accept_once());  // finishing has ended: the town waits
  });
  ASSERT_EQ(steps.size(), 2u);  // the third ACCEPT ran out of keys in the town field
  EXPECT_EQ(steps[0], (Step{2, kCtrlEnter}));
  EXPECT_EQ(steps[1], (Step{2, kEnter}));
  EXPECT_EQ(name.trimmed(), "Z");
}

// A text that does not read back, left in a field by a terminator key, is not taken and
// stops the finishing wherever it starts: a beep, and the cursor goes back to the field.
TEST_F(Accept, FinishingStopsAtAFieldWhoseTextDoesNotReadBack) {
  const std::int32_t old_day = data::day_number({1993, 3, 5});
  std::int32_t day = old_day;
  data::FixedText<6> town{"here"};
  const ScreenDefinition s = window({
      marker(3, 56),
      entry(5, 10, data::pictures::short_date_blank(), &day, kBlackOnLightGrey),
      entry(6, 10, text_picture<6>(), town, kBlackOnLightGrey),
      marker(20, 76),
  });
  script().key(kCtrlHome).type("023093").key(kCtrlEnter).key(kCtrlHome).type("022893");
  script().key(kEnter);
  std::vector<Step> steps;
  std::int32_t taken = 0;
  long beeps_at_finish = 0;
  run([&] {
    Screen screen = open_form(s);
    steps.push_back(accept_once());  // Ctrl-Enter on February 30
    TAKE_VALUES();
    taken = day;
    beeps_at_finish = beeps();
    GO_TO_FIELD(kNextField);  // finishing starts past the field, as the site form's does
    FINISH_FIELDS();
    steps.push_back(accept_once());  // back in the date: mended, Enter
    steps.push_back(accept_once());
  });
  EXPECT_EQ(taken, old_day);
  EXPECT_EQ(beeps(), beeps_at_finish + 1);
  ASSERT_EQ(steps.size(), 2u);  // the third ACCEPT waits in the town field
  EXPECT_EQ(steps[0], (Step{2, kCtrlEnter}));
  EXPECT_EQ(steps[1], (Step{2, kEnter}));
  EXPECT_EQ(day, data::day_number({1993, 2, 28}));
}

TEST_F(SmallForm, EscWithNothingTypedBacksOutToTheMarker) {
  script().keys({kEsc});
  Step step{};
  run([&] {
    Screen screen = OPEN_SCREEN(s);
    ACCEPT();
    step = accept_once();
  });
  EXPECT_EQ(step, (Step{1, kEsc}));
}

TEST_F(SmallForm, UpGoesBackToTheEarlierEntryWithoutEndingAccept) {
  script().keys({kEnter, kUp, kEnter});
  std::vector<Step> steps;
  run([&] {
    Screen screen = OPEN_SCREEN(s);
    SHOW_VALUES();
    ACCEPT();
    steps.push_back(accept_once());  // name, Enter
    steps.push_back(accept_once());  // town: Up goes back to name, Enter there
  });
  EXPECT_EQ(steps, (std::vector<Step>{{2, kEnter}, {2, kEnter}}));
}

void PrintTo(const Accept::Step& s, std::ostream* os) {
  *os << "{field " << s.field << ", key " << s.key << "}";
}

}  // namespace
}  // namespace zentory::screen_engine
