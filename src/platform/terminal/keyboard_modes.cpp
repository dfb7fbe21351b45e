/*
 * Decides from the terminal type's name alone, by whole name or prefix, whether to request
 * extended keys.
 */
#include "platform/terminal/keyboard_modes.h"

namespace zentory::terminal {

bool wants_extended_keys(std::string_view term) {
  if (term.empty() || term == "dumb") return false;
  if (term == "linux" || term.starts_with("linux-")) return false;
  if (term.starts_with("screen")) return false;
  return true;
}

}  // namespace zentory::terminal
