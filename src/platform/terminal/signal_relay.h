// Signals of the terminal backend. Handlers only note what came and wake the key wait
// through a pipe; the backend acts on them in the normal flow, except where the
// process is about to stop or die:
//  - SIGINT: a Ctrl-Break for the key queue.
//  - SIGWINCH: repaint at the new size.
//  - SIGTSTP: put the terminal back as the shell had it, stop; on SIGCONT the backend
//    takes the terminal again and repaints. A plain SIGCONT does the same.
//  - SIGHUP, SIGTERM: noted for the backend's next key wait or present, where the
//    termination hook runs (closing the data files between operations, never in the
//    middle of one), the terminal is restored and the process ends by the signal. More
//    of them before that change nothing: the process is ending already, and must not
//    end before the files are closed.
//  - SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL: restore the terminal, then die by the
//    signal as before. In a build with the address or undefined-behaviour sanitizer
//    these signals stay theirs, so that a crash is reported with its stack; the
//    terminal is restored by their death callback.
// "Restore" in a handler means writing bytes prepared beforehand and resetting the
// saved terminal settings, both safe to do there.
#pragma once

#include <termios.h>

#include <string_view>

namespace zentory::terminal::signals {

struct Pending {
  bool interrupt = false;
  bool resize = false;
  bool resumed = false;
  int terminate = 0;  // the signal number, 0 for none
};

// One set of handlers for the process, installed before ncurses starts so that it
// leaves the signals to them. Whenever a handler gives the terminal back, the leave
// bytes go to `out_fd` and `shell_modes` to `tty_fd`.
void install(int tty_fd, int out_fd, const termios& shell_modes);
// The bytes that take the terminal out of the program's modes (none until set).
void set_leave_bytes(std::string_view bytes);
void uninstall();
bool installed();

// Ends the process by `sig` as its default action would, whatever handler it had; exit
// status 128 + sig should that action not end it. Safe in a signal handler.
[[noreturn]] void die_by(int sig);

// Readable whenever a signal has been noted; take() empties it when it finds one
// noted, empty_wake_pipe() whenever it is readable.
int wake_fd();
Pending take();
void empty_wake_pipe();
// Whether a signal is noted that take() would give; no system call.
bool noted();

}  // namespace zentory::terminal::signals
