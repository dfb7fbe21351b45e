// The site form.
//
// Start: open the form, read record 1 of the site file into the buffer, show it.
// Each pass: today's date (not while the fields are being finished); terminators
// Ctrl-Enter and Ctrl-Esc; accept; then
//   Ctrl-Esc leaves without writing;
//   Ctrl-Enter takes every value shown and finishes the fields from the next one on,
//     which ends at the write marker;
//   the first marker completing with Esc (Esc or Up in the company field) leaves without
//     writing;
//   the marker after the ZIP code writes the buffer back as record 1; a failure goes to
//     the stop prompt, and continuing there returns as a write does (ACTION 0).
// Each entry field puts its value into the buffer as it completes. Every way out that
// does not write (Ctrl-Esc, Esc, a write that failed, a restart or quit from a stop
// prompt) puts the buffer back as the file holds the record, so the listings and the
// order form never print an address that the file does not hold.
#include "setup/site_form.h"

#include <string>

#include "platform/run/run_control.h"
#include "platform/terminal/keys.h"
#include "records/files.h"
#include "records/globals.h"
#include "screen_engine/screen.h"
#include "screen_engine/screen_pass.h"
#include "setup/setup_layouts.h"

namespace zentory::setup {

namespace {

constexpr std::int32_t kSiteRecord = 1;

// Puts the site record buffer back as it was read, unless the form wrote it.
class ReadRecord {
 public:
  ReadRecord() : read_(records::SIT) {}
  ReadRecord(const ReadRecord&) = delete;
  ReadRecord& operator=(const ReadRecord&) = delete;
  ~ReadRecord() {
    if (!written_) records::SIT = read_;
  }
  void written() { written_ = true; }
  // After a write that failed: the buffer as the file now holds the record, read again
  // (a failed write need not have left the file as it was read); as it was read when
  // the file cannot be read either.
  void write_failed(records::SiteFile& file) {
    file.get(kSiteRecord);
    if (records::error_code() == 0) {
      written_ = true;  // the buffer holds the file's record
    } else {
      records::SIT = read_;
    }
  }

 private:
  const records::SiteRecord read_;
  bool written_ = false;
};

}  // namespace

void SET_UP() {
  using namespace screens;
  using namespace terminal;  // key codes

  const ScreenDefinition definition = site_form_definition();
  Screen screen = OPEN_SCREEN(definition);
  HIDE_CURSOR();
  records::SiteFile& site_file = records::SITEINFO_FILE();
  site_file.get(kSiteRecord);
  ReadRecord as_read;
  SHOW_VALUES();

  bool finishing = false;
  for (;;) {
    if (!finishing) SET_DISPLAY(form::kDateId, runtime::TODAY());
    accept_with_standard_terminators();
    const int key = LAST_KEY();
    const int field = COMPLETED_FIELD();

    if (key == kCtrlEsc) return;
    if (key == kCtrlEnter) {
      accept_whole_screen(kNextField);
      finishing = true;
    } else if (field == form::kBackOutMarker) {
      if (key == kEsc) return;
    } else if (field == form::kWriteMarker) {
      site_file.put();
      if (records::error_text().empty()) {
        as_read.written();
      } else {
        const std::string message = "Error: " + records::error_text() + " Changing SITEINFO";
        as_read.write_failed(site_file);
        runtime::STOP(message);
      }
      records::ACTION = 0;
      return;
    }
  }
}

}  // namespace zentory::setup
