// The setup introduction.
//
// It waits at its prompt; past it, it runs the site form with ACTION 2: written
// (ACTION 0), the introduction leaves too; left without writing, the prompt shows again.
#include "setup/setup_intro.h"

#include <cstdint>

#include "records/globals.h"
#include "screen_engine/prompt_loop.h"
#include "screen_engine/screen.h"
#include "setup/setup_layouts.h"
#include "setup/site_form.h"

namespace zentory::setup {

namespace {

constexpr std::int16_t kChange = 2;

// Ctrl-Enter finishes from the next field on, which reaches the site form without a key.
constexpr screen_engine::Prompt kPrompt{.back_out_marker = intro::kBackOutMarker,
                                        .prompt_field = intro::kPrompt,
                                        .passed_marker = intro::kGoOnMarker,
                                        .finish_from = screen_engine::kNextField,
                                        .refresh = nullptr};

}  // namespace

void SETUP_INTRO() {
  using namespace screen_engine;
  using records::ACTION;

  const ScreenDefinition definition = setup_intro_definition();
  Screen screen = OPEN_SCREEN(definition);
  HIDE_CURSOR();
  SHOW_VALUES();

  while (wait_at_prompt(kPrompt)) {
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

}  // namespace zentory::setup
