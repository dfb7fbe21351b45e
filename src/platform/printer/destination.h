// Where printed bytes go: the destination named by the environment variable
// ZENTORY_PRINTER, read afresh every time a report opens the printer.
#pragma once

#include <string>

namespace zentory::printer {

inline constexpr const char* kPrinterVariable = "ZENTORY_PRINTER";
inline constexpr const char* kDefaultPrinterFile = "ZENTORY.PRN";

struct Destination {
  enum class Kind {
    kPath,     // a file (appended to, created when missing) or a device (written)
    kCommand,  // a shell command line that receives the bytes on its standard input
  };
  Kind kind = Kind::kPath;
  std::string target;  // the path, or the command line without its leading '|'

  friend bool operator==(const Destination&, const Destination&) = default;
};

// The destination a value of ZENTORY_PRINTER names: "|command" is a command, anything
// else a path. No value, or an empty one, means ZENTORY.PRN in the current directory.
Destination destination_from(const char* value);

// The destination ZENTORY_PRINTER names right now.
Destination current_destination();

}  // namespace zentory::printer
