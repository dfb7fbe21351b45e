#include "run/connections.h"

#include "info/order_menu.h"
#include "platform/printer/print_command.h"
#include "platform/runtime/run_control.h"
#include "platform/runtime/termination.h"
#include "records/files.h"
#include "run/opening.h"

namespace zentory::run {

void connect_layers() {
  // Outside a running program (a test between runs) the failure stays a recorded error.
  records::set_fatal_report(runtime::fatal_error_while_running);
  runtime::on_termination(printer::end_running_commands);
  runtime::on_termination(records::close_files);
  info::set_order_menu_exit(ENDIT);
}

}  // namespace zentory::run
