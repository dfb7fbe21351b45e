// The stop prompt and the fatal error report: a 7 x 50 box at row 10, column 16, drawn
// over whatever the display shows, with keys read from the backend itself so that the
// program's key translation cannot change what they mean.
#include <string>

#include "platform/runtime/message_box.h"
#include "platform/runtime/run_control.h"
#include "platform/runtime/run_state.h"
#include "platform/terminal/keys.h"
#include "platform/terminal/pc_colours.h"

namespace zentory::runtime {

using namespace terminal::colours;

namespace {

constexpr int kBoxTop = 10, kBoxLeft = 16, kBoxHeight = 7, kBoxWidth = 50;
// The texts of the box are centred in these 46 columns.
constexpr int kTextCol = 18, kTextWidth = 46;
constexpr int kMessageRow = 13, kPromptRow = 15;
constexpr int kReportOperationRow = 12;

constexpr std::string_view kStopPromptKeys = "Press Esc to quit program, Enter to continue";
constexpr std::string_view kNoReason = "NO REASON GIVEN";
constexpr std::string_view kCtrlBreakMessage = "Ctrl-Break";
constexpr std::string_view kReportKeys = "Press any key to end the program";

bool is_quit_key(int key) {
  return key == terminal::kEsc || key == terminal::kCtrlEsc || key == terminal::ctrl_letter('Q');
}
bool is_continue_key(int key) {
  return key == terminal::kEnter || key == terminal::kCtrlEnter;
}

void draw_run_time_box(std::string_view title) {
  const std::string full_title = std::string(title) + "  " + std::string(version_label());
  draw_box(display(), kBoxTop, kBoxLeft, kBoxHeight, kBoxWidth, kWhiteOnRed, full_title,
           kYellowOnRed);
  display().cursor.visible = false;
}

// Shows the prompt with `text` as the message and waits for quit or continue.
void stop_prompt(std::string_view text) {
  const terminal::CellScreen beneath = display();
  draw_run_time_box("Program Stop");
  put_centred(display(), kMessageRow, kTextCol, kTextWidth, text, kWhiteOnRed);
  put_centred(display(), kPromptRow, kTextCol, kTextWidth, kStopPromptKeys, kWhiteOnRed);
  backend().present(display());
  for (;;) {
    const int key = backend().read_key();
    if (is_quit_key(key)) throw detail::EndRequest{detail::Ending::kQuit};
    if (is_continue_key(key)) break;
    backend().beep();
  }
  display() = beneath;
  backend().present(display());
}

}  // namespace

void STOP(std::string_view message) {
  if (message.empty()) {
    STOP();
    return;
  }
  stop_prompt("'" + std::string(message) + "'");
}

void STOP() {
  stop_prompt(kNoReason);
}

void STOP_BREAK() {
  stop_prompt(kCtrlBreakMessage);
}

void fatal_error(std::string_view operation, int code, std::string_view text) {
  detail::show_fatal_report(operation, code, text);
  throw detail::EndRequest{detail::Ending::kFatal};
}

namespace detail {

void show_fatal_report(std::string_view operation, int code, std::string_view text) {
  draw_run_time_box("Run-time Error");
  put_centred(display(), kReportOperationRow, kTextCol, kTextWidth, operation, kWhiteOnRed);
  const std::string detail_line =
      code != 0 ? "Error " + std::to_string(code) + ": " + std::string(text) : std::string(text);
  put_centred(display(), kMessageRow, kTextCol, kTextWidth, detail_line, kWhiteOnRed);
  put_centred(display(), kPromptRow, kTextCol, kTextWidth, kReportKeys, kWhiteOnRed);
  backend().present(display());
  backend().read_key();
}

}  // namespace detail

}  // namespace zentory::runtime
