// A print command: `/bin/sh -c <command line>` with the printed bytes on its standard
// input, its standard output thrown away (the terminal belongs to the screen) and its
// standard error kept so that a failure can be told to the user.
//
// The command runs in a process group of its own, so that stopping it also stops what
// it started, and with default signal dispositions and an empty signal mask whatever
// the program itself has set.
#pragma once

#include <sys/types.h>

#include <string>

#include "platform/printer/failure.h"
#include "platform/printer/unique_fd.h"
#include "platform/printer/waiter.h"

namespace zentory::printer {

class PrintCommand {
 public:
  PrintCommand() = default;
  // A command still running is stopped: only a print that was abandoned gets here.
  ~PrintCommand();
  PrintCommand(const PrintCommand&) = delete;
  PrintCommand& operator=(const PrintCommand&) = delete;

  // Starts the command. 0 or the system error number.
  int start(const std::string& command_line);
  bool running() const { return pid_ > 0; }
  // The non-blocking write end of the command's standard input.
  int input() const { return input_.get(); }

  // Closes the input and waits, through `waiter`, for as long as the command works;
  // reaps it. Its failure: exit status not 0, or ended by a signal. When the waiter gives
  // up, the command is stopped (with its process group) and reaped: ECANCELED.
  Failure finish(Waiter& waiter);
  // Stops the command now, with its process group, and reaps it.
  void stop();

 private:
  Failure outcome(int status) const;
  std::string first_message_line() const;
  void forget();

  pid_t pid_ = -1;
  UniqueFd input_;
  UniqueFd end_signal_;  // a pidfd, readable once the command has ended; may be absent
  UniqueFd messages_;    // the command's standard error, an anonymous memory file
};

// Ends every print command still running (with its process group), without waiting for
// it: for a program that is ending at once (SIGTERM, SIGHUP), so that no command goes on
// with part of a print and a spooler never takes a cut-off listing for a whole job.
void end_running_commands() noexcept;

// The failure text when the user gave up waiting for a print command.
inline constexpr const char* kCommandGivenUp = "printing given up, the print command was ended";

}  // namespace zentory::printer
