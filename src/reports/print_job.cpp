#include "reports/print_job.h"

#include "platform/run/run_control.h"
#include "platform/terminal/backend.h"
#include "platform/terminal/keys.h"
#include "reports/printer_notice.h"
#include "reports/report_model.h"

namespace zentory::reports {
namespace {

// How long one look at the printer and the keyboard waits at most.
constexpr int kLookHundredths = 10;
// A wait longer than this is told on the screen.
constexpr std::int64_t kTellAfterHundredths = 100;
constexpr std::int64_t kHundredthsPerDay = 8'640'000;

std::int64_t now() {
  return static_cast<std::int64_t>(runtime::TODAY()) * kHundredthsPerDay + runtime::CLOCK();
}

}  // namespace

bool PrintJob::ScreenWait::wait(int fd, short events) {
  const std::int64_t started = since_.value_or(now());
  if (!since_) since_ = started;
  if (!notice_ && now() - started > kTellAfterHundredths)
    notice_.emplace(open_printer_waiting_notice());
  terminal::Backend& backend = runtime::backend();
  const int got = backend.wait_key_or_ready(fd, events, kLookHundredths);
  if (got == terminal::kDescriptorReady || got == terminal::kNoKey) return true;
  backend.read_key();
  if (got == terminal::kEsc && notice_) return false;
  keys_.push_back(got);  // Ctrl-Break among them: answered when the program reads it
  return true;
}

void PrintJob::ScreenWait::went_on() {
  since_.reset();
  // Typed while the printer kept the print waiting: the program reads them now, as if
  // typed just now, so that a listing's key check sees them as with a fast printer.
  screens::RETURN_KEYS(std::exchange(keys_, {}));
}

std::vector<int> PrintJob::ScreenWait::end() {
  if (notice_) {
    notice_->close();
    notice_.reset();
  }
  since_.reset();
  return std::exchange(keys_, {});
}

PrintJob::PrintJob() : printer_(wait_) {}

PrintJob::~PrintJob() = default;

void PrintJob::finish(TypedKeys typed) {
  printer_.close();
  std::vector<int> keys = wait_.end();
  const std::string notice = Report::failure_notice(printer_);
  if (!notice.empty()) {
    show_printer_notice(notice);  // the keys typed meanwhile go with the others before it
  } else if (typed == TypedKeys::kComeBack) {
    screens::RETURN_KEYS(keys);
  } else {
    // The print's own: nothing typed while it printed acts once it is over.
    while (screens::KEY_WAITING() != 0) screens::READ_KEY();
  }
}

}  // namespace zentory::reports
