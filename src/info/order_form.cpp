// The order form.
//
//   1. The printer warning; cancelled: return, nothing printed, ACTION as it was.
//   2. The warm-up carriage return, as a report of its own on the form's printer job.
//   3. Today's date and the city line into the form.
//   4. Open the form's report: the whole form prints as its page header, the sender's
//      lines refreshed from the site record in memory.
//   5. The two one-CR blocks, then close: the footer's CR, 30 line feeds (the page's
//      length, none of it used) and its own CR move the paper past the form.
//   6. End the printer job. A printer failure is told once, now.
// There is no abort key (a printer that keeps the form waiting may be given up).
#include "info/order_form.h"

#include <string>

#include "info/order_form_layout.h"
#include "platform/runtime/run_control.h"
#include "records/files.h"
#include "reports/confirm.h"
#include "reports/print_job.h"
#include "reports/report_model.h"

namespace zentory::info {

void ORDER_FORM() {
  using reports::Block;

  if (!reports::CONFIRM()) return;
  reports::PrintJob job;
  reports::print_warm_up_report(job.printer());

  reports::Report report({.page_length = order_form::kPageLength,
                          .header = order_form::form(records::SIT),
                          .footer = Block::carriage_return(),
                          .page_number = nullptr},
                         job.printer());
  report.header()->assign(order_form::kDate, static_cast<double>(runtime::TODAY()));
  report.header()->assign(order_form::kCityLine, order_form::city_line(records::SIT));
  report.open();
  Block first = Block::carriage_return();
  Block second = Block::carriage_return();
  report.print(first);
  report.print(second);
  report.close();
  job.finish();
}

}  // namespace zentory::info
