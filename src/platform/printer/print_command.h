// A print command: `/bin/sh -c <command line>` with the whole print, spooled, on its
// standard input, its standard output thrown away (the terminal belongs to the screen)
// and its standard error kept so that a failure can be told to the user.
//
// The command runs in a process group of its own, so that stopping it also stops what
// it started, and with default signal dispositions and an empty signal mask whatever
// the program itself has set. A watchdog process ends that group should the program end
// before the command, however it ends (a SIGKILL included): SIGTERM, then SIGKILL a
// second later, as giving up does.
#pragma once

#include <sys/types.h>

#include <string>

#include "platform/printer/failure.h"
#include "platform/printer/unique_fd.h"
#include "platform/printer/waiter.h"

namespace zentory::printer {

// The process that ends a command's group when the program is gone (see above). It
// holds the read end of a pipe whose write end only the program holds: the pipe's end
// is the program's end.
class Watchdog {
 public:
  Watchdog() = default;
  ~Watchdog() { dismiss(); }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

  // Starts watching for `group`. 0 or the system error number.
  int start(pid_t group);
  // Ends the watchdog, leaving the group alone: the command has ended.
  void dismiss();

 private:
  pid_t pid_ = -1;
  UniqueFd lifeline_;
};

class PrintCommand {
 public:
  PrintCommand() = default;
  // A command still running is stopped: only a print that was abandoned gets here.
  ~PrintCommand();
  PrintCommand(const PrintCommand&) = delete;
  PrintCommand& operator=(const PrintCommand&) = delete;

  // Starts the command with `input` (a file, read from where its offset stands) as its
  // standard input. 0 or the system error number.
  int start(const std::string& command_line, int input);
  bool running() const { return pid_ > 0; }

  // Waits, through `waiter`, for as long as the command works; reaps it. Its failure: exit status
  // not 0, or ended by a signal, or an end that could not be waited for (ECHILD). When the waiter gives up, the command is stopped (with its process
  // group) and reaped: ECANCELED.
  Failure finish(Waiter& waiter);
  // Stops the command now, with its process group, and reaps it.
  void stop();

 private:
  Failure outcome(int status) const;
  std::string first_message_line() const;
  bool reap(int& status);  // false: the status could not be had
  void forget();

  pid_t pid_ = -1;
  Watchdog watchdog_;
  UniqueFd end_signal_;  // a pidfd, readable once the command has ended; may be absent
  UniqueFd messages_;    // the command's standard error, an anonymous memory file
};

// Sends SIGTERM to every print command still running (with its process group), without
// waiting for it: for a program that is ending at once (SIGTERM, SIGHUP). The watchdogs
// follow with SIGKILL a second after the program has gone.
void end_running_commands() noexcept;

// Ends every print command still running, as end_running_commands() does, and forgets
// them: the state of a program that has started none (a fresh state between tests).
void forget_running_commands() noexcept;

// The failure text when the command's end could not be waited for (SIGCHLD ignored), so
// whether it printed is not known.
inline constexpr const char* kCommandOutcomeUnknown =
    "the print command's outcome is unknown: its end could not be waited for";

// The failure text when the user gave up waiting for a print command.
inline constexpr const char* kCommandGivenUp = "printing given up, the print command was ended";

}  // namespace zentory::printer
