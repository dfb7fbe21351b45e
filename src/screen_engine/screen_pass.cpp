/*
 * Stateless shorthands over the accept loop; the field moves requested here take effect at the
 * next ACCEPT.
 */
#include "screen_engine/screen_pass.h"

#include "platform/terminal/keys.h"

namespace zentory::screen_engine {

void set_standard_terminators() {
  TERMINATOR_KEYS();
  TERMINATOR_KEYS(terminal::kCtrlEsc);
  TERMINATOR_KEYS(terminal::kCtrlEnter);
}

void accept_with_standard_terminators() {
  set_standard_terminators();
  ACCEPT();
}

void accept_whole_screen(FieldStep from) {
  TAKE_VALUES();
  GO_TO_FIELD(from);
  // Has to come after GO_TO_FIELD, because a step of 0 ends finishing mode.
  FINISH_FIELDS();
}

void prompt_again_unless_enter() {
  const int key = LAST_KEY();
  if (key == terminal::kEnter || key == terminal::kCtrlEnter || key == terminal::kNoKey) return;
  BEEP();
  GO_TO_FIELD(kThisField);
}

}  // namespace zentory::screen_engine
