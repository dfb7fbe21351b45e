// The main menu.
//
// Each pass: date, item count and memory line refreshed; terminators Ctrl-Esc,
// Ctrl-Enter and F9; accept; then
//   F9 runs the setup with ACTION kept as it was, the bar staying on its item;
//   Ctrl-Esc leaves;
//   Ctrl-Enter chooses the highlighted item (the menu completes as if Enter was
//     pressed on it);
//   Esc backs out through the two markers and leaves;
//   a chosen item calls its procedure (item 7 leaves); afterwards the bar is back on
//     that item.
#include "reports/main_menu.h"

#include <array>
#include <cstdint>

#include "data/records/files.h"
#include "data/records/globals.h"
#include "platform/run/memory.h"
#include "platform/run/run_control.h"
#include "platform/terminal/keys.h"
#include "reports/main_menu_layout.h"
#include "reports/memory_line.h"
#include "reports/reports_menu.h"
#include "screens/locate_screen.h"
#include "screens/screen.h"
#include "setup/setup_intro.h"

namespace zentory::reports {
namespace {

using namespace screens;
using namespace terminal;  // key codes

// Items 1 to 6 by number; item 7 leaves the menu.
constexpr std::array<void (*)(), 6> kItemProcedures = {SHO_ITEM,     SHO_PRODUCT,  SHO_PUB,
                                                       SHO_WHEREINS, SHO_WHERESTO, REPORTS};
constexpr int kExitItem = 7;

void refresh() {
  SET_DISPLAY(kMenuDateId, run::TODAY());
  SET_DISPLAY(kMenuCountId, records::ZENTORY_FILE().records());
  SET_DISPLAY_TEXT(kMenuMemoryId, memory_line(run::free_memory_bytes()));
}

}  // namespace

void MAIN() {
  MenuSelection selection;
  const ScreenDefinition definition = main_menu_definition(selection);
  Screen screen = OPEN_SCREEN(definition);
  HIDE_CURSOR();
  selection = "";

  for (;;) {
    refresh();
    TERMINATOR_KEYS();
    TERMINATOR_KEYS(kCtrlEsc);
    TERMINATOR_KEYS(kCtrlEnter);
    TERMINATOR_KEYS(kF9);
    ACCEPT();
    const int key = LAST_KEY();
    const int field = COMPLETED_FIELD();

    if (key == kF9) {
      TAKE_VALUES(field, field);  // the highlighted item, so the bar stays on it
      const std::int16_t saved_action = records::ACTION;
      setup::SETUP_INTRO();
      records::ACTION = saved_action;
      GO_TO_FIELD(kMenuField);
    } else if (key == kCtrlEsc) {
      return;
    } else if (key == kCtrlEnter) {
      TAKE_VALUES();
      GO_TO_FIELD(kThisField);
      FINISH_FIELDS();
    } else if (field == kMenuFirstMarker) {
      if (key == kEsc) return;
    } else if (field == kMenuSecondMarker) {
      GO_TO_FIELD(key == kEsc ? kPreviousField : kNextField);
    } else if (field == kMenuField) {
      const int chosen = CHOSEN_ENTRY();
      if (chosen == kExitItem) return;
      if (chosen >= 1 && chosen <= static_cast<int>(kItemProcedures.size())) {
        kItemProcedures[static_cast<std::size_t>(chosen - 1)]();
      }
      // Straight back to the menu: the markers after it would otherwise see the key
      // that ended the called procedure (its Esc or Ctrl-Esc) and leave the menu too.
      GO_TO_FIELD(kMenuField);
    }
  }
}

}  // namespace zentory::reports
