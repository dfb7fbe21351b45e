// zentory --over-licensed: the items with more seats in use than the users their licence
// is for, by item number, written to standard output as --export - writes them; with
// none, nothing at all.
#pragma once

#include "tools/console.h"
#include "tools/exchange/export_mode.h"

namespace zentory::tools::exchange {

// The items whose Seats In Use is above their Number of Users. 0: items were written;
// 1: none, and nothing was written; 2: the files could not be read or the output not
// written. `options.keep`, `options.before` and `options.silent_when_none` are replaced.
int run_over_licensed(ExportOptions options, Console& console);

}  // namespace zentory::tools::exchange
