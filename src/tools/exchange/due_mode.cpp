/*
 * Sets up a selection by expiry date and leaves reading, sorting and writing to run_selection.
 */
#include "tools/exchange/due_mode.h"

#include <tuple>

#include "records/inventory_record.h"

namespace zentory::tools::exchange {

int run_due(int days, std::int32_t today, ExportOptions options, Console& console) {
  const std::int32_t last_day = today + days;
  options.keep = [last_day](const records::InventoryRecord& item) {
    // An EXPIRES of 0 means none is set. There is no lower bound, so items already expired are
    // kept too.
    return item.TERMS.EXPIRES != 0 && item.TERMS.EXPIRES <= last_day;
  };
  options.before = [](const records::InventoryRecord& a, const records::InventoryRecord& b) {
    return std::tie(a.TERMS.EXPIRES, a.ITEM) < std::tie(b.TERMS.EXPIRES, b.ITEM);
  };
  options.silent_when_none = true;
  return run_selection(options, console);
}

}  // namespace zentory::tools::exchange
