// The printer notices: a red pop-up with a drop shadow, a title, the notice wrapped to
// as many lines as it needs and, for a failure, a "press a key" prompt.
#include "reports/printer_notice.h"

#include <string>
#include <vector>

#include "data/conversions.h"
#include "platform/runtime/help_file.h"
#include "platform/runtime/run_control.h"
#include "screen_engine/colours.h"
#include "screen_engine/screen_definition.h"
#include "screen_engine/screen_pass.h"

namespace zentory::reports {
namespace {

using namespace screen_engine;

// The frame starts on row 10 at columns 3-78: the title, a divider, the notice's lines,
// then the bottom edge that holds the prompt. Its shadow is one column right, one row below.
constexpr int kTop = 10, kLeft = 3, kFrameCols = 76;
constexpr int kRight = kLeft + kFrameCols - 1;  // 78
constexpr int kNoticeWidth = kFrameCols - 4;    // a blank and the frame on each side
constexpr int kMostLines = 8;

constexpr Attr kBase = kLightGreyOnRed;
constexpr Attr kTitle = kYellowOnRed;
constexpr Attr kNotice = kWhiteOnRed;
constexpr Attr kPrompt = kRedOnLightGrey;
constexpr Attr kShadow = kBlackOnBlack;

constexpr int kFirstLineId = 1;

constexpr std::string_view kProblemTitle = "* * * PRINTER PROBLEM * * *";
constexpr std::string_view kWaitingTitle = "* * * PRINTER NOT READY * * *";
constexpr std::string_view kWaiting = "Waiting for the printer  -  Esc to give up";

// The notice in lines of the window's width, broken at blanks (a word longer than a
// line alone is broken inside), each centred.
std::vector<std::string> notice_lines(std::string_view notice) {
  std::vector<std::string> lines =
      runtime::help::wrap_lines({std::string(data::trim_trailing(notice))}, kNoticeWidth);
  if (lines.size() > static_cast<std::size_t>(kMostLines)) lines.resize(kMostLines);
  for (std::string& line : lines) line = data::centre(line, kNoticeWidth);
  return lines;
}

// The window for `lines` notice lines, with the prompt on its bottom edge or none.
ScreenDefinition notice_window(std::string_view title, std::size_t lines, bool with_prompt) {
  const int count = static_cast<int>(lines);
  ScreenDefinition s = shadowed_popup(kTop, kLeft, count + 4, kFrameCols, kBase, kShadow);
  s.help = "PRINTERR";
  auto& e = s.elements;
  e.push_back(double_divider(kTop + 2, kLeft, kFrameCols, kBase));
  e.push_back(
      text(kTop + 1, kLeft + (kFrameCols - static_cast<int>(title.size())) / 2, title, kTitle));
  for (int i = 0; i < count; ++i) {
    e.push_back(screen_string(kFirstLineId + i, kTop + 3 + i, kLeft + 2, kNoticeWidth, kNotice));
  }
  if (with_prompt) {
    const int bottom = kTop + 3 + count;
    e.push_back(marker(bottom - 1, kRight - 1));
    e.push_back(pause(bottom, 28, " Press a Key to Continue ", kPrompt));
  }
  return s;
}

void show_lines(const std::vector<std::string>& lines) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SET_DISPLAY_TEXT(kFirstLineId + static_cast<int>(i), lines[i]);
  }
}

}  // namespace

void show_printer_notice(std::string_view notice) {
  while (KEY_WAITING() != 0) READ_KEY();
  const std::vector<std::string> lines = notice_lines(notice);
  const ScreenDefinition definition = notice_window(kProblemTitle, lines.size(), true);
  Screen window = OPEN_SCREEN(definition);
  HIDE_CURSOR();
  show_lines(lines);
  // Any key ends the notice: the prompt completes with it, or (Esc, Up) backs out to the
  // marker before it, which completes at once.
  GO_TO_FIELD(2);
  accept_with_standard_terminators();
}

Screen open_printer_waiting_notice() {
  static const std::vector<std::string> lines = notice_lines(kWaiting);
  static const ScreenDefinition definition = notice_window(kWaitingTitle, lines.size(), false);
  Screen window = OPEN_SCREEN(definition);
  HIDE_CURSOR();
  show_lines(lines);
  runtime::backend().present(runtime::display());
  return window;
}

}  // namespace zentory::reports
