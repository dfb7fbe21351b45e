// A print command: `/bin/sh -c <command line>` with the printed bytes on its standard
// input, its standard output thrown away (the terminal belongs to the screen) and its
// standard error kept so that a failure can be told to the user.
//
// The command runs in a process group of its own, so that stopping it also stops what
// it started, and with default signal dispositions and an empty signal mask whatever
// the program itself has set.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>

#include "platform/printer/failure.h"
#include "platform/printer/unique_fd.h"

namespace zentory::printer {

class PrintCommand {
 public:
  PrintCommand() = default;
  // A command still running is finished as by finish().
  ~PrintCommand();
  PrintCommand(const PrintCommand&) = delete;
  PrintCommand& operator=(const PrintCommand&) = delete;

  // Starts the command. 0 or the system error number. `finish_limit` is the time the
  // command gets to end once its input is closed.
  int start(const std::string& command_line, std::chrono::milliseconds finish_limit);
  bool running() const { return pid_ > 0; }
  // The non-blocking write end of the command's standard input.
  int input() const { return input_.get(); }

  // Closes the input, waits for the command to end (stopping it, with its process group,
  // when it has not ended within the finish limit) and reaps it. Its failure: exit status
  // not 0, ended by a signal, or stopped for taking too long.
  Failure finish();

 private:
  // True when the command ended within `limit`; `status` then holds its wait status.
  bool wait_for_end(std::chrono::milliseconds limit, int& status);
  std::string first_message_line() const;

  pid_t pid_ = -1;
  UniqueFd input_;
  UniqueFd end_signal_;  // a pidfd, readable once the command has ended; may be absent
  UniqueFd messages_;    // the command's standard error, an anonymous memory file
  std::chrono::milliseconds finish_limit_{0};
};

}  // namespace zentory::printer
