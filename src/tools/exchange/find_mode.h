// zentory --find TEXT...: the items one of whose text fields holds each word of TEXT,
// written to standard output as --export writes them.
#pragma once

#include <span>
#include <string_view>

#include "tools/console.h"
#include "tools/exchange/export_mode.h"

namespace zentory::tools::exchange {

// `words`: the arguments, each split at blanks; every word must stand in one of the
// item's text fields or note lines (not necessarily the same one), letters a-z and A-Z
// taken as equal, as the key orders take them. 0: items were found; 1: none; 2: the
// files could not be read or the output not written. `options.keep` is replaced.
int run_find(std::span<const std::string_view> words, ExportOptions options, Console& console);

}  // namespace zentory::tools::exchange
