#include "program_run.h"

#include "platform/runtime/run_control.h"
#include "run/zentory.h"
#include "support/fresh_state.h"
#include "support/records/fresh_records.h"

namespace zentory::hardening {

int run_zentory(terminal::Backend& backend, const files::FileOptions& options) {
  testing::fresh_program_state();
  testing::use_files(options);
  const int code = runtime::run_program(backend, run::ZENTORY);
  testing::use_files();  // the program's own again, before the test's file system goes
  return code;
}

}  // namespace zentory::hardening
