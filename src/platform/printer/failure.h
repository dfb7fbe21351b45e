// What went wrong with the printer: the system error number and a one-line text for the
// user, in plain ASCII so that it can stand on the code page 437 screen.
#pragma once

#include <string>
#include <string_view>

namespace zentory::printer {

struct Failure {
  int code = 0;  // the system error number (errno); 0 = none
  std::string text;

  bool failed() const { return code != 0; }
};

// The system's description of an error number, in English whatever the locale.
std::string system_error_text(int code);

// `text` made fit for a one-line notice: control and non-ASCII bytes become blanks or
// '?', runs of blanks shrink to one, blanks at the ends go, and at most `limit` bytes stay.
std::string printable(std::string_view text, std::size_t limit);

}  // namespace zentory::printer
