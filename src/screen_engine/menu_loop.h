// The loop the program's menus share: two markers catch the user backing out with Esc,
// then a menu field whose chosen item runs a procedure and comes back.
//
// Each pass: the menu's refresh; terminators Ctrl-Esc, Ctrl-Enter and the menu's own
// keys; accept; then
//   one of the menu's own keys runs what it stands for, with the bar kept on its item;
//   Ctrl-Esc leaves;
//   Ctrl-Enter chooses the highlighted item (the menu completes as if Enter was pressed
//     on it);
//   the first marker completing with Esc leaves; the second leads back to the first
//     (Esc) or on to the menu;
//   a chosen item runs its procedure, or leaves when it has none. Afterwards the menu
//     goes straight back to its menu field: the markers before it would otherwise see
//     the key that ended the procedure (its Esc or Ctrl-Esc) and leave the menu too.
#pragma once

#include <span>

namespace zentory::screen_engine {

using MenuProcedure = void (*)();

// The item that leaves the menu.
inline constexpr MenuProcedure kLeaveMenu = nullptr;

// A key of the menu's own and what it runs.
struct MenuKey {
  int key = 0;
  MenuProcedure run = nullptr;
};

struct Menu {
  // Field numbers in the menu's screen.
  int first_marker = 1;
  int second_marker = 2;
  int menu_field = 3;
  // Item n runs items[n - 1]; a chosen entry beyond them does nothing.
  std::span<const MenuProcedure> items;
  // Before every accept (the date, counts); none when null.
  MenuProcedure refresh = nullptr;
  std::span<const MenuKey> keys;
};

// Runs `menu` on the current screen until the user leaves it.
void run_menu(const Menu& menu);

}  // namespace zentory::screen_engine
