#include "screen_engine/prompt_loop.h"

#include "platform/terminal/keys.h"
#include "screen_engine/screen_pass.h"

namespace zentory::screen_engine {

bool wait_at_prompt(const Prompt& prompt) {
  using namespace terminal;  // key codes
  for (;;) {
    if (prompt.refresh != nullptr) prompt.refresh();
    accept_with_standard_terminators();
    const int key = LAST_KEY();
    const int field = COMPLETED_FIELD();

    // The key is tested before the field because Ctrl-Esc leaves wherever it was pressed.
    if (key == kCtrlEsc) return false;
    if (key == kCtrlEnter) {
      accept_whole_screen(prompt.finish_from);
    } else if (field == prompt.back_out_marker) {
      if (key == kEsc) return false;
    } else if (field == prompt.prompt_field) {
      prompt_again_unless_enter();
    } else if (field == prompt.passed_marker) {
      return true;
    }
  }
}

}  // namespace zentory::screen_engine
