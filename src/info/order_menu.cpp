// The order menu: a white on brown pop-up with a drop shadow, whose two corner cells show
// the page beneath, and four items on a light grey panel.
//
// Start: open the pop-up, hide the cursor, clear the selection (the bar starts on item 1).
// Each pass: terminators Ctrl-Esc and Ctrl-Enter; accept; then
//   Ctrl-Esc returns;
//   Ctrl-Enter chooses the highlighted item (the menu completes as if Enter was pressed);
//   Esc backs out of the menu through the two markers and returns (while the closing
//     pages deliver Esc as Enter, Esc chooses instead);
//   a chosen item runs: the order form, one of the two pages about the maker, or Exit;
//     afterwards the bar is back on it and the menu waits again.
// What the page before does when the menu returns depends on ACTION: 0 (an order form
// confirmed, an "About" page finished) ends the closing sequence, 2 shows its prompt.
#include "info/order_menu.h"

#include <array>

#include "data/fixed_text.h"
#include "info/closing.h"
#include "info/order_form.h"
#include "platform/terminal/keys.h"
#include "run/opening.h"
#include "screens/screen.h"
#include "screens/screen_definition.h"

namespace zentory::info {
namespace {

using namespace screens;
using namespace terminal;  // key codes
namespace g = glyphs;

constexpr Attr kBase = kWhiteOnBrown;
constexpr Attr kPanel = kBlackOnLightGrey;
constexpr Attr kShadow = kBlackOnBlack;

// The window, rows 8-22 and columns 19-64, holds the box (rows 8-21, columns 20-61), a
// margin column on either side and the two-column shadow.
constexpr int kTop = 8, kLeft = 19, kRows = 15, kCols = 46;
constexpr int kBoxTop = 8, kBoxLeft = 20, kBoxRows = 14, kBoxCols = 42;
constexpr int kItemBar = 38, kExitBar = 6;

// Fields in accept order: two markers, then the menu.
constexpr int kFirstMarker = 1, kSecondMarker = 2, kMenuField = 3;

// The menu's selection variable: the text of the item last chosen.
using Selection = data::FixedText<40>;

ScreenDefinition order_menu_definition(Selection& selection) {
  ScreenDefinition s;
  s.rows = kRows;
  s.cols = kCols;
  s.top = kTop;
  s.left = kLeft;
  s.base = kBase;
  s.help = "ORDERS_1";
  s.popup = true;
  auto& e = s.elements;

  append(e, box(kBoxTop, kBoxLeft, kBoxRows, kBoxCols, Line::kDouble, kBase));
  e.push_back(hline(11, kBoxLeft, kBoxCols, g::kDoubleTeeRight, g::kDoubleHorizontal,
                    g::kDoubleTeeLeft, kBase));
  e.push_back(text(9, 37, "At Last!", kBase));
  e.push_back(text(10, 28, "The Last of the Propaganda", kBase));
  e.push_back(area(12, 22, 9, 38, kPanel));
  e.push_back(area(9, 63, 13, 2, kShadow));
  e.push_back(area(22, 21, 1, 44, kShadow));
  e.push_back(transparent_area(8, 63, 1, 2));
  e.push_back(transparent_area(22, 19, 1, 2));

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

// Items 1 to 4 by number.
constexpr std::array<void (*)(), 4> kItemProcedures = {ORDER_FORM, ABOUT_ORIVEL, ABOUT_ME,
                                                       run::ENDIT};

}  // namespace

void ORDER_MENU() {
  Selection selection;
  const ScreenDefinition definition = order_menu_definition(selection);
  Screen screen = OPEN_SCREEN(definition);
  HIDE_CURSOR();
  selection = "";

  for (;;) {
    TERMINATOR_KEYS();
    TERMINATOR_KEYS(kCtrlEsc);
    TERMINATOR_KEYS(kCtrlEnter);
    ACCEPT();
    const int key = LAST_KEY();
    const int field = COMPLETED_FIELD();

    if (key == kCtrlEsc) return;
    if (key == kCtrlEnter) {
      TAKE_VALUES();
      GO_TO_FIELD(kThisField);
      FINISH_FIELDS();
    } else if (field == kFirstMarker) {
      if (key == kEsc) return;
    } else if (field == kSecondMarker) {
      GO_TO_FIELD(key == kEsc ? kPreviousField : kNextField);
    } else if (field == kMenuField) {
      const int chosen = CHOSEN_ENTRY();
      if (chosen >= 1 && chosen <= static_cast<int>(kItemProcedures.size())) {
        kItemProcedures[static_cast<std::size_t>(chosen - 1)]();
      }
      // Straight back to the menu: the markers after it would otherwise see the key that
      // ended the item (Esc on the printer warning, Ctrl-Esc on a page) and leave too.
      GO_TO_FIELD(kMenuField);
    }
  }
}

}  // namespace zentory::info
