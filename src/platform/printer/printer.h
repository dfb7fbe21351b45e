// The printer as a print uses it: one print (a listing, an order form) is one job,
// opened once, on the destination ZENTORY_PRINTER names at that moment, and closed when
// the print ends, so that a spooler gets the whole print as one job. Bytes go out
// exactly as given: no line-end translation, no buffering of our own.
//
// A print command gets the job once it is closed, whole: the bytes are spooled to an
// unnamed file meanwhile, which becomes the command's standard input. A job never closed
// (the program cut short while printing) is never given to the command.
//
// Printing is patient: when the destination takes no bytes for now, or a print command
// is still at work, the job's Waiter waits, for as long as it
// likes; only the waiter gives up (the user saying so), and then a print command is
// ended. The first failure of a job is kept (it is what the user is told); after it the
// job takes no more bytes, so a dead printer costs one failure, not one per block.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/printer/failure.h"
#include "platform/printer/unique_fd.h"
#include "platform/printer/waiter.h"

namespace zentory::printer {

class PrintCommand;

class Printer {
 public:
  // Waits with a PlainWait: for as long as it takes.
  Printer();
  // `waiter` must outlive the printer.
  explicit Printer(Waiter& waiter);
  ~Printer();  // ends a job still open as close() does
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  // Starts a job, when none is open: connects to the destination ZENTORY_PRINTER names
  // now and forgets the previous job's failure. A file is opened for appending and
  // created when missing; a device is opened without waiting for it. With a job open,
  // does nothing. False when the job has a failure.
  bool open();
  // Sends every byte, or records the failure and returns false. Does nothing and returns
  // false when no job is open or after a failure.
  bool write(std::string_view bytes);
  // Ends the job: closes the file, or ends the command's input and waits for the
  // command, whose own failure is recorded too. False when the job had a failure.
  bool close();

  bool is_open() const { return open_; }
  const Failure& failure() const { return failure_; }

 private:
  void record(Failure failure);
  bool open_path(const std::string& path);
  bool open_command(const std::string& command_line);
  void given_up();
  bool start_command();
  int output() const;

  Waiter* waiter_;
  bool open_ = false;
  UniqueFd file_;
  UniqueFd spool_;            // a command's job until it closes: the print so far
  std::string command_line_;  // and the command that is to print it
  std::unique_ptr<PrintCommand> command_;
  std::string target_;  // the path or command line, for the failure text
  Failure failure_;
};

// The failure text when the user gave up waiting for a file or device.
inline constexpr const char* kPrintingGivenUp = "printing given up";

}  // namespace zentory::printer
