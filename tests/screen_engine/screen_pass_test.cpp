// The shared parts of a screen's loop: the standard terminators, Ctrl-Enter accepting
// the whole screen from this field or the next, and the pause prompt that waits for
// Enter.
#include "screen_engine/screen_pass.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/fixed_text.h"
#include "data/picture.h"
#include "screen_engine/screen.h"
#include "support/screen_test.h"

namespace zentory::screen_engine {
namespace {

using namespace terminal;

const data::Picture& text5() {
  static const data::Picture picture = data::Picture::text(5);
  return picture;
}

ScreenDefinition window(std::vector<Element> elements) {
  ScreenDefinition s = fixed_window(1, 1, 25, 80, kLightGreyOnBlue);
  s.elements = std::move(elements);
  return s;
}

struct Step {
  int field;
  int key;
  friend bool operator==(const Step&, const Step&) = default;
};
void PrintTo(const Step& s, std::ostream* os) {
  *os << "{field " << s.field << ", key " << s.key << "}";
}

class ScreenPass : public testing::ScreenTest {
 protected:
  // Runs `s` for `passes` accepts; each pass calls `act` after the accept.
  std::vector<Step> run_passes(const ScreenDefinition& s, int passes, void (*act)()) {
    std::vector<Step> steps;
    run([&] {
      Screen screen = OPEN_SCREEN(s);
      for (int i = 0; i < passes; ++i) {
        accept_with_standard_terminators();
        steps.push_back({COMPLETED_FIELD(), LAST_KEY()});
        act();
      }
    });
    return steps;
  }
};

TEST_F(ScreenPass, OnlyCtrlEscAndCtrlEnterEndAFieldAtOnce) {
  data::FixedText<5> value;
  const ScreenDefinition s = window({entry(5, 10, text5(), value, kBlackOnLightGrey)});
  // F9 was a terminator of the screen before; the standard set does not keep it.
  script().keys({'a', kF9, kCtrlEsc, 'b', kCtrlEnter});
  std::vector<Step> steps;
  run([&] {
    TERMINATOR_KEYS(kF9);
    Screen screen = OPEN_SCREEN(s);
    for (int i = 0; i < 2; ++i) {
      accept_with_standard_terminators();
      steps.push_back({COMPLETED_FIELD(), LAST_KEY()});
    }
  });
  EXPECT_EQ(steps, (std::vector<Step>{{1, kCtrlEsc}, {1, kCtrlEnter}}));
}

// Ctrl-Enter in a required field left blank: from this field on, the blank field refuses
// and takes input again; from the next field on, the form runs through to its end.
TEST_F(ScreenPass, CtrlEnterFinishesFromThisFieldOrTheNext) {
  data::FixedText<5> first, second;
  FieldOptions required;
  required.required = true;
  const ScreenDefinition s = window({
      marker(3, 1),                                                             // 1
      entry(5, 10, text5(), first, kBlackOnLightGrey, kSwapColours, required),  // 2
      entry(6, 10, text5(), second, kBlackOnLightGrey),                         // 3
      marker(7, 1),                                                             // 4
  });
  const auto act_from_this = [] {
    if (LAST_KEY() == kCtrlEnter) accept_whole_screen();
  };
  const auto act_from_next = [] {
    if (LAST_KEY() == kCtrlEnter) accept_whole_screen(kNextField);
  };

  script().keys({kCtrlEnter, 'x', kEnter});
  EXPECT_EQ(run_passes(s, 3, act_from_this),
            (std::vector<Step>{{1, 0}, {2, kCtrlEnter}, {2, kEnter}}));

  script().keys({kCtrlEnter});
  EXPECT_EQ(run_passes(s, 4, act_from_next),
            (std::vector<Step>{{1, 0}, {2, kCtrlEnter}, {3, kNoKey}, {4, kNoKey}}));
}

// Fields before the one Ctrl-Enter ended are not finished again: only taking the values
// puts what they show back into their variables.
TEST_F(ScreenPass, CtrlEnterTakesWhatEveryFieldShows) {
  data::FixedText<5> first, second;
  const ScreenDefinition s = window({
      entry(5, 10, text5(), first, kBlackOnLightGrey),   // 1
      entry(6, 10, text5(), second, kBlackOnLightGrey),  // 2
  });
  script().keys({'c', kCtrlEnter});
  run([&] {
    Screen screen = OPEN_SCREEN(s);
    first = "shown";
    SHOW_VALUES();
    first = "later";  // changed behind the screen's back
    GO_TO_FIELD(2);
    for (int i = 0; i < 2; ++i) {
      accept_with_standard_terminators();
      if (LAST_KEY() == kCtrlEnter) accept_whole_screen();
    }
  });
  EXPECT_EQ(first.trimmed(), "shown");
  EXPECT_EQ(second.trimmed(), "c");
}

// A prompt between two markers, as on the pages and notices.
class PromptAgain : public ScreenPass,
                    public ::testing::WithParamInterface<std::pair<int, bool>> {};

TEST_P(PromptAgain, PassesOnEnterOnlyAndBeepsOtherwise) {
  const auto [key, passes] = GetParam();
  const ScreenDefinition s =
      window({marker(24, 1), pause(24, 10, " Press Enter "), marker(24, 30)});
  script().keys({key, kEnter});
  std::vector<Step> steps;
  int next_after_prompt = 0;
  run([&] {
    Screen screen = OPEN_SCREEN(s);
    GO_TO_FIELD(2);
    for (int i = 0; i < 2; ++i) {
      accept_with_standard_terminators();
      steps.push_back({COMPLETED_FIELD(), LAST_KEY()});
      if (COMPLETED_FIELD() == 2 && LAST_KEY() != kCtrlEnter) {
        prompt_again_unless_enter();
        if (i == 0) next_after_prompt = NEXT_FIELD();
      }
    }
  });
  EXPECT_EQ(beeps(), passes ? 0 : 1) << "key " << key;
  EXPECT_EQ(next_after_prompt, passes ? 3 : 2) << "key " << key;
  // Either way the prompt goes on: passed, the marker after it; held, Enter passes it.
  EXPECT_EQ(steps.back(), passes ? (Step{3, key}) : (Step{2, kEnter})) << "key " << key;
}

INSTANTIATE_TEST_SUITE_P(Keys, PromptAgain,
                         ::testing::Values(std::pair{kEnter, true}, std::pair{'q', false},
                                           std::pair{' ', false}, std::pair{kF9, false},
                                           std::pair{kDown, false}));

TEST_F(ScreenPass, FinishingPassesThePromptWithoutAKey) {
  const ScreenDefinition s =
      window({marker(24, 1), pause(24, 10, " Press Enter "), marker(24, 30)});
  script().keys({kCtrlEnter});
  std::vector<Step> steps;
  run([&] {
    Screen screen = OPEN_SCREEN(s);
    for (int i = 0; i < 4; ++i) {
      accept_with_standard_terminators();
      steps.push_back({COMPLETED_FIELD(), LAST_KEY()});
      if (LAST_KEY() == kCtrlEnter) {
        accept_whole_screen();
      } else if (COMPLETED_FIELD() == 2) {
        prompt_again_unless_enter();
      }
    }
  });
  EXPECT_EQ(beeps(), 0);
  EXPECT_EQ(steps, (std::vector<Step>{{1, 0}, {2, kCtrlEnter}, {2, kNoKey}, {3, kNoKey}}));
}

}  // namespace
}  // namespace zentory::screen_engine
