// The run-time as before the first run: its run state, no termination handlers.
#include "platform/runtime/run_control.h"
#include "platform/runtime/termination.h"
#include "support/fresh_state.h"

namespace zentory::testing {
namespace {

void fresh_runtime() {
  runtime::reset_run_state();
  runtime::forget_termination_handlers();
}

const FreshState registered(kRuntimeHeight, fresh_runtime);

}  // namespace
}  // namespace zentory::testing
