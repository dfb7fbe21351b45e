// The prompt loop: what each key does at a pause prompt between two markers, the
// refresh before every accept, and waiting again after the caller sends the user back.
#include "screen_engine/prompt_loop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/run_control.h"
#include "screen_engine/screen.h"
#include "support/screen_test.h"

namespace zentory::screen_engine {
namespace {

using namespace terminal;

int g_refreshes = 0;
void count_refresh() {
  ++g_refreshes;
}

constexpr Prompt kPrompt{.back_out_marker = 1,
                         .prompt_field = 2,
                         .passed_marker = 3,
                         .finish_from = kThisField,
                         .refresh = count_refresh};

ScreenDefinition prompt_screen() {
  ScreenDefinition s = fixed_window(1, 1, 25, 80, kLightGreyOnBlue);
  s.elements = {marker(24, 5), pause(24, 5, " Press Enter "), marker(24, 18)};
  return s;
}

class PromptLoop : public testing::ScreenTest {
 protected:
  PromptLoop() { g_refreshes = 0; }

  // What each call of wait_at_prompt returned; between calls the user is sent back to
  // the prompt, as a page does when the page after it comes back unfinished.
  std::vector<bool> answers(int calls) {
    std::vector<bool> out;
    const ScreenDefinition s = prompt_screen();
    run([&] {
      Screen screen = OPEN_SCREEN(s);
      for (int i = 0; i < calls; ++i) {
        const bool passed = wait_at_prompt(kPrompt);
        out.push_back(passed);
        if (!passed) return;
        GO_TO_FIELD(kPrompt.prompt_field);
      }
    });
    return out;
  }
};

struct KeyCase {
  const char* name;
  std::vector<int> keys;
  bool passed;
  long beeps;
};

class PromptKeys : public PromptLoop, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(PromptKeys, PassOrLeave) {
  for (const int key : GetParam().keys) script().key(key);
  EXPECT_EQ(answers(1), std::vector<bool>{GetParam().passed});
  EXPECT_EQ(beeps(), GetParam().beeps);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, PromptKeys,
    ::testing::Values(KeyCase{"Enter", {kEnter}, true, 0},
                      KeyCase{"CtrlEnter", {kCtrlEnter}, true, 0}, KeyCase{"Esc", {kEsc}, false, 0},
                      KeyCase{"CtrlEsc", {kCtrlEsc}, false, 0},
                      KeyCase{"OtherKeysBeepUntilEnter", {'q', kDown, kEnter}, true, 2},
                      KeyCase{"UpBacksOutAndThePromptWaitsAgain", {kUp, kEnter}, true, 0},
                      KeyCase{"EscAfterABeep", {'q', kEsc}, false, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PromptLoop, SentBackToThePromptItWaitsAgain) {
  script().keys({kEnter, kEnter, kEsc});
  EXPECT_EQ(answers(3), (std::vector<bool>{true, true, false}));
}

TEST_F(PromptLoop, RefreshesBeforeEveryAccept) {
  // The first marker completes at once, the prompt beeps once, then passes: four accepts
  // with the passing marker.
  script().keys({'q', kEnter});
  EXPECT_EQ(answers(1), std::vector<bool>{true});
  EXPECT_EQ(g_refreshes, 4);
}

}  // namespace
}  // namespace zentory::screen_engine
