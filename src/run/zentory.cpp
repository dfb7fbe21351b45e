/*
 * Sets up the display and help file before handing over to ORIVEL, and clears the screen through a
 * blank window.
 */
#include "run/zentory.h"

#include "platform/run/run_control.h"
#include "run/opening.h"
#include "screen_engine/colours.h"
#include "screen_engine/screen.h"
#include "screen_engine/screen_definition.h"

namespace zentory::run {

namespace {

constexpr const char* kHelpFile = "ZENTORY.HLP";

// 25 x 80, light grey on black, no elements, no help topic.
const screens::ScreenDefinition& blank_full_screen() {
  // Static because an open screen keeps pointers into its definition.
  static const screens::ScreenDefinition kBlank{};
  return kBlank;
}

}  // namespace

void ZENTORY() {
  runtime::set_colour_override(screens::kLightGrey, screens::kBlack);
  screens::BLANK_AREA();
  runtime::set_help_file(kHelpFile);
  // Left set, the override would replace the colours of every screen drawn later.
  runtime::drop_colour_override();
  ORIVEL();
}

void CLS() {
  // Named, so the window closes at the end of the scope.
  const screens::Screen blank = screens::OPEN_SCREEN(blank_full_screen());
}

}  // namespace zentory::run
