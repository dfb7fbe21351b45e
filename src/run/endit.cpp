#include "data/records/files.h"
#include "platform/run/run_control.h"
#include "run/opening.h"
#include "run/zentory.h"

namespace zentory::run {

void ENDIT() {
  CLS();
  STOP("TERMINATED BY USER");
  // A file that did not open (the cycle was quit from a start-up prompt) only leaves
  // "FILE NOT OPEN" behind; the restart opens both again.
  records::SITEINFO_FILE().close();
  records::ZENTORY_FILE().close();
  restart_at(ORIVEL);
}

}  // namespace zentory::run
