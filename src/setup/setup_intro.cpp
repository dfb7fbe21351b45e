// The setup introduction.
//
// Each pass: terminators Ctrl-Enter and Ctrl-Esc; accept; then
//   Ctrl-Esc leaves;
//   Ctrl-Enter takes the values and finishes the fields from the next one on, which
//     reaches the site form without a key;
//   the first marker completing with Esc (Esc or Up on the prompt) leaves;
//   the prompt completing with any key but Enter (or the finishing mode's 0) beeps and
//     waits again;
//   the marker after the prompt runs the site form with ACTION 2: written (ACTION 0),
//     the introduction leaves too; left without writing, the prompt shows again.
#include "setup/setup_intro.h"

#include <cstdint>

#include "data/records/globals.h"
#include "platform/terminal/keys.h"
#include "screens/screen.h"
#include "screens/screen_pass.h"
#include "setup/setup_layouts.h"
#include "setup/site_form.h"

namespace zentory::setup {

namespace {
constexpr std::int16_t kChange = 2;
}  // namespace

void SETUP_INTRO() {
  using namespace screens;
  using namespace terminal;  // key codes
  using records::ACTION;

  const ScreenDefinition definition = setup_intro_definition();
  Screen screen = OPEN_SCREEN(definition);
  HIDE_CURSOR();
  SHOW_VALUES();

  for (;;) {
    accept_with_standard_terminators();
    const int key = LAST_KEY();
    const int field = COMPLETED_FIELD();

    if (key == kCtrlEsc) return;
    if (key == kCtrlEnter) {
      accept_whole_screen(kNextField);
    } else if (field == intro::kBackOutMarker) {
      if (key == kEsc) return;
    } else if (field == intro::kPrompt) {
      prompt_again_unless_enter();
    } else if (field == intro::kGoOnMarker) {
      ACTION = kChange;
      SET_UP();
      if (ACTION == 0) return;
      // Back to the prompt to try again. After Ctrl-Enter the fields are still being
      // finished: re-selecting this field ends that, or the prompt would pass at once and
      // the form would open again without the user asking.
      GO_TO_FIELD(kThisField);
      GO_TO_FIELD(intro::kPrompt);
    }
  }
}

}  // namespace zentory::setup
