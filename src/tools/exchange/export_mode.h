// zentory --export FILE and --export-licences FILE: the whole inventory as CSV (RFC
// 4180, a header row, CRLF, UTF-8), ordered by item number; "-" writes to standard
// output. Stored values without an exact form are written empty and named on the
// error stream. zentory --find writes its items the same way.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "records/inventory_record.h"
#include "tools/console.h"
#include "tools/exchange/csv_formats.h"

namespace zentory::tools::exchange {

struct ExportOptions {
  // A cell that begins with = + - @, a tab or a CR gets a leading apostrophe, so that
  // a spreadsheet shows it as text instead of running it as a formula. The file then no
  // longer reads back exactly.
  bool spreadsheet_safe = false;
  // The items written; all when empty.
  std::function<bool(const records::InventoryRecord&)> keep;
};

// 0: written exactly; 1: written, some values left empty or some records left out (all
// named); 2: the files could not be read or the output not written (nothing written).
// `written`, when given, receives the number of items written.
int run_export(const CsvFormat& format, const std::string& path, const ExportOptions& options,
               Console& console, std::size_t* written = nullptr);

}  // namespace zentory::tools::exchange
