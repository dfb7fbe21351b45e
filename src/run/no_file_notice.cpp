// NOFILE_TXT: the notice window shown when the site file is missing.
#include <vector>

#include "records/globals.h"
#include "run/site_check.h"
#include "screen_engine/colours.h"
#include "screen_engine/prompt_loop.h"
#include "screen_engine/screen.h"
#include "screen_engine/screen_definition.h"

namespace zentory::run {

namespace {

using namespace screen_engine;
namespace g = screen_engine::glyphs;

constexpr int kTop = 6, kLeft = 15, kFrameRows = 14, kFrameCols = 50;

// Fields in order.
constexpr int kBackOutMarker = 1, kPressAKey = 2, kDoneMarker = 3;

constexpr Prompt kPrompt{.back_out_marker = kBackOutMarker,
                         .prompt_field = kPressAKey,
                         .passed_marker = kDoneMarker,
                         .finish_from = kThisField,
                         .refresh = nullptr};

ScreenDefinition notice_window() {
  // The frame and its one-cell shadow; placed where the centring rule puts a window of
  // this size when no other screen is open.
  ScreenDefinition s =
      shadowed_popup(kTop, kLeft, kFrameRows, kFrameCols, kLightGreyOnRed, kBlackOnBlack);
  s.help = "NOSETUP";
  auto& e = s.elements;
  e.push_back(text(7, 21, "* * * NO SETUP INFORMATION FOUND * * *", kYellowOnRed));
  e.push_back(double_divider(8, kLeft, kFrameCols, kLightGreyOnRed));
  e.push_back(text(9, 17, "THIS IS NORMAL WHEN ZENTORY IS FIRST INSTALLED", kWhiteOnRed));
  e.push_back(hline(10, kLeft, kFrameCols, g::kDoubleSingleTeeRight, g::kSingleHorizontal,
                    g::kDoubleVertical, kLightGreyOnRed));
  e.push_back(text(11, 17, "ZenTory Stores Some Information About Your", kLightGreyOnRed));
  e.push_back(text(12, 17, "Site and System in a File Named SITEINFO.DAT", kLightGreyOnRed));
  e.push_back(text(14, 17, "This file was not found, so a default file", kLightGreyOnRed));
  e.push_back(text(15, 17, "is being created.  Run the SETUP procedure", kLightGreyOnRed));
  e.push_back(text(16, 17, "from the MAIN MENU to customize for your site.", kLightGreyOnRed));
  e.push_back(double_divider(17, kLeft, kFrameCols, kLightGreyOnRed));

  e.push_back(marker(16, 63));
  e.push_back(pause(18, 28, " Press a Key to Continue ", kRedOnLightGrey));
  e.push_back(marker(18, 53));
  return s;
}

}  // namespace

void NOFILE_TXT() {
  static const ScreenDefinition kNoticeWindow = notice_window();
  Screen window = OPEN_SCREEN(kNoticeWindow);
  HIDE_CURSOR();
  SHOW_VALUES();
  // Enter continues, Esc and Ctrl-Esc leave at once, any other key beeps.
  if (wait_at_prompt(kPrompt)) records::ACTION = 0;
}

}  // namespace zentory::run
