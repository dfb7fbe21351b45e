// Ending the program on SIGHUP or SIGTERM: the request is noted in the signal handler
// and acted on at the program's next key read or wait, where the stack unwinds to
// run_program(); the registered handlers then close the data files, run_program()
// returns 128 + the signal number and main restores the terminal on its way out.
// A second signal while the first is still pending ends the process at once.
#pragma once

namespace zentory::run {

using TerminationHandler = void (*)();

// Registers work that must be done whenever run_program() returns, however the program
// ended (normally, by a quit, a fatal error, a signal or the end of a test script):
// closing the data files. Handlers run once per run in the order registered; a handler
// registered again is kept once. Registrations last across runs.
void on_termination(TerminationHandler handler);

// Installs the SIGHUP and SIGTERM handlers. From then on long key waits wake often
// enough to notice a request.
void install_termination_signals();

// Notes a request to end the program because of `signal`. Async-signal-safe.
void request_termination(int signal) noexcept;

}  // namespace zentory::run
