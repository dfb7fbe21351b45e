// zentory --history [ITEM]: the inventory's history as CSV on standard output, one row
// per field of each change, oldest first (history_rows.h). zentory --restore ITEM: a
// deleted item added back under its number, exactly as its last delete found it.
#pragma once

#include <cstdint>
#include <optional>

#include "tools/console.h"

namespace zentory::tools::exchange {

// 0: a row was written; 1: none (the header alone); 2: the files could not be read
// (nothing written). `item`: only that item's rows. Damaged entries are named on the
// error stream and left out.
int run_history(std::optional<std::int16_t> item, bool spreadsheet_safe, Console& console);

// 0: restored; 1: refused, and why said (the number is in use, or the history holds no
// delete of it); 2: the files could not be opened or the restore not written.
int run_restore(std::int16_t item, Console& console);

}  // namespace zentory::tools::exchange
