// One print (a listing, an order form) on the printer: one printer job for everything
// the print sends, waited for on the screen.
//
// Waiting: when the printer takes no bytes for now, or a print command is still at work
// after its input closed, the print waits as long as the printer works and keeps reading
// keys meanwhile. Once one wait has lasted more than about a second, a notice says so
// ("Waiting for the printer  -  Esc to give up") and stays until the print ends; from
// then on Esc gives the print up (a print command is ended). Every other key read while
// a write waited comes back to the program once the printer takes bytes again, as if
// typed then (a listing's key check reads it there); what is read while the job ends
// comes back afterwards, or is dropped with every key still waiting, as the print says.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/printer/printer.h"
#include "screen_engine/screen.h"

namespace zentory::reports {

class PrintJob {
 public:
  PrintJob();
  ~PrintJob();
  PrintJob(const PrintJob&) = delete;
  PrintJob& operator=(const PrintJob&) = delete;

  // The printer the print's reports print on; its job opens with the first report.
  printer::Printer& printer() { return printer_; }

  enum class TypedKeys {
    kComeBack,  // keys read while the job ended come back to the program
    kDropped,   // every key typed up to the end of the print is dropped
  };
  // Ends the printer's job (waiting as above), then tells the user of a failure once,
  // in the printer notice, which no key typed before it answers. Without a failure to
  // tell, the keys typed meanwhile are dealt with as `typed` says.
  void finish(TypedKeys typed = TypedKeys::kComeBack);

 private:
  class ScreenWait final : public printer::Waiter {
   public:
    bool wait(int fd, short events) override;
    void went_on() override;
    // Closes the waiting notice; the keys read while waiting, oldest first.
    std::vector<int> end();

   private:
    std::optional<std::int64_t> since_;  // when the current wait began, in hundredths
    std::optional<screens::Screen> notice_;
    std::vector<int> keys_;
  };

  ScreenWait wait_;  // before the printer: the printer waits through it to the end
  printer::Printer printer_;
};

}  // namespace zentory::reports
