/*
 * Drives a menu by repeating accept and then acting on the key and field that ended it. The menu's
 * own keys are tested before the fixed ones, so an entry for Ctrl-Esc or Esc would take precedence
 * over leaving.
 */
#include "screen_engine/menu_loop.h"

#include <cstddef>

#include "platform/terminal/keys.h"
#include "screen_engine/screen.h"
#include "screen_engine/screen_pass.h"

namespace zentory::screen_engine {
namespace {

using namespace terminal;  // key codes

const MenuKey* own_key(const Menu& menu, int key) {
  for (const MenuKey& k : menu.keys) {
    if (k.key == key) return &k;
  }
  return nullptr;
}

}  // namespace

void run_menu(const Menu& menu) {
  for (;;) {
    if (menu.refresh != nullptr) menu.refresh();
    // Terminators are shared by the whole layer and a procedure may have changed them, so they are
    // set up anew each pass.
    set_standard_terminators();
    for (const MenuKey& k : menu.keys) TERMINATOR_KEYS(k.key);
    ACCEPT();
    // Key and field are saved before any procedure runs, since its own reads can replace them.
    const int key = LAST_KEY();
    const int field = COMPLETED_FIELD();

    if (const MenuKey* own = own_key(menu, key)) {
      TAKE_VALUES(field, field);  // the highlighted item, so the bar stays on it
      if (own->run != nullptr) own->run();
      GO_TO_FIELD(menu.menu_field);
    } else if (key == kCtrlEsc) {
      return;
    } else if (key == kCtrlEnter) {
      accept_whole_screen();
    } else if (field == menu.first_marker) {
      if (key == kEsc) return;
    } else if (field == menu.second_marker) {
      GO_TO_FIELD(key == kEsc ? kPreviousField : kNextField);
    } else if (field == menu.menu_field) {
      const int chosen = CHOSEN_ENTRY();
      // Entries count from 1, so entry 1 runs items[0]; 0 means the bar left the menu without a
      // choice.
      if (chosen >= 1 && chosen <= static_cast<int>(menu.items.size())) {
        const MenuProcedure procedure = menu.items[static_cast<std::size_t>(chosen - 1)];
        if (procedure == kLeaveMenu) return;
        procedure();
      }
      GO_TO_FIELD(menu.menu_field);
    }
  }
}

}  // namespace zentory::screen_engine
