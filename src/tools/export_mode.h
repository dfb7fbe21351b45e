// zentory --export FILE and --export-licences FILE: the whole inventory as CSV (RFC
// 4180, a header row, CRLF, UTF-8), ordered by item number; "-" writes to standard
// output. Stored values without an exact form are written empty and named on the
// error stream.
#pragma once

#include <string>

#include "tools/console.h"
#include "tools/csv_formats.h"

namespace zentory::tools {

// 0: written exactly; 1: written, some values left empty (named); 2: the files could
// not be read or the output not written (nothing written).
int run_export(const CsvFormat& format, const std::string& path, Console& console);

}  // namespace zentory::tools
