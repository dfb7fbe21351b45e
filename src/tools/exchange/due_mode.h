// zentory --due [DAYS]: the items whose licence runs out within DAYS days of today, or
// has run out already, soonest first, written to standard output as --export - writes
// them. Meant for a cron line: with nothing due it writes nothing at all.
#pragma once

#include <cstdint>

#include "tools/console.h"
#include "tools/exchange/export_mode.h"

namespace zentory::tools::exchange {

inline constexpr int kDefaultDueDays = 30;
inline constexpr int kMostDueDays = 3650;

// `days` 0..kMostDueDays; `today` a day number (the local date, from the caller's
// clock). The items whose Expires is set and falls on or before today + days, by Expires
// and then by item number. 0: items were written; 1: none, and nothing was written;
// 2: the files could not be read or the output not written. `options.keep`,
// `options.before` and `options.silent_when_none` are replaced.
int run_due(int days, std::int32_t today, ExportOptions options, Console& console);

}  // namespace zentory::tools::exchange
