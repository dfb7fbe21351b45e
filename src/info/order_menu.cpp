// The order menu: a white on brown pop-up with a drop shadow, whose two corner cells show
// the page beneath, and four items on a light grey panel.
//
// Start: open the pop-up, hide the cursor, clear the selection (the bar starts on item 1).
// Then the menu loop: a chosen item runs the order form, one of the two pages about the
// maker, or Exit; afterwards the bar is back on it and the menu waits again. Esc backs
// out of the menu through the two markers and returns, but while the closing pages
// deliver Esc as Enter, Esc chooses instead.
// What the page before does when the menu returns depends on ACTION: 0 (an order form
// confirmed, an "About" page finished) ends the closing sequence, 2 shows its prompt.
#include "info/order_menu.h"

#include <array>

#include "data/fixed_text.h"
#include "info/closing.h"
#include "info/order_form.h"
#include "screen_engine/menu_loop.h"
#include "screen_engine/screen.h"
#include "screen_engine/screen_definition.h"

namespace zentory::info {
namespace {

using namespace screen_engine;

constexpr Attr kBase = kWhiteOnBrown;
constexpr Attr kPanel = kBlackOnLightGrey;
constexpr Attr kShadow = kBlackOnBlack;

// The window, rows 8-22 and columns 19-64, holds the box (rows 8-21, columns 20-61), a
// margin column on either side and the two-column shadow that box and margins cast.
constexpr int kTop = 8, kLeft = 19, kRows = 15, kCols = 46;
constexpr int kShadowDepth = 2;
constexpr int kCastRows = kRows - 1, kCastCols = kCols - kShadowDepth;
constexpr int kBoxTop = 8, kBoxLeft = 20, kBoxRows = 14, kBoxCols = 42;
constexpr int kItemBar = 38, kExitBar = 6;

// Fields in accept order: two markers, then the menu.
constexpr int kFirstMarker = 1, kSecondMarker = 2, kMenuField = 3;

// The menu's selection variable: the text of the item last chosen.
using Selection = data::FixedText<40>;

ScreenDefinition order_menu_definition(Selection& selection) {
  ScreenDefinition s = fixed_window(kTop, kLeft, kRows, kCols, kBase);
  s.help = "ORDERS_1";
  s.popup = true;
  auto& e = s.elements;

  append(e, box(kBoxTop, kBoxLeft, kBoxRows, kBoxCols, Line::kDouble, kBase));
  e.push_back(double_divider(11, kBoxLeft, kBoxCols, kBase));
  e.push_back(text(9, 37, "At Last!", kBase));
  e.push_back(text(10, 28, "The Last of the Propaganda", kBase));
  e.push_back(area(12, 22, 9, 38, kPanel));
  append(e, drop_shadow(kTop, kLeft, kCastRows, kCastCols, kShadow, kShadowDepth));
  append(e, shadow_corners(kTop, kLeft, kCastRows, kCastCols, kShadowDepth));

  e.push_back(marker(21, 63));  // kFirstMarker
  e.push_back(marker(21, 63));  // kSecondMarker
  FieldOptions wrap;
  wrap.wrap = true;
  e.push_back(menu(selection, wrap));  // kMenuField
  e.push_back(
      menu_item(13, 22, "          Print An Order Form", kFromBeneath, kSwapColours, kItemBar));
  e.push_back(menu_item(15, 22, " About Other Orivel/Pinecrow Products", kFromBeneath, kSwapColours,
                        kItemBar));
  e.push_back(
      menu_item(17, 22, "       About Orivel Data Systems", kFromBeneath, kSwapColours, kItemBar));
  e.push_back(menu_item(19, 38, " Exit", kFromBeneath, kSwapColours, kExitBar));
  return s;
}

MenuProcedure& exit_procedure() {
  static MenuProcedure exit = kLeaveMenu;
  return exit;
}

}  // namespace

void set_order_menu_exit(MenuProcedure exit) {
  exit_procedure() = exit;
}

MenuProcedure order_menu_exit() {
  return exit_procedure();
}

void ORDER_MENU() {
  Selection selection;
  const ScreenDefinition definition = order_menu_definition(selection);
  Screen screen = OPEN_SCREEN(definition);
  HIDE_CURSOR();
  selection = "";
  const std::array<MenuProcedure, 4> items = {ORDER_FORM, ABOUT_ORIVEL, ABOUT_ME, exit_procedure()};
  run_menu(Menu{.first_marker = kFirstMarker,
                .second_marker = kSecondMarker,
                .menu_field = kMenuField,
                .items = items,
                .refresh = nullptr,
                .keys = {}});
}

}  // namespace zentory::info
