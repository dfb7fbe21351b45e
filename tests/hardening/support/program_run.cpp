#include "program_run.h"

#include "platform/run/run_control.h"
#include "records/files.h"
#include "records/globals.h"
#include "reports/report_model.h"
#include "run/connections.h"
#include "run/zentory.h"
#include "screen_engine/screen.h"

namespace zentory::hardening {

int run_zentory(terminal::Backend& backend, const files::FileOptions& options) {
  records::reset_files(options);
  records::ZEN = {};
  records::SIT = {};
  records::ACTION = 0;
  records::FORM_MESSAGE = "";
  reports::RPT_PAGE = 0;
  reports::RPT_LINE = 0;
  screens::reset_screen_layer();
  run::connect_layers();
  const int code = runtime::run_program(backend, run::ZENTORY);
  records::reset_files();
  screens::reset_screen_layer();
  return code;
}

}  // namespace zentory::hardening
