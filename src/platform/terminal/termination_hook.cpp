/*
 * Keeps one process-wide hook in a function-local static: null until set, and each set replaces
 * the one before.
 */
#include "platform/terminal/terminal_backend.h"

namespace zentory::terminal {

namespace {
TerminationHook& hook_slot() {
  static TerminationHook hook = nullptr;
  return hook;
}
}  // namespace

void set_termination_hook(TerminationHook hook) {
  hook_slot() = hook;
}
TerminationHook termination_hook() {
  return hook_slot();
}

}  // namespace zentory::terminal
