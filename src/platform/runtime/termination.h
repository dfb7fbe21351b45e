// Work that must be done however the program ends: closing the data files, so that
// they are left clean (key files not marked dirty, logs checkpointed).
//
// run_program() runs the handlers before it returns. On SIGHUP or SIGTERM the process
// does not return through run_program(): the terminal backend runs its termination
// hook at its next key wait or present and then ends the process by the signal, so
// main installs run_termination_handlers() as that hook.
#pragma once

namespace zentory::runtime {

using TerminationHandler = void (*)();

// Registers `handler`; registering one again keeps it once. Registrations last for the
// whole process (tests drop them with forget_termination_handlers). A handler must not
// wait for keys.
void on_termination(TerminationHandler handler);
// No handler registered, as at process start: for tests.
void forget_termination_handlers();

// Runs every registered handler in the order registered; one that fails does not stop
// the others.
void run_termination_handlers() noexcept;

}  // namespace zentory::runtime
