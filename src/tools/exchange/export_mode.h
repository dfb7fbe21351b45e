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
  // The order they are written in; by item number when empty. Items it takes as equal
  // keep their record-number order.
  std::function<bool(const records::InventoryRecord&, const records::InventoryRecord&)> before;
  // With no item to write, write nothing at all, not even the header: for the modes a
  // cron line runs, which mails whatever they write.
  bool silent_when_none = false;
};

// 0: written exactly; 1: written, some values left empty or some records left out (all
// named); 2: the files could not be read or the output not written (nothing written).
// `written`, when given, receives the number of items written.
int run_export(const CsvFormat& format, const std::string& path, const ExportOptions& options,
               Console& console, std::size_t* written = nullptr);

// The items `options.keep` keeps, written to standard output as --export - writes them:
// the modes that answer a question (--find, --due, --over-licensed). 0: items were
// written; 1: none; 2: the files could not be read or the output not written.
int run_selection(const ExportOptions& options, Console& console);

}  // namespace zentory::tools::exchange
