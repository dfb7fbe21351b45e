// The loop of a screen that waits at a pause prompt between two markers: the pages,
// the notices and the printer warning.
//
// Each pass: the screen's refresh; terminators Ctrl-Esc and Ctrl-Enter; accept; then
//   Ctrl-Esc leaves;
//   Ctrl-Enter accepts the whole screen, which goes past the prompt without a key;
//   the first marker completing with Esc (Esc or Up on the prompt backs out to it)
//     leaves;
//   the prompt completing with any key but Enter beeps and the prompt waits again;
//   the marker after the prompt: the user went past it.
#pragma once

#include "screen_engine/screen.h"

namespace zentory::screen_engine {

struct Prompt {
  // Field numbers in the screen.
  int back_out_marker = 1;
  int prompt_field = 2;
  int passed_marker = 3;
  // Where the finishing after Ctrl-Enter starts.
  FieldStep finish_from = kThisField;
  // Before every accept; none when null.
  void (*refresh)() = nullptr;
};

// Runs the loop on the current screen. True when the user went past the prompt (the
// caller acts, and may go to the prompt and call again); false when the user left.
[[nodiscard]] bool wait_at_prompt(const Prompt& prompt);

}  // namespace zentory::screen_engine
