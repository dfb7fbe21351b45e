// The order menu: the last stop of the closing sequence. Prints an order form, opens the
// two pages about the maker, or ends the program (Exit).
#pragma once

#include "screen_engine/menu_loop.h"

namespace zentory::info {

void ORDER_MENU();

// What Exit runs: the end of the working cycle, given by the program's wiring since the
// cycle is a layer above the closing pages. With none given, Exit leaves the menu.
void set_order_menu_exit(screen_engine::MenuProcedure exit);
screen_engine::MenuProcedure order_menu_exit();

}  // namespace zentory::info
