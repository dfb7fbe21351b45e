/*
 * Formats a byte count as text for the main menu.
 */
#include "run/memory_line.h"

#include "data/conversions.h"
#include "data/picture.h"

namespace zentory::run {

std::string memory_line(std::int64_t free_bytes) {
  // Integer division drops a partial K before the conversion: 2047 bytes give 1, 1023 give 0.
  const double kilobytes = static_cast<double>(free_bytes / 1024);
  std::string line(data::trim(data::pictures::memory().format(kilobytes)));
  line += "K Total Conventional and Virtual ";
  return line;
}

}  // namespace zentory::run
