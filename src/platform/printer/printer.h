// The printer as a print uses it: one print (a listing, an order form) is one job,
// opened once, on the destination ZENTORY_PRINTER names at that moment, and closed when
// the print ends, so that a spooler gets the whole print as one job. Bytes go out
// exactly as given: no line-end translation, no buffering of our own. A regular file
// (a print spooled for a command among them) is written beside the print, so that
// making the next bytes does not wait for the last ones to be written.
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

class BackgroundWrite;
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
  // The same for bytes the caller has no more use for: they may be taken rather than
  // copied, and `bytes` comes back empty (with room for more). A failure of writing to
  // a file may be found at a later write or at close().
  bool write_taking(std::string& bytes);
  // Ends the job: closes the file, or ends the command's input and waits for the
  // command, whose own failure is recorded too. False when the job had a failure.
  bool close();

  bool is_open() const { return open_; }
  // The job goes to a file, written beside the print: the printer never keeps it waiting.
  bool writes_beside() const { return background_ != nullptr; }
  const Failure& failure() const { return failure_; }

 private:
  void record(Failure failure);
  bool open_path(const std::string& path);
  bool open_command(const std::string& command_line);
  void given_up();
  bool start_command();
  int output() const;
  void write_beside(int fd);
  bool end_background();

  Waiter* waiter_;
  bool open_ = false;
  UniqueFd file_;
  UniqueFd spool_;            // a command's job until it closes: the print so far
  std::unique_ptr<BackgroundWrite> background_;  // writing output() when it is a file
  std::string command_line_;  // and the command that is to print it
  std::unique_ptr<PrintCommand> command_;
  std::string target_;  // the path or command line, for the failure text
  Failure failure_;
};

// The failure text when the user gave up waiting for a file or device.
inline constexpr const char* kPrintingGivenUp = "printing given up";

}  // namespace zentory::printer
