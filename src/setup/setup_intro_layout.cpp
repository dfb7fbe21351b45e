// The setup introduction's pop-up: a double box with two separators, three lines on what
// setup does, the prompt, and a drop shadow whose two corner cells show the screen
// beneath. Positions are relative to the window, which opens next to the current field.
#include "setup/setup_layouts.h"

namespace zentory::setup {
namespace {

using namespace screen_engine;

constexpr Attr kBase = kLightCyanOnBlue;
constexpr Attr kPromptColour = kBlueOnLightGrey;
constexpr Attr kShadow = kBlackOnBlack;

// The box; the window with its shadow is one row and one column larger.
constexpr int kBoxRows = 9, kBoxCols = 66;

}  // namespace

ScreenDefinition setup_intro_definition() {
  ScreenDefinition s = shadowed_popup(kBoxRows, kBoxCols, kBase, kShadow);
  s.help = "SETINTRO";
  auto& e = s.elements;
  e.push_back(double_divider(3, 1, kBoxCols, kBase));
  e.push_back(double_divider(7, 1, kBoxCols, kBase));

  e.push_back(text(2, 20, "Introduction to ZenTory Setup", kBase));
  e.push_back(text(4, 3, "Setup is where you tell ZenTory the name and address that you", kBase));
  e.push_back(text(5, 3, "want to appear on  your  reports.   It writes a single record", kBase));
  e.push_back(text(6, 3, "data file, SITEINFO.DAT", kBase));

  e.push_back(marker(6, 26));                                               // kBackOutMarker
  e.push_back(pause(8, 21, " Press [Enter] to Continue ", kPromptColour));  // kPrompt
  e.push_back(marker(8, 48));                                               // kGoOnMarker
  e.push_back(pause(8, 48, ""));
  return s;
}

}  // namespace zentory::setup
