// The reports as the program starts: RPT_PAGE and RPT_LINE at 0.
#include "reports/report_model.h"
#include "support/fresh_state.h"

namespace zentory::testing {
namespace {

void fresh_reports() {
  reports::RPT_PAGE = 0;
  reports::RPT_LINE = 0;
}

const FreshState registered(kReportsHeight, fresh_reports);

}  // namespace
}  // namespace zentory::testing
