// The working cycle as the program starts: the big clock as new, and the layers wired as
// run::connect_layers() wires them (the records' fatal report, the files' closing at the
// end of a run, the order menu's Exit). Last of all, over the resets of the layers below.
#include "run/big_clock.h"
#include "run/connections.h"
#include "support/fresh_state.h"

namespace zentory::testing {
namespace {

void fresh_run() {
  run::reset_big_clock();
  run::connect_layers();
}

const FreshState registered(kRunHeight, fresh_run);

}  // namespace
}  // namespace zentory::testing
