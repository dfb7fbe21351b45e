#include "run/site_check.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "data/error_codes.h"
#include "platform/runtime/run_control.h"
#include "records/files.h"
#include "run/open_files.h"
#include "run/progress_line.h"
#include "screen_engine/colours.h"

namespace zentory::run {

namespace {

using records::error_code;
using records::error_text;
using screen_engine::kBlack;
using screen_engine::kLightGrey;

constexpr std::string_view kProblemWithSiteFile = "Problem With SITEINFO.DAT - Error: ";

// The stop prompt, shown once, when the last file operation failed.
void stop_if_failed(std::string_view prefix) {
  if (!error_text().empty()) runtime::STOP(std::string(prefix) + error_text());
}

}  // namespace

void CHECK_FILE() {
  records::SiteFile& site_file = records::SITEINFO_FILE();

  site_file.open();
  if (!error_text().empty()) {
    switch (error_code()) {
      case data::kFileNotFound:
        NOFILE_TXT();
        runtime::set_colour_override(kBlack, kLightGrey);
        show_progress("Creating Default Setup File");
        site_file.create();
        stop_if_failed("Cannot Create SITEINFO.DAT - Error: ");
        if (error_text().empty()) {
          tell_set_aside(site_file.set_aside());
          // The default record is written in the notice colours, as when nothing was moved.
          runtime::set_colour_override(kBlack, kLightGrey);
        }
        ADD_INFO();
        // A default record that did not reach the file must not pass for written.
        stop_if_failed(kProblemWithSiteFile);
        runtime::set_colour_override(kLightGrey, kBlack);
        clear_progress();
        break;
      case data::kKeyFileMustBeRebuilt:
        runtime::set_colour_override(kBlack, kLightGrey);
        show_progress("Rebuilding Key File");
        site_file.build();
        stop_if_failed("Cannot Build Key File - Error: ");
        runtime::set_colour_override(kLightGrey, kBlack);
        clear_progress();
        break;
      default:
        runtime::set_colour_override(kLightGrey, kBlack);
        runtime::STOP(std::string(kProblemWithSiteFile) + error_text());
        break;
    }
  }

  // The full count: a narrow counter would wrap at 256 records and add yet another one.
  const std::int32_t SITE_COUNT = site_file.records();
  if (SITE_COUNT == 0) {
    ADD_INFO();
    stop_if_failed(kProblemWithSiteFile);
  } else if (SITE_COUNT == 1) {
    site_file.get(1);
  }
  site_file.close();

  G_OPENFILES();
  site_file.get(1);
}

void ADD_INFO() {
  records::SiteFile& site_file = records::SITEINFO_FILE();
  site_file.add();
  records::SIT.COMPANY = "PLEASE RUN SETUP PROGRAM FROM";
  records::SIT.ADDRESS_1 = "THE MAIN MENU to Add Your Name";
  records::SIT.ADDRESS_2 = "and Address Here.";
  records::SIT.CITY = "";
  records::SIT.STATE = "";
  records::SIT.ZIP = "";
  site_file.put();
}

}  // namespace zentory::run
