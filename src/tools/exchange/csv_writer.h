// Rows of CSV as RFC 4180 writes them: fields separated by commas, every row ended by
// CRLF, a field quoted (its quotes doubled) when it holds a comma, a quote, a CR or an
// LF, or begins or ends with a blank that a reader might otherwise trim.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace zentory::tools::exchange {

void append_csv_field(std::string& out, std::string_view field);
// Puts an apostrophe before a field that begins with = + - @, a tab or a CR: what a
// spreadsheet would otherwise take for a formula it runs.
void guard_formula(std::string& field);
// The fields of one row, with the CRLF that ends it.
void append_csv_row(std::string& out, std::span<const std::string> fields);

}  // namespace zentory::tools::exchange
