// The reports menu.
//
// Each pass: today's date; terminators Ctrl-Esc and Ctrl-Enter; accept; then
//   Ctrl-Esc leaves;
//   Ctrl-Enter chooses the highlighted item (the menu completes as if Enter was
//     pressed on it);
//   Esc backs out through the two markers and leaves;
//   a chosen item prints its listing (item 5 leaves); afterwards the bar is back on
//     that item.
#include "reports/reports_menu.h"

#include <array>

#include "platform/run/run_control.h"
#include "platform/terminal/keys.h"
#include "reports/listings.h"
#include "reports/reports_menu_layout.h"
#include "screens/screen.h"

namespace zentory::reports {
namespace {

using namespace screens;
using namespace terminal;  // key codes

// Items 1 to 4 by number; item 5 leaves the menu. There is no listing by publisher.
constexpr std::array<void (*)(), 4> kListings = {RPT_ITEM, RPT_PRODUCT, RPT_WHEREINS, RPT_WHERESTO};
constexpr int kExitItem = 5;

}  // namespace

void REPORTS() {
  ReportsSelection selection;
  const ScreenDefinition definition = reports_menu_definition(selection);
  Screen screen = OPEN_SCREEN(definition);
  HIDE_CURSOR();
  selection = "";
  GO_TO_FIELD(kReportsFirstMarker);

  for (;;) {
    SET_DISPLAY(kReportsDateId, run::TODAY());
    TERMINATOR_KEYS();
    TERMINATOR_KEYS(kCtrlEsc);
    TERMINATOR_KEYS(kCtrlEnter);
    ACCEPT();
    const int key = LAST_KEY();
    const int field = COMPLETED_FIELD();

    if (key == kCtrlEsc) {
      return;
    } else if (key == kCtrlEnter) {
      TAKE_VALUES();
      GO_TO_FIELD(kThisField);
      FINISH_FIELDS();
    } else if (field == kReportsFirstMarker) {
      if (key == kEsc) return;
    } else if (field == kReportsSecondMarker) {
      GO_TO_FIELD(key == kEsc ? kPreviousField : kNextField);
    } else if (field == kReportsMenuField) {
      const int chosen = CHOSEN_ENTRY();
      if (chosen == kExitItem) return;
      if (chosen >= 1 && chosen <= static_cast<int>(kListings.size())) {
        kListings[static_cast<std::size_t>(chosen - 1)]();
      }
      // Straight back to the menu: the markers after it would otherwise see the key
      // that ended the listing (Esc on its printer warning) and leave the menu too.
      GO_TO_FIELD(kReportsMenuField);
    }
  }
}

}  // namespace zentory::reports
