// TEMPORARY stand-in until the reports menu lands: returns at once, so that item 6 of
// the main menu comes straight back. Delete this file when reports_menu.cpp arrives.
#include "reports/reports_menu.h"

namespace zentory::reports {

void REPORTS() {}

}  // namespace zentory::reports
