// How the check's findings are printed: one plain line each (file, record, problem),
// then a line per file and the overall verdict.
#pragma once

#include <ostream>
#include <vector>

#include "tools/check/file_check.h"

namespace zentory::tools::check {

void print_finding(std::ostream& out, const Finding& finding);
// Every finding of both files, then a summary line for each file.
void print_report(std::ostream& out, const CheckReport& report);
// Every finding of both files.
void print_findings(std::ostream& out, const CheckReport& report);
// The exit status the report calls for: 2 when a file could not be opened, 1 when a
// problem was found, 0 when all is sound.
int exit_status_of(const CheckReport& report);
std::size_t problem_count(const CheckReport& report);

}  // namespace zentory::tools::check
