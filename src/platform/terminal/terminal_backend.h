// The backend that serves people: the cell screen on the terminal (ncursesw), keys
// from it (libtermkey), the clock of the operating system.
#pragma once

#include <memory>
#include <optional>

#include "platform/terminal/backend.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/keyboard_modes.h"

namespace zentory::terminal {

struct TerminalOptions {
  int input_fd = 0;
  int output_fd = 1;
  const char* term = nullptr;  // terminal type; nullptr: $TERM
  // Off only where a second terminal is driven in-process (benchmarks, tests): no
  // signal handlers, no restore at exit.
  bool handle_signals = true;
  // How long a lone Esc waits for the rest of a sequence. Tests that split a sequence
  // lengthen it, so that the second part lands inside the wait however slow the machine.
  int escape_delay_ms = kEscapeDelayMs;
  // Which terminal program this is, beside its type; nullopt: as the environment says.
  std::optional<TerminalIdentity> identity;
};

// Takes over the terminal until the backend is destroyed; the terminal is restored on
// every way out (return, exit, SIGHUP, SIGTERM, crash signals). Returns nullptr, with
// a message on standard error, when the terminal cannot be used.
std::unique_ptr<Backend> make_terminal_backend(const TerminalOptions& options = {});

// What to do before the process ends on SIGHUP or SIGTERM (close the data files). It
// runs at the backend's next key wait or present, never inside a handler; then the
// terminal is restored and the process ends by the signal.
using TerminationHook = void (*)();
void set_termination_hook(TerminationHook hook);
TerminationHook termination_hook();

}  // namespace zentory::terminal
