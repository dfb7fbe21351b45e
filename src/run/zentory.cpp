/*
 * Blanks the display and names the help file before handing control to the working cycle, and
 * supplies the wipe ENDIT runs before its stop prompt.
 */
#include "run/zentory.h"

#include "platform/runtime/run_control.h"
#include "run/opening.h"
#include "screen_engine/colours.h"
#include "screen_engine/screen.h"
#include "screen_engine/screen_definition.h"

namespace zentory::run {

namespace {

constexpr const char* kHelpFile = "ZENTORY.HLP";

// 25 x 80, light grey on black, no elements, no help topic.
const screen_engine::ScreenDefinition& blank_full_screen() {
  static const screen_engine::ScreenDefinition kBlank{};
  return kBlank;
}

}  // namespace

void ZENTORY() {
  // Must precede BLANK_AREA, which clears in the current colours.
  runtime::set_colour_override(screen_engine::kLightGrey, screen_engine::kBlack);
  screen_engine::BLANK_AREA();
  runtime::set_help_file(kHelpFile);
  runtime::drop_colour_override();
  ORIVEL();
}

void CLS() {
  // No explicit close: the window ends with this local's scope.
  const screen_engine::Screen blank = screen_engine::OPEN_SCREEN(blank_full_screen());
}

}  // namespace zentory::run
