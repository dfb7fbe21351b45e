// A captured screen as readable text, for failure messages.
#pragma once

#include <string>

#include "platform/terminal/cell_screen.h"
#include "platform/terminal/cp437.h"

namespace zentory::hardening {

inline std::string dump(const terminal::CellScreen& screen) {
  std::string out;
  for (int row = 1; row <= terminal::kRows; ++row) {
    out += terminal::cp437_to_utf8(screen.text(row)) + "\n";
  }
  return out;
}

}  // namespace zentory::hardening
