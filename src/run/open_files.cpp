#include "run/open_files.h"

#include <string>

#include "data/error_codes.h"
#include "platform/run/run_control.h"
#include "run/progress_line.h"
#include "screens/colours.h"
#include "screens/screen.h"

namespace zentory::run {

namespace {

using records::error_code;
using records::error_text;
using screens::kBlack;
using screens::kLightGrey;

// Shows the stop prompt with the message `build()` makes, anew on every turn, until the
// user quits: the file stays unusable and the working cycle cannot go on without it.
template <class MessageBuilder>
[[noreturn]] void stop_for_ever(MessageBuilder build) {
  for (;;) STOP(build());
}

}  // namespace

template <class Record>
void G_OPENFILES2(records::RecordFile<Record>& TARGET_FILE) {
  const std::string FILE_NAME = TARGET_FILE.name();

  show_progress("OPENING FILE: " + FILE_NAME);
  TARGET_FILE.open();
  if (error_text().empty()) return;

  switch (error_code()) {
    case data::kKeyFileMustBeRebuilt:
      set_colour_override(kBlack, kLightGrey);
      show_progress("REBUILDING KEY FILES FOR " + FILE_NAME);
      TARGET_FILE.build();
      if (!error_text().empty()) {
        stop_for_ever([&] { return "Cannot Build " + FILE_NAME + " - Error: " + error_text(); });
      }
      // Left set on purpose: the opening screen replaces it before it draws.
      set_colour_override(kLightGrey, kBlack);
      clear_progress();
      return;
    case data::kFileNotFound:
      TARGET_FILE.create();
      if (error_text().empty()) return;
      stop_for_ever([&] { return "Cannot Create " + FILE_NAME + " - Error: " + error_text(); });
    case data::kMemoFileNotFound:
      // Never recreated: a new memo file would silently drop every record's notes.
      stop_for_ever([&] { return "Cannot Open Memo File for " + FILE_NAME + error_text(); });
    default:
      stop_for_ever([&] { return "Cannot Open " + FILE_NAME + " - Error: " + error_text(); });
  }
}

template void G_OPENFILES2(records::InventoryFile&);
template void G_OPENFILES2(records::SiteFile&);

void G_OPENFILES() {
  G_OPENFILES2(records::ZENTORY_FILE());
  G_OPENFILES2(records::SITEINFO_FILE());
  screens::BLANK_AREA();
}

}  // namespace zentory::run
