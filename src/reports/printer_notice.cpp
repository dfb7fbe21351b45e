// The printer notice: a red pop-up with a drop shadow, a title, the notice and a
// "press a key" prompt.
#include "reports/printer_notice.h"

#include <string>

#include "data/conversions.h"
#include "screens/colours.h"
#include "screens/screen.h"
#include "screens/screen_definition.h"
#include "screens/screen_pass.h"

namespace zentory::reports {
namespace {

using namespace screens;

// The frame is rows 10-14, columns 3-78; its shadow is one column right, one row below.
constexpr int kTop = 10, kLeft = 3, kFrameRows = 5, kFrameCols = 76;
constexpr int kRight = kLeft + kFrameCols - 1;  // 78
constexpr int kNoticeWidth = kFrameCols - 4;    // a blank and the frame on each side

constexpr Attr kBase = kLightGreyOnRed;
constexpr Attr kTitle = kYellowOnRed;
constexpr Attr kNotice = kWhiteOnRed;
constexpr Attr kPrompt = kRedOnLightGrey;
constexpr Attr kShadow = kBlackOnBlack;

constexpr int kNoticeId = 1;
// Fields in accept order.
constexpr int kPressAKey = 2;

ScreenDefinition notice_window() {
  ScreenDefinition s = shadowed_popup(kTop, kLeft, kFrameRows, kFrameCols, kBase, kShadow);
  s.help = "PRINTERR";
  auto& e = s.elements;
  e.push_back(double_divider(12, kLeft, kFrameCols, kBase));

  e.push_back(text(11, 27, "* * * PRINTER PROBLEM * * *", kTitle));
  e.push_back(screen_string(kNoticeId, 13, kLeft + 2, kNoticeWidth, kNotice));

  e.push_back(marker(13, kRight - 1));
  e.push_back(pause(14, 28, " Press a Key to Continue ", kPrompt));  // kPressAKey
  return s;
}

// The notice as it fits the line: centred, or when too long its end, where the system's
// reason stands.
std::string fitted(std::string_view notice) {
  constexpr std::string_view kCutMark = "...";
  constexpr auto kWidth = static_cast<std::size_t>(kNoticeWidth);
  if (notice.size() <= kWidth) return data::centre(notice, kNoticeWidth);
  return std::string(kCutMark) +
         std::string(notice.substr(notice.size() - (kWidth - kCutMark.size())));
}

}  // namespace

void show_printer_notice(std::string_view notice) {
  const ScreenDefinition definition = notice_window();
  Screen window = OPEN_SCREEN(definition);
  HIDE_CURSOR();
  SET_DISPLAY_TEXT(kNoticeId, fitted(notice));
  // Any key ends the notice: the prompt completes with it, or (Esc, Up) backs out to the
  // marker before it, which completes at once.
  GO_TO_FIELD(kPressAKey);
  accept_with_standard_terminators();
}

}  // namespace zentory::reports
