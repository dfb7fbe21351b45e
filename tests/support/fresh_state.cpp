#include "support/fresh_state.h"

#include "platform/runtime/run_control.h"
#include "platform/runtime/termination.h"
#include "platform/terminal/terminal_backend.h"
#include "records/files.h"
#include "records/globals.h"
#include "reports/report_model.h"
#include "run/big_clock.h"
#include "run/connections.h"
#include "screen_engine/screen.h"

namespace zentory::testing {

void fresh_program_state() {
  records::reset_files();
  records::ACTION = 0;
  records::FORM_MESSAGE = "";
  reports::RPT_PAGE = 0;
  reports::RPT_LINE = 0;
  screen_engine::reset_screen_layer();
  runtime::reset_run_state();
  runtime::forget_termination_handlers();
  terminal::set_termination_hook(nullptr);
  run::reset_big_clock();
  // The fatal report, the files' closing at the end of a run, the order menu's Exit.
  run::connect_layers();
}

void use_files(const files::FileOptions& options) {
  records::reset_files(options);
}

files::FileOptions fast_files(files::FileSystem* fs) {
  files::FileOptions options;
  options.durable = false;
  options.file_system = fs;
  return options;
}

}  // namespace zentory::testing
