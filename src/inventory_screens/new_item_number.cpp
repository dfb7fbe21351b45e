#include "inventory_screens/new_item_number.h"

#include "records/files.h"
#include "screen_engine/screen.h"

namespace zentory::inventory_screens {

using namespace screen_engine;
namespace {

// A pop-up over the list that explains why nothing is added and waits for a key.
ScreenDefinition used_up_notice() {
  constexpr int kTop = 10, kLeft = 16, kRows = 7, kCols = 50;
  ScreenDefinition s = fixed_window(kTop, kLeft, kRows, kCols, kWhiteOnRed);
  s.popup = true;
  s.help = "NONUMBER";
  append(s.elements, box(kTop, kLeft, kRows, kCols, Line::kDouble, kWhiteOnRed));
  s.elements.push_back(text(kTop + 1, kLeft + 16, "Cannot Add an Item", kYellowOnRed));
  s.elements.push_back(
      text(kTop + 3, kLeft + 4, "The highest item number, 32767, is in use:", kWhiteOnRed));
  s.elements.push_back(text(kTop + 4, kLeft + 4, "no number is left for a new item.", kWhiteOnRed));
  s.elements.push_back(pause(kTop + 5, kLeft + 11, " Press any key to continue ", kYellowOnRed));
  return s;
}

void tell_numbers_used_up() {
  const ScreenDefinition notice = used_up_notice();
  Screen screen = OPEN_SCREEN(notice);
  HIDE_CURSOR();
  ACCEPT();
}

}  // namespace

bool prepare_new_item() {
  records::InventoryFile& file = records::ZENTORY_FILE();
  file.clear(records::ClearTo::kHighest);
  file.set(records::BY_ITEM);
  file.previous();
  std::int16_t number = 1;
  if (records::error_code() == 0) {
    if (records::ZEN.ITEM >= kHighestItemNumber) {
      // The next number would wrap to a negative one; nothing may be written.
      file.clear();
      BEEP();
      tell_numbers_used_up();
      return false;
    }
    // Numbers below 1 come only from files made elsewhere; after them the program's own
    // start at 1, for 0 is a blank key value that the order by item number leaves out.
    if (records::ZEN.ITEM >= 1) number = static_cast<std::int16_t>(records::ZEN.ITEM + 1);
  }
  file.clear();
  // Record pointer 0 never exists: afterwards no record is current, so the form adds.
  file.get(0);
  records::ZEN.ITEM = number;
  return true;
}

}  // namespace zentory::inventory_screens
