/*
 * Splits the printer variable's value into a path or a command by its first character alone.
 */
#include "platform/printer/destination.h"

#include <cstdlib>
#include <string_view>

namespace zentory::printer {

Destination destination_from(const char* value) {
  // An unset variable arrives as null, which a string_view cannot be built from.
  const std::string_view text = value == nullptr ? std::string_view{} : std::string_view{value};
  if (text.empty()) return {Destination::Kind::kPath, kDefaultPrinterFile};
  // Only the first bar goes: "|a | b" gives "a | b".
  if (text.front() == '|') return {Destination::Kind::kCommand, std::string(text.substr(1))};
  return {Destination::Kind::kPath, std::string(text)};
}

Destination current_destination() {
  return destination_from(std::getenv(kPrinterVariable));
}

}  // namespace zentory::printer
