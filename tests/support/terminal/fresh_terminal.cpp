// The terminal as the program starts: no termination hook.
#include "platform/terminal/terminal_backend.h"
#include "support/fresh_state.h"

namespace zentory::testing {
namespace {

void fresh_terminal() {
  terminal::set_termination_hook(nullptr);
}

const FreshState registered(kPlatformHeight, fresh_terminal);

}  // namespace
}  // namespace zentory::testing
