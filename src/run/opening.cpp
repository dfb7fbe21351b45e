// The working cycle of the opening module: ORIVEL starts it, ENDIT ends it. Both live
// in one file so that whatever links the cycle's start also gets its end.
#include "run/opening.h"

#include "info/closing.h"
#include "platform/runtime/run_control.h"
#include "platform/terminal/keys.h"
#include "records/files.h"
#include "run/big_clock.h"
#include "run/main_menu.h"
#include "run/opening_screen.h"
#include "run/site_check.h"
#include "run/zentory.h"
#include "screen_engine/colours.h"
#include "screen_engine/screen.h"

namespace zentory::run {

namespace {

// How long one pass of the clock loop waits for a key: short enough that the clock
// looks live (twenty passes a second), long enough that an idle screen sleeps.
constexpr int kClockPassHundredths = 5;

}  // namespace

void ORIVEL() {
  using namespace screen_engine;
  using terminal::kEsc;
  using terminal::kNoKey;

  runtime::set_end_procedure(info::CLOSING);
  // The closing pages deliver Esc as Enter; a new working cycle needs Esc again.
  MAP_KEY(kEsc, kEsc);
  CHECK_FILE();

  // Whatever the start-up left on the display or in the override goes.
  runtime::set_colour_override(kLightGrey, kBlack);
  BLANK_AREA();
  runtime::drop_colour_override();

  Screen opening = OPEN_SCREEN(opening_screen());
  for (;;) {
    SHOWBIGCLOCK(kBigClockRow, kBigClockCol, kYellow, kRed);
    SET_DISPLAY(OPEN_DATE, runtime::TODAY());
    SET_DISPLAY(OPEN_TIME, runtime::CLOCK());
    if (LAST_KEY() == kEsc) {
      opening.close();
      runtime::STOP("Normal Termination By User");
    }
    // Continuing from the stop prompt leaves the last key at Esc: on to the menu.
    if (LAST_KEY() != kNoKey) break;
    // Only the last key typed before this pass decides.
    WAIT_KEY(kClockPassHundredths);
    while (KEY_WAITING() != kNoKey) READ_KEY();
  }
  run::MAIN();
}

void ENDIT() {
  CLS();
  runtime::STOP("TERMINATED BY USER");
  // A file that did not open (the cycle was quit from a start-up prompt) only leaves
  // "FILE NOT OPEN" behind; the restart opens both again.
  records::SITEINFO_FILE().close();
  records::ZENTORY_FILE().close();
  runtime::restart_at(ORIVEL);
}

}  // namespace zentory::run
