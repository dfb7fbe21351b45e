/*
 * Runs the shared selection with a fixed seats-over-users filter, passing the caller's other
 * options through.
 */
#include "tools/exchange/over_licensed_mode.h"

#include "records/inventory_record.h"

namespace zentory::tools::exchange {

int run_over_licensed(ExportOptions options, Console& console) {
  options.keep = [](const records::InventoryRecord& item) {
    // Strictly above: with 5 users, 5 seats is left out and 6 is kept.
    return item.TERMS.SEATS_IN_USE > static_cast<int>(item.NUM_USERS);
  };
  options.before = nullptr;
  options.silent_when_none = true;
  return run_selection(options, console);
}

}  // namespace zentory::tools::exchange
