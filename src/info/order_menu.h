// The order menu: the last stop of the closing sequence. Prints an order form, opens the
// two pages about the maker, or ends the program (Exit).
#pragma once

namespace zentory::info {

void ORDER_MENU();

}  // namespace zentory::info
