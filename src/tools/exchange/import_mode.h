// zentory --import FILE [--dry-run]: adds the rows of a CSV file written in the
// inventory's own format (columns in any order, missing ones blank) as new items with
// the following item numbers. Bad rows are reported by line and column and left out;
// the good ones go in together or, when the files fail, not at all.
#pragma once

#include <string>

#include "platform/files/file_system.h"
#include "tools/console.h"

namespace zentory::tools::exchange {

// 0: every row added (or, dry, would be); 1: some rows refused, or the file refused as
// a whole; 2: the CSV file or the data files could not be opened or written (nothing
// added). "-" reads standard input. `data_files`: where the data files are (nullptr: the
// operating system's files, as the program always has it).
int run_import(const std::string& path, bool dry_run, Console& console,
               files::FileSystem* data_files = nullptr);

}  // namespace zentory::tools::exchange
