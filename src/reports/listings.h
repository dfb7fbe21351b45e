// The four printed listings of the whole inventory, each in the order of one key, headed
// with the site's name and address. Each shows the printer warning first and returns
// without printing when the user cancels it; Ctrl-Esc while printing stops after the
// block being printed and fills the page. The inventory's current record is the same
// afterwards.
#pragma once

#include <ostream>

namespace zentory::reports {

void RPT_ITEM();      // by item number
void RPT_PRODUCT();   // by product name
void RPT_WHEREINS();  // by installation location
void RPT_WHERESTO();  // by disk storage location

enum class ListingOrder { kByItem, kByProduct, kByInstallation, kByStorage };

// The listing of `order` as the printer would receive it, sent to `sink` instead: no
// printer warning, the same bytes otherwise (the warm-up carriage return, the pages).
// Runs inside the program, on the inventory file and site record as start-up leaves
// them; the inventory's current record is the same afterwards.
void write_listing(ListingOrder order, std::ostream& sink);

}  // namespace zentory::reports
