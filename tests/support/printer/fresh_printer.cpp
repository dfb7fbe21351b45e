// The printer as the program starts: no print command running. One a test left behind is
// ended, so it neither outlives the test nor gets ended by a later one.
#include "platform/printer/print_command.h"
#include "support/fresh_state.h"

namespace zentory::testing {
namespace {

void fresh_printer() {
  printer::forget_running_commands();
}

const FreshState registered(kPlatformHeight, fresh_printer);

}  // namespace
}  // namespace zentory::testing
