// The screen layer with no open screen and empty input state.
#include "screen_engine/screen.h"
#include "support/fresh_state.h"

namespace zentory::testing {
namespace {

void fresh_screen_engine() {
  screen_engine::reset_screen_layer();
}

const FreshState registered(kScreenEngineHeight, fresh_screen_engine);

}  // namespace
}  // namespace zentory::testing
