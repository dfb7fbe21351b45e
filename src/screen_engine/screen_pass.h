// The parts of a screen's loop that every screen with the standard keys shares. Each
// pass empties the terminator keys, makes Ctrl-Esc and Ctrl-Enter terminators and
// accepts; Ctrl-Esc then leaves the screen at once, and Ctrl-Enter accepts the whole
// screen (accept_whole_screen). Work on the current screen.
#pragma once

#include "screen_engine/screen.h"

namespace zentory::screen_engine {

// Empties the terminator keys, then makes Ctrl-Esc and Ctrl-Enter terminators. A screen
// with keys of its own adds them after this.
void set_standard_terminators();

// set_standard_terminators(), then ACCEPT.
void accept_with_standard_terminators();

// What Ctrl-Enter does: every field's value goes into its variable, and from the field
// `from` names on every field completes without input (LAST_KEY 0), as if Enter had been
// pressed in each, until one refuses or the loop goes to a field itself.
void accept_whole_screen(FieldStep from = kThisField);

// A pause prompt that passes only on Enter: when the prompt that just completed did so
// with any other key, beeps and has the prompt wait again. Ctrl-Enter and the finishing
// mode (LAST_KEY 0) pass as Enter does.
void prompt_again_unless_enter();

}  // namespace zentory::screen_engine
