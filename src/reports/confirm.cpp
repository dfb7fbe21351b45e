// The printer warning: a red pop-up with a drop shadow over whatever is on the display.
//
// Start: open the pop-up, hide the cursor, take away any mapping of Esc (the closing
// pages map it to Enter, and Esc must cancel here all the same).
// Then it waits at its prompt: Ctrl-Esc cancels at once; Ctrl-Enter completes every
// field without input, which ends in a confirmation; Esc on the prompt backs out to the
// first marker and cancels (so does Up, but with Up the prompt only waits again); any
// other key but Enter beeps; going past the prompt confirms.
#include "reports/confirm.h"

#include <string>

#include "platform/terminal/keys.h"
#include "records/globals.h"
#include "screen_engine/colours.h"
#include "screen_engine/prompt_loop.h"
#include "screen_engine/screen.h"
#include "screen_engine/screen_definition.h"

namespace zentory::reports {
namespace {

using namespace screen_engine;
using namespace terminal;  // key codes
namespace g = glyphs;

constexpr Attr kBase = kLightGreyOnRed;
constexpr Attr kShadow = kBlackOnBlack;
constexpr Attr kStars = kWhiteOnRed;
constexpr Attr kAttention = kYellowOnRed;
constexpr Attr kEnterSymbol = kWhiteOnRed;
constexpr Attr kPromptColour = kRedOnLightGrey;

// The frame is rows 7-17, columns 13-67; with its shadow the window is rows 7-18,
// columns 13-68.
constexpr int kTop = 7, kLeft = 13, kFrameRows = 11, kFrameWidth = 55;

// Fields in accept order.
constexpr int kBackOutMarker = 1, kPromptField = 2, kConfirmMarker = 3;

constexpr Prompt kPrompt{.back_out_marker = kBackOutMarker,
                         .prompt_field = kPromptField,
                         .passed_marker = kConfirmMarker,
                         .finish_from = kThisField,
                         .refresh = nullptr};

ScreenDefinition confirm_definition() {
  // The frame with its shadow, and its two dividers, which take the place of the sides
  // on rows 9 and 15.
  ScreenDefinition s = shadowed_popup(kTop, kLeft, kFrameRows, kFrameWidth, kBase, kShadow);
  s.help = "CONFIRM";
  auto& e = s.elements;
  e.push_back(double_divider(9, kLeft, kFrameWidth, kBase));
  e.push_back(double_divider(15, kLeft, kFrameWidth, kBase));

  e.push_back(text(8, 24, "* * * *", kStars));
  e.push_back(area(8, 32, 1, 18, kAttention));
  e.push_back(text(8, 32, "A T T E N T I O N", kAttention));
  e.push_back(text(8, 50, "* * * *", kStars));
  e.push_back(text(10, 25, "A Report Is About To be Printed", kBase));
  e.push_back(text(12, 20, "Check the Power And Paper On Your Printer", kBase));
  e.push_back(text(14, 27, "And Press Enter", kBase));
  e.push_back(text(14, 43, std::string{g::kLeftTriangle, g::kSingleBottomRight}, kEnterSymbol));
  e.push_back(text(14, 46, "To Print", kBase));

  e.push_back(marker(14, 54));  // kBackOutMarker
  e.push_back(pause(16, 15, " Press [ENTER] to Print  -  ESCAPE [Esc] To Cancel ", kPromptColour));
  e.push_back(marker(16, 66));  // kConfirmMarker
  return s;
}

}  // namespace

bool CONFIRM() {
  const ScreenDefinition definition = confirm_definition();
  Screen screen = OPEN_SCREEN(definition);
  HIDE_CURSOR();
  MAP_KEY(kEsc, kEsc);
  SHOW_VALUES();

  if (!wait_at_prompt(kPrompt)) return false;
  records::ACTION = 0;
  return true;
}

}  // namespace zentory::reports
