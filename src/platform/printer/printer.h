// The printer as a report uses it: connected when the report opens, to the destination
// ZENTORY_PRINTER names at that moment, and disconnected when the report closes.
// Bytes go out exactly as given: no line-end translation, no buffering of our own.
//
// Nothing waits forever: a destination that takes no byte for Limits::stall fails the
// write, and a print command that has not ended Limits::finish after its input closed is
// stopped. The first failure of a connection is kept (it is what the user is told);
// after it the connection takes no more bytes, so a dead printer costs one wait, not
// one per block.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "platform/printer/failure.h"
#include "platform/printer/unique_fd.h"

namespace zentory::printer {

class PrintCommand;

struct Limits {
  // Long enough for a printer that is slowly taking a page, short enough that an off-line
  // device or a command that stopped reading holds the program up once, briefly.
  std::chrono::milliseconds stall{10'000};
  // Spoolers hand their job over at once; a command still running after this is hung.
  std::chrono::milliseconds finish{10'000};
};

class Printer {
 public:
  explicit Printer(Limits limits = {});
  ~Printer();  // disconnects as close() does
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  // Connects to the destination ZENTORY_PRINTER names now (disconnecting first when
  // connected) and forgets the previous failure. A file is opened for appending and
  // created when missing; a device is opened without waiting for it. False on failure.
  bool open();
  // Sends every byte, or records the failure and returns false. Does nothing and returns
  // false when not connected or after a failure.
  bool write(std::string_view bytes);
  // Disconnects: closes the file, or ends the command's input and reaps the command,
  // whose own failure is recorded too. False when the connection had a failure.
  bool close();

  bool is_open() const { return open_; }
  const Failure& failure() const { return failure_; }

 private:
  void record(Failure failure);
  bool open_path(const std::string& path);
  bool open_command(const std::string& command_line);
  int output() const;

  Limits limits_;
  bool open_ = false;
  UniqueFd file_;
  std::unique_ptr<PrintCommand> command_;
  std::string target_;  // the path or command line, for the failure text
  Failure failure_;
};

}  // namespace zentory::printer
