#include "run/open_files.h"

#include <cctype>
#include <string>
#include <vector>

#include "data/error_codes.h"
#include "platform/runtime/run_control.h"
#include "run/progress_line.h"
#include "screen_engine/colours.h"
#include "screen_engine/screen.h"

namespace zentory::run {

namespace {

using records::error_code;
using records::error_text;
using screen_engine::kBlack;
using screen_engine::kLightGrey;

// Shows the stop prompt with the message `build()` makes, anew on every turn, until the
// user quits: the file stays unusable and the working cycle cannot go on without it.
template <class MessageBuilder>
[[noreturn]] void stop_for_ever(MessageBuilder build) {
  for (;;) runtime::STOP(build());
}

// "ZENTORY.MEM SET ASIDE AS ZENTORY.MEM.1", or for several files
// "ZENTORY.MEM,.K01-.K05 SET ASIDE: NAMES NOW END IN .1": the first file by its whole
// name, the rest by their extensions, a run of key files as its first and last.
std::string set_aside_line(const std::vector<files::SetAside>& moved) {
  const std::string& first = moved.front().from;
  const std::string number = moved.front().to.substr(first.size());
  if (moved.size() == 1) return first + " SET ASIDE AS " + moved.front().to;
  const std::size_t dot = first.rfind('.');
  const std::string stem = first.substr(0, dot == std::string::npos ? first.size() : dot);
  std::vector<std::string> extensions;
  for (std::size_t i = 1; i < moved.size(); ++i)
    extensions.push_back(moved[i].from.starts_with(stem) ? moved[i].from.substr(stem.size())
                                                         : moved[i].from);
  // The key number of ".K03" (3); -1 for any other extension.
  auto key_number = [](const std::string& e) {
    if (e.size() != 4 || !e.starts_with(".K") || !std::isdigit(static_cast<unsigned char>(e[2])) ||
        !std::isdigit(static_cast<unsigned char>(e[3])))
      return -1;
    return (e[2] - '0') * 10 + (e[3] - '0');
  };
  std::string list = first;
  for (std::size_t i = 0; i < extensions.size();) {
    std::size_t j = i;
    while (j + 1 < extensions.size() && key_number(extensions[j]) >= 0 &&
           key_number(extensions[j + 1]) == key_number(extensions[j]) + 1)
      ++j;
    list += "," + extensions[i];
    if (j >= i + 2)
      list += "-" + extensions[j];
    else if (j == i + 1)
      list += "," + extensions[j];
    i = j + 1;
  }
  return list + " SET ASIDE: NAMES NOW END IN " + number;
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
      runtime::set_colour_override(kBlack, kLightGrey);
      show_progress("REBUILDING KEY FILES FOR " + FILE_NAME);
      TARGET_FILE.build();
      if (!error_text().empty()) {
        stop_for_ever([&] { return "Cannot Build " + FILE_NAME + " - Error: " + error_text(); });
      }
      // Left set on purpose: the opening screen replaces it before it draws.
      runtime::set_colour_override(kLightGrey, kBlack);
      clear_progress();
      return;
    case data::kFileNotFound:
      TARGET_FILE.create();
      if (error_text().empty()) {
        tell_set_aside(TARGET_FILE.set_aside());
        return;
      }
      stop_for_ever([&] { return "Cannot Create " + FILE_NAME + " - Error: " + error_text(); });
    case data::kMemoFileNotFound:
      // Never recreated: a new memo file would silently drop every record's notes.
      stop_for_ever([&] { return "Cannot Open Memo File for " + FILE_NAME + error_text(); });
    default:
      // A damaged log is refused under its name alone, which the prompt shows whole;
      // what to do about it is said in the shell once the program has ended.
      if (error_code() == data::kRunTimeMessage && error_text().ends_with(".LOG"))
        runtime::say_after_the_end(FILE_NAME + " cannot be opened: " + error_text() +
                                   " is damaged; run zentory --repair (it keeps every change "
                                   "it can prove)");
      stop_for_ever([&] { return "Cannot Open " + FILE_NAME + " - Error: " + error_text(); });
  }
}

void tell_set_aside(const std::vector<files::SetAside>& moved) {
  if (moved.empty()) return;
  // The old notes now live under another name, and the screen is cleared the moment
  // both files are open: the line waits for a key so that it is read.
  runtime::set_colour_override(kBlack, kLightGrey);
  show_progress(set_aside_line(moved) + " - PRESS A KEY");
  screen_engine::READ_KEY();
  runtime::set_colour_override(kLightGrey, kBlack);
  clear_progress();
}

template void G_OPENFILES2(records::InventoryFile&);
template void G_OPENFILES2(records::SiteFile&);

void G_OPENFILES() {
  G_OPENFILES2(records::ZENTORY_FILE());
  G_OPENFILES2(records::SITEINFO_FILE());
  screen_engine::BLANK_AREA();
}

}  // namespace zentory::run
